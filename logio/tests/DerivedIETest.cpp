// Derived IEs of TD-SCDMA rows: the channels with a CRC learned from RRC
// messages, transport-channel totals, list maxima and sums, the strongest
// cell and the HS-DSCH power.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/Decode.h"
#include "logio/host/IENumbers.h"

namespace {

// The using-declarations make RecordConverter's DeriveIEs and LearnCrcChannels public here, so the
// tests can call them directly.
struct Deriver : RecordConverter {
    using RecordConverter::DeriveIEs;
    using RecordConverter::LearnCrcChannels;
};

// LearnCrcChannels acts according to the message name, so the name is set together with the
// encoded L3 detail. An encoding failure fails the test.
void SetMessage(CTestdataBase& r, const char* name, const std::vector<L3Element>& elements) {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(EncodeL3Detail(elements, bytes));
    r.m_MsgInfo.strMsgName = name;
    r.m_Buffer.SetBuffer(bytes.data(), bytes.size());
}

// An uplink channel with its CRC size, then the downlink list.
std::vector<L3Element> Channels(std::vector<std::pair<int, const char*>> ul,
                                std::vector<std::pair<int, const char*>> dl) {
    // Each uplink channel carries its own crc-Size. A downlink entry without one gets sameAsULTrCH
    // holding its own id, so it takes the CRC of the uplink channel with that number.
    std::vector<L3Element> e{{"ul-AddReconfTransChInfoList", 0, 0, ""}};
    for (auto [id, crc] : ul) {
        e.push_back({"ul-TransportChannelType", 1, 0, "dch"});
        e.push_back({"transportChannelIdentity", 1, id, ""});
        e.push_back({"transportFormatSet", 1, 0, ""});
        e.push_back({"crc-Size", 2, 0, crc});
    }
    e.push_back({"dl-AddReconfTransChInfoList", 0, 0, ""});
    for (auto [id, crc] : dl) {
        e.push_back({"dl-transportChannelIdentity", 1, id, ""});
        if (crc) {
            e.push_back({"transportFormatSet", 1, 0, ""});
            e.push_back({"crc-Size", 2, 0, crc});
        } else {
            e.push_back({"sameAsULTrCH", 1, id, ""});
        }
    }
    return e;
}

// Only the two Radio Bearer messages and RRC Connection Setup are read. The first two update the
// set channel by channel, adding channels with a nonzero CRC and removing those now without one.
// The connection setup clears the set first.
TEST(DerivedIETest, CrcChannelsAreLearnedFromTheThreeRrcMessages) {
    Deriver d;
    ImportStreamState s;
    CTestdataBase r;
    // Downlink 3 takes the mark of uplink 3 (crc16); uplink 5 has none, 40 is no channel.
    SetMessage(r, "Radio Bearer Setup (DL-DCCH)",
               Channels({{3, "crc16"}, {5, "crc0"}, {40, "crc8"}}, {{3, nullptr}, {7, "crc12"}}));
    d.LearnCrcChannels(r, s);
    EXPECT_EQ(s.crcChannels, (std::set<int>{3, 7}));

    // Downlink 7 now the same as uplink 7 without CRC: removed; others kept.
    SetMessage(r, "Radio Bearer Reconfiguration (DL-DCCH)",
               Channels({{7, "crc0"}, {9, "crc24"}}, {{7, nullptr}}));
    d.LearnCrcChannels(r, s);
    EXPECT_EQ(s.crcChannels, (std::set<int>{3, 9}));

    // Another message changes nothing; a connection setup starts afresh.
    SetMessage(r, "Measurement Report", Channels({{12, "crc8"}}, {}));
    d.LearnCrcChannels(r, s);
    EXPECT_EQ(s.crcChannels, (std::set<int>{3, 9}));
    SetMessage(r, "RRC Connection Setup", Channels({{2, "crc8"}}, {{4, "crc0"}}));
    d.LearnCrcChannels(r, s);
    EXPECT_EQ(s.crcChannels, (std::set<int>{2}));
}

// Derive rebinds the writer on every call with the chosen filter mode, then runs DeriveIEs over
// the fixture's record, the state's cumulative record and the row that Put and PutF fill.
struct DeriveFixture : ::testing::Test {
    void Put(int ie, int v) { row.QuickAddIE(ie, IntFieldValue(v)); }
    void PutF(int ie, float v) { row.QuickAddIE(ie, FloatFieldValue(v)); }
    void Derive(int filterMode = 0) {
        d.Writer().SetContext(&s, filterMode, &row);
        d.DeriveIEs(&record, &s.cumulative, &s, &row);
    }
    bool Has(int ie) const { return row.HasIE(ie); }
    int Int(int ie) const {
        int v = 0;
        EXPECT_TRUE(RowInt(row, ie, v)) << "IE " << ie;
        return v;
    }
    float Float(int ie) const {
        float v = 0;
        EXPECT_TRUE(RowFloat(row, ie, v)) << "IE " << ie;
        return v;
    }
    Deriver d;
    ImportStreamState s;
    CTestdataBase record;
    CMemDataRow row;
};

// With channels 2 and 3 carrying a CRC, the errors 1 + 0 = 1 go to 968 and the blocks 50 + 50 =
// 100 go to 1033. So 1066 is 1 / 100 as a percentage, 1.0, and 1067 here equals the larger BLER,
// 2.0. All of channel 4's values are left out.
TEST_F(DeriveFixture, TransportChannelTotalsOverTheChannelsWithACrc) {
    s.crcChannels = {2, 3};
    Put(200, 2);
    Put(937, 1), Put(1002, 50), PutF(1036, 2.0f);
    Put(938, 0), Put(1003, 50), PutF(1037, 0.5f);
    Put(939, 9), Put(1004, 9), PutF(1038, 90.0f);  // channel 4 has no CRC
    Derive();
    EXPECT_EQ(Int(968), 1);
    EXPECT_EQ(Int(1033), 100);
    EXPECT_FLOAT_EQ(Float(1066), 1.0f);
    EXPECT_FLOAT_EQ(Float(1067), 2.0f);

    // Run again (as the derive entry does): values replaced, never doubled.
    Derive();
    int count = 0;
    for (int i = 0; i < row.GetIECount(); ++i) count += row.GetParamID(i) == 968;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Int(968), 1);
}

TEST_F(DeriveFixture, TotalsOfInvalidEmptyAndUndefinedSums) {
    // Invalid values are skipped in both sums, and a sum with no valid term stays kNoValue. The
    // ratio is 4 / 20 = 20 % in the first case, 0 for 0 over 0, and -255 for errors over zero
    // blocks.
    struct Case {
        int e2, b2, e3, b3;
        int sumE, sumB;
        float ratio;
    } cases[] = {
        {kNoValue, 10, 4, 10, 4, 20, 20.0f},          // -255 before a valid value: skipped later
        {kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, -255.0f},
        {0, 0, 0, 0, 0, 0, 0.0f},                     // nothing sent, nothing lost
        {3, 0, 1, 0, 4, 0, -255.0f},                  // errors over no blocks: undefined
    };
    for (const Case& c : cases) {
        row.Release();
        s.crcChannels = {2, 3};
        Put(200, 1);
        Put(937, c.e2), Put(1002, c.b2), Put(938, c.e3), Put(1003, c.b3);
        Derive();
        EXPECT_EQ(Int(968), c.sumE) << c.e2 << " " << c.b2;
        EXPECT_EQ(Int(1033), c.sumB) << c.e2 << " " << c.b2;
        EXPECT_FLOAT_EQ(Float(1066), c.ratio) << c.e2 << " " << c.b2;
        EXPECT_FALSE(Has(1067));  // no BLER read
    }
}

// Totals need IE 200 in the row and at least one CRC channel with values in it. Under filter mode,
// their source IE must also be selected.
TEST_F(DeriveFixture, NoTotalsWithoutIE200OrChannelsOrTheSelection) {
    s.crcChannels = {2};
    Put(937, 1), Put(1002, 50);
    Derive();  // no IE 200
    for (int ie : {968, 1033, 1066, 1067}) EXPECT_FALSE(Has(ie)) << ie;
    Put(200, 1);
    s.crcChannels = {5};  // nothing of channel 5 in the row
    Derive();
    EXPECT_FALSE(Has(968));
    s.crcChannels = {2};
    const ImpIESettingMap sel{{"Total_BLER", {"Total_BLER"}}};
    d.SetIESelection(&sel);
    Derive(kFilterSelected);  // 1034 not selected
    EXPECT_FALSE(Has(968));
}

// With 491 at 3, three entries of each list are read and -255 entries are skipped. So 1621 is
// max(-80, -70) and 1622 is -80 + -70 = -150, 1655 and 1656 are 10 and 15, and 1690 is 120 from
// the two entries present. A list holding only -255 gives -255 for both.
TEST_F(DeriveFixture, ListMaximaAndSums) {
    Put(491, 3);
    PutF(1589, -255.0f), PutF(1590, -80.0f), PutF(1591, -70.0f);
    PutF(1623, 10.0f), PutF(1624, -255.0f), PutF(1625, 5.0f);
    PutF(1657, 100.0f), PutF(1658, 120.0f);
    Put(492, 1);
    PutF(1958, -255.0f);
    Derive();
    EXPECT_FLOAT_EQ(Float(1621), -70.0f);
    EXPECT_FLOAT_EQ(Float(1622), -150.0f);
    EXPECT_FLOAT_EQ(Float(1655), 10.0f);
    EXPECT_FLOAT_EQ(Float(1656), 15.0f);
    EXPECT_FLOAT_EQ(Float(1690), 120.0f);
    EXPECT_FLOAT_EQ(Float(1969), -255.0f);
    EXPECT_FLOAT_EQ(Float(1970), -255.0f);
    EXPECT_FALSE(Has(1982));  // nothing read

    // Basic-only leaves out the path loss maximum; selection filters each.
    row.Release();
    Put(491, 1), PutF(1589, -60.0f), PutF(1657, 99.0f);
    const ImpIESettingMap none;
    d.SetIESelection(&none);
    Derive();
    EXPECT_TRUE(Has(1621));
    EXPECT_FALSE(Has(1690));
    const ImpIESettingMap sel{{"MeasResult_DL_Power_Sum", {"MeasResult_DL_Power_Sum"}}};
    d.SetIESelection(&sel);
    row.Release();
    Put(491, 1), PutF(1589, -60.0f);
    // Under filter mode only the selected sum is derived; the maximum of the same list is left
    // out.
    Derive(kFilterSelected);
    EXPECT_FALSE(Has(1621));
    EXPECT_TRUE(Has(1622));
}

// Raw RSCP readings map here as 40 → -76, 30 → -86 and 50 → -66. The strongest cell's UARFCN goes
// to 148 and its cell parameter to 500, and its RSCP is kept in s.strongest.
TEST_F(DeriveFixture, StrongestCellAmongServingAndNeighbours) {
    s.cumulative.m_pSCellMeas->nRSCP = 40;  // -76
    s.cumulative.m_pSCellPara->nCellParameterID = 12;
    s.cumulative.m_pSCellPara->nUARFCN = 10055;
    Derive();
    EXPECT_EQ(Int(148), 10055);
    EXPECT_EQ(Int(500), 12);
    EXPECT_EQ(s.strongest.nRSCP, -76);

    // A neighbour of the record's list that is stronger.
    row.Release();
    record.Attach(record.m_pNCellMeas);
    NCell_st a, b;
    a.nRSCP = 30, a.nCellParameterID = 20, a.nUARFCN = 10080;
    b.nRSCP = 50, b.nCellParameterID = 21, b.nUARFCN = 10088;  // -66
    record.m_pNCellMeas->vCells = {a, b};
    Put(1205, -86), Put(1206, -66), Put(1141, 20), Put(1142, 21), Put(1173, 10080),
        Put(1174, 10088);
    Put(kIEUARFCN, 10055), Put(kIECellParameterID, 12);
    // The "Commit" message makes this row's neighbours the remembered table. The serving cell at
    // -76 loses to neighbour 21 at -66.
    s.strMessage = "Commit neighbours";
    Derive();
    EXPECT_EQ(Int(148), 10088);
    EXPECT_EQ(Int(500), 21);
    EXPECT_EQ(s.neighbours[1].nRSCP, -66);  // remembered on "Commit"

    // A row without neighbour IEs uses the remembered table.
    row.Release();
    record.m_pNCellMeas->vCells.clear();
    s.strMessage = "Other";
    Derive();
    EXPECT_EQ(Int(500), 21);
    // Nothing valid anywhere: nothing written.
    Deriver fresh;
    ImportStreamState t;
    t.cumulative.m_pSCellMeas->nRSCP = static_cast<int8_t>(254);
    CMemDataRow r;
    fresh.Writer().SetContext(&t, 0, &r);
    fresh.DeriveIEs(&record, &t.cumulative, &t, &r);
    EXPECT_FALSE(r.HasIE(148));
}

// 5406 is written while 519 is 1, and it takes the first remembered value other than kNoValue: 21,
// ahead of 30. With 519 at 0, nothing is written.
TEST_F(DeriveFixture, HsDschPowerIsTheFirstValidRememberedValue) {
    Put(519, 1);
    Derive();
    EXPECT_FALSE(Has(5406));  // all -255
    s.hsdschPower = {kNoValue, 21, 30, kNoValue, kNoValue};
    Derive();
    EXPECT_EQ(Int(5406), 21);
    row.Release();
    Put(519, 0);
    Derive();
    EXPECT_FALSE(Has(5406));
}

// The test owns each returned row, and every IE must appear in it once. 500 comes from the
// cumulative serving RSCP. The GSM call shows that the converter takes its network mode from the
// record.
TEST(DeriveEntryTest, ConvertTestRecordAndDeriveTakesTheModeAndLeavesNoDuplicates) {
    Deriver d;
    ImportStreamState s;
    s.nStreamType = 1;
    s.cumulative.m_pSCellMeas->nRSCP = 40;
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    r.m_nNetworkMode = NETMODE_TD;
    std::unique_ptr<CMemDataRow> row(d.ConvertTestRecordAndDerive(&r, &s.cumulative, &s, 0));
    ASSERT_TRUE(row);
    std::set<int> seen;
    for (int i = 0; i < row->GetIECount(); ++i)
        EXPECT_TRUE(seen.insert(row->GetParamID(i)).second) << row->GetParamID(i);
    EXPECT_TRUE(seen.count(500));
    r.m_nNetworkMode = NETMODE_GSM;
    std::unique_ptr<CMemDataRow> gsm(d.ConvertTestRecordAndDerive(&r, &s.cumulative, &s, 0));
    ASSERT_TRUE(gsm);
    EXPECT_EQ(d.GetNetworkMode(), NETMODE_GSM);
}

}  // namespace
