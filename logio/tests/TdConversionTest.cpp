// TD-SCDMA conversion: the serving-cell blocks, the measurement-block and
// parameter-block units (limits, nibbles and flags, repeat-invalid, basic
// only), the neighbour list and timeslot configuration with their blanking,
// the transport-channel and allocation lists, double-protocol and block
// records, and per-cell rows.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/logstore/RecordJson.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"

namespace {

// A record from one JSON line.
std::unique_ptr<CTestdataBase> Record(const std::string& line) {
    // ParseJsonLine fills the header, the record and the line kind. A failed parse is reported as
    // a test failure with the error and the line, but the record is returned either way so the
    // test goes on.
    auto r = std::make_unique<CTestdataBase>();
    logstore::LogHeader header;
    logstore::JsonLineKind kind;
    std::string error;
    EXPECT_TRUE(logstore::ParseJsonLine(line, header, *r, kind, error)) << error << "\n" << line;
    return r;
}

bool Has(const CMemDataRow& row, int ie) { return row.HasIE(ie); }
// Reads the IE as an int; a missing or unreadable IE fails the test and yields 0, so tests that
// expect absence use Has instead. Float and Text below follow the same rule.
int Int(const CMemDataRow& row, int ie) {
    int v = 0;
    EXPECT_TRUE(RowInt(row, ie, v)) << "IE " << ie;
    return v;
}
float Float(const CMemDataRow& row, int ie) {
    float v = 0;
    EXPECT_TRUE(RowFloat(row, ie, v)) << "IE " << ie;
    return v;
}
CString Text(const CMemDataRow& row, int ie) {
    CString t;
    EXPECT_TRUE(row.GetIEValueText(ie, t)) << "IE " << ie;
    return t;
}
// Every parameter ID of the row must occur once: set::insert returns false in .second on a repeat,
// and the failure then names the duplicated IE.
void ExpectNoDuplicates(const CMemDataRow& row) {
    std::set<int> seen;
    for (int i = 0; i < row.GetIECount(); ++i)
        EXPECT_TRUE(seen.insert(row.GetParamID(i)).second) << "IE " << row.GetParamID(i);
}
// The IEs of the row in [first, last].
int CountIn(const CMemDataRow& row, int first, int last) {
    // The bool sum counts each IE whose ID lies in the closed range, blanks included. Tests use it
    // to see how many entries of a family were written, e.g. 400 for 22556 to 22955.
    int n = 0;
    for (int i = 0; i < row.GetIECount(); ++i)
        n += row.GetParamID(i) >= first && row.GetParamID(i) <= last;
    return n;
}

// Builds a selection keyed by IE name for SetIESelection; with kFilterSelected the converter then
// writes the named IEs plus those it writes whatever the selection.
ImpIESettingMap Selection(std::initializer_list<const char*> names) {
    ImpIESettingMap m;
    for (const char* n : names) m[n] = struct_ImpIESetting{n};
    return m;
}

// Every row a test produces is owned by rows, whether it came through Convert or Keep, so all are
// freed with the fixture; the converter and the stream state live across all conversions of one
// test.
struct TdFixture : ::testing::Test {
    void SetUp() override {
        // The returned table is unused; the call is made before any record is converted.
        g_sysProject.GetIETable();
        stream.nStreamType = 2;  // indoor: no distances to look up
    }
    // Converts as the import run does: the next sync number, the row kept.
    CMemDataRow* Convert(CTestdataBase& r, CTestdataBase* cumulative = nullptr, int filter = 0) {
        // Each row gets the next sync number: with no rows kept the first gets 1, and rows added
        // through Keep count too.
        stream.nSync = static_cast<int>(rows.size()) + 1;
        // A null result is handed back to the caller but not kept.
        CMemDataRow* row = conv.ConvertTestRecord(&r, cumulative, &stream, filter);
        if (row) rows.emplace_back(row);
        return row;
    }
    // Takes ownership of rows made by the converter's other entry points, so they count toward the
    // next sync number and are freed with the fixture.
    CMemDataRow* Keep(CMemDataRow* row) {
        if (row) rows.emplace_back(row);
        return row;
    }
    RecordConverter conv;
    // Passed to every conversion; what earlier rows wrote here decides whether a missing value
    // later comes out as kNoValue or is left out.
    ImportStreamState stream;
    std::vector<std::unique_ptr<CMemDataRow>> rows;
};

// ---- measurement-block unit

std::unique_ptr<CTestdataBase> MeasListRecord(int entries) {
    // Each entry is filled from its index so every written IE can be traced back: entry i has
    // 10000 + i, 2000 + i, i % 100, i % 7, nibble byte i and flags i % 32.
    auto p = std::make_unique<CTestdataBase>();
    CTestdataBase& r = *p;
    r.m_nRecordType = RECORD_TEST;
    auto& list = *r.Attach(r.m_pTDMeasList);
    list.vEntries.resize(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        MeasListEntry_st& e = list.vEntries[static_cast<size_t>(i)];
        e.n22556 = static_cast<uint16_t>(10000 + i);
        e.n21356 = static_cast<uint16_t>(2000 + i);
        e.n22156 = static_cast<uint8_t>(i % 100);
        e.n21756 = static_cast<uint8_t>(i % 7);
        e.nNibbles = static_cast<uint8_t>(i);  // high nibble i / 16, low nibble i % 16
        e.nFlags = static_cast<uint8_t>(i % 32);
    }
    return p;
}

TEST_F(TdFixture, MeasurementListIsCountedWholeButCutAt400WithNibblesAndFlagsForThe32First) {
    // With 450 entries the count IE keeps 450, while every list family stops after entry 399 and
    // the nibble and flag families stop after entry 31.
    auto r = MeasListRecord(450);
    CMemDataRow* row = Convert(*r);
    ASSERT_TRUE(row);
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 21355), 450);
    EXPECT_EQ(Int(*row, 22556), 10000);
    EXPECT_EQ(Int(*row, 22556 + 399), 10399);
    EXPECT_EQ(Int(*row, 21356 + 399), 2399);
    // Entries 400 to 449 write nothing in any family, so exactly 400 IDs of each range are
    // present.
    EXPECT_EQ(CountIn(*row, 22556, 22556 + 399), 400);
    EXPECT_EQ(CountIn(*row, 22156, 22156 + 399), 400);

    // Entry 31: nibbles 1 and 15, flags of 31 = 0b11111; entry 40 none (its
    // numbers belong to the following families' entries 7).
    EXPECT_EQ(Int(*row, 5634 + 31), 1);
    // Entry 31 is 0x1F: high nibble 1 in family 5634, low nibble 15 in family 5667, and all five
    // flag bits set in the five families that follow.
    EXPECT_EQ(Int(*row, 5667 + 31), 15);
    for (int base : {5700, 5733, 5766, 5799, 5832}) EXPECT_EQ(Int(*row, base + 31), 1) << base;
    EXPECT_EQ(Int(*row, 5865 + 31), 0);
    EXPECT_EQ(Int(*row, 5898 + 31), 0);
    EXPECT_EQ(Int(*row, 5634 + 40), 7);  // 5667 + 7: the low nibble of entry 7
    // Entry 6: flags 0b00110: bits 4..0 most significant first.
    const int flags6[] = {0, 0, 1, 1, 0};
    const int bases[] = {5700, 5733, 5766, 5799, 5832};
    for (int b = 0; b < 5; ++b) EXPECT_EQ(Int(*row, bases[b] + 6), flags6[b]) << bases[b];
    // The families start 33 IDs apart, one more than the 32 entries written, so each base to base
    // + 31 range holds exactly its own 32 entries.
    for (int base : {5634, 5667, 5700, 5733, 5766, 5799, 5832, 5865, 5898})
        EXPECT_EQ(CountIn(*row, base, base + 31), 32) << base;
}

TEST_F(TdFixture, AbsentListEntriesRepeatAsInvalidOnceTheStreamHasThem) {
    // The first record puts entries 0 to 2 into the stream, so their columns count as seen when
    // the second record is converted.
    auto first = MeasListRecord(3);
    ASSERT_TRUE(Convert(*first));
    auto second = MeasListRecord(5);
    auto& e = second->m_pTDMeasList->vEntries;
    e[1].n22556 = 65535;  // absent, column seen before
    e[4].n22556 = 65535;  // absent, never seen
    e[2].n22156 = 254;    // invalid
    CMemDataRow* row = Convert(*second);
    EXPECT_EQ(Int(*row, 22556 + 1), kNoValue);
    EXPECT_FALSE(Has(*row, 22556 + 4));
    EXPECT_EQ(Int(*row, 22156 + 2), kNoValue);
    // Entry 3 is new to the stream but carries a value, so it is written as usual.
    EXPECT_EQ(Int(*row, 22556 + 3), 10003);

    // An empty list blanks what the stream has and nothing else.
    auto empty = MeasListRecord(0);
    // With no entries the count IE is written as 0 and seen columns such as entry 3 turn to
    // kNoValue. Entry 5, which no record had, stays out.
    row = Convert(*empty);
    EXPECT_EQ(Int(*row, 21355), 0);
    EXPECT_EQ(Int(*row, 22556 + 3), kNoValue);
    EXPECT_EQ(Int(*row, 5700 + 4), 0);  // bool family: empty is false
    EXPECT_FALSE(Has(*row, 22556 + 5));
    ExpectNoDuplicates(*row);
}

TEST_F(TdFixture, BasicOnlyHidesTheDetailFamilies) {
    // An empty selection map switches the writer to basic-only mode, as the next line checks.
    ImpIESettingMap none;
    conv.SetIESelection(&none);
    ASSERT_TRUE(conv.Writer().IsBasicOnly());
    auto rp = MeasListRecord(10);
    CTestdataBase& r = *rp;
    // The record is also passed as its own cumulative record, so its serving-cell blocks are read
    // in the same conversion.
    auto* cum = r.Attach(r.m_pSCellPara);
    cum->n149 = 5, cum->n152 = 6;
    r.Attach(r.m_pSCellMeas)->n504 = 40;
    r.m_pSCellMeas->n505 = 3;
    // In basic-only mode the families 21356, 21756, 23756 and 24156 and the IEs 149 and 504 are
    // dropped, while 22556, 152 and 505 stay.
    CMemDataRow* row = Convert(r, &r);
    for (int base : {21356, 21756, 23756, 24156}) EXPECT_EQ(CountIn(*row, base, base + 399), 0) << base;
    EXPECT_EQ(CountIn(*row, 22556, 22556 + 399), 10);
    EXPECT_FALSE(Has(*row, 149));
    EXPECT_EQ(Int(*row, 152), 6);
    EXPECT_FALSE(Has(*row, 504));
    EXPECT_EQ(Int(*row, 505), 3);

    // A selection with names makes them appear.
    ImpIESettingMap some = Selection({"MeasList_Frequency_0", "Qrxlevmin", "MeasList_UARFCN_0"});
    conv.SetIESelection(&some);
    // With kFilterSelected the three names bring back family 21356 and IE 149 and 22556 stays.
    // 152, kept in basic-only mode, is now left out.
    row = Convert(r, &r, kFilterSelected);
    EXPECT_EQ(CountIn(*row, 21356, 21356 + 399), 10);
    EXPECT_EQ(CountIn(*row, 22556, 22556 + 399), 10);
    EXPECT_EQ(CountIn(*row, 22156, 22156 + 399), 0);  // not selected
    EXPECT_EQ(Int(*row, 149), 5);
    EXPECT_FALSE(Has(*row, 152));
}

TEST_F(TdFixture, EveryHandlerOfTheMeasurementUnitInOrder) {
    // One record fills every block of the unit. Values of 254 and -2 come out as kNoValue and
    // values of 255 and -1 are left out, as 4610, 26157, 26608 and 26609 show.
    auto r = Record(R"({"m_nRecordType":1,"m_pTDFirstByte":{"n4610":254},)"
                    R"("m_pTDSecondList":{"vEntries":[{"n24957":7,"n25357":8,"n25757":9,"n26157":255}]},)"
                    R"("m_pTDCellParaList":{"vCells":[{"n5132":40,"n5165":3},{"n5132":41,"n5165":4}]},)"
                    R"("m_pTDQuality":{"n5248":12,"n26608":-2,"n26609":-1,"f5249":0.5},)"
                    R"("m_pTDTimeslotList":{"f26610":3.5,"n26611":2,"vEntries":[{"n26612":46,"n26618":-1,"n26624":-2}]},)"
                    R"("m_pTDThreeValues":{"n5254":1,"f5253":2.5,"n5255":3},)"
                    R"("m_pTDCellList":{"n4612":2,"n4699":-1,"vEntries":[{"n4613":56,"n4645":9,"n21915":1}]},)"
                    R"("m_pTDCell32List":{"vEntries":[{"n26701":5,"n26733":10055}]},)"
                    R"("m_pTDLastTwo":{"nFlag":0,"n4611":100,"n5259":200}})");
    CMemDataRow* row = Convert(*r);
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 4610), kNoValue);
    EXPECT_EQ(Int(*row, 24956), 1);
    EXPECT_EQ(Int(*row, 24957), 7);
    EXPECT_FALSE(Has(*row, 26157));
    EXPECT_EQ(Int(*row, 5065), 2);
    // Cell k of the group at base b is written at b + 1 + k: cell 0's 40 at 5133, cell 1's 41 at
    // 5134, and cell 1's 4 at 5165 + 2 = 5167.
    EXPECT_EQ(Int(*row, 5133), 40);
    EXPECT_EQ(Int(*row, 5134), 41);
    EXPECT_EQ(Int(*row, 5167), 4);
    EXPECT_EQ(Int(*row, 26608), kNoValue);
    EXPECT_FALSE(Has(*row, 26609));
    EXPECT_FLOAT_EQ(Float(*row, 5249), 0.5f);
    EXPECT_EQ(Int(*row, 26612), -70);
    EXPECT_FALSE(Has(*row, 26618));
    EXPECT_EQ(Int(*row, 26624), kNoValue);
    EXPECT_FLOAT_EQ(Float(*row, 5253), 2.5f);
    EXPECT_EQ(Int(*row, 4613), -60);
    EXPECT_EQ(Int(*row, 21915), 1);
    EXPECT_EQ(Int(*row, 26668), 1);
    EXPECT_EQ(Int(*row, 26733), 10055);
    EXPECT_FALSE(Has(*row, 4611));  // its flag is not 1
    EXPECT_EQ(Int(*row, 5259), 200);

    // 5255 is written whatever the selection.
    ImpIESettingMap other = Selection({"HS_CQI"});
    conv.SetIESelection(&other);
    // The same record is converted again under a selection of one name; 5255 and 5248 are still
    // written, and 5254 is not.
    row = Convert(*r, nullptr, kFilterSelected);
    EXPECT_EQ(Int(*row, 5255), 3);
    EXPECT_EQ(Int(*row, 5248), 12);
    EXPECT_FALSE(Has(*row, 5254));
}

TEST_F(TdFixture, CellListDoesNotWriteASecondValueWhereTheMeasurementListHasOne) {
    // 170 entries reach ID 21756 + 159 = 21915 in the timeslot family, the ID that the cell list's
    // first n21915 also uses.
    auto rp = MeasListRecord(170);
    CTestdataBase& r = *rp;
    auto& cells = r.Attach(r.m_pTDCellList)->vEntries;
    cells.resize(3);
    for (auto& c : cells) c.n21915 = 2;
    CMemDataRow* row = Convert(r);
    ExpectNoDuplicates(*row);
    // The measurement list's value wins: entry 159 gives 159 % 7 = 5, and slot 21917 holds entry
    // 161's 161 % 7 = 0, not the cells' 2.
    EXPECT_EQ(Int(*row, 21915), 159 % 7);  // entry 159 of the timeslot family
    EXPECT_EQ(Int(*row, 21915 + 2), 161 % 7);
}

TEST_F(TdFixture, ParameterBlocksAndTheirListFamilies) {
    // 65534 in the ten-value block comes out as kNoValue and 255 is left out; only the first of
    // the five lists has entries.
    auto r = Record(R"({"m_nRecordType":1,)"
                    R"("m_pTDParamTen":{"n21255":1,"n21256":65534,"n21264":255},)"
                    R"("m_pTDParamLists":{"vList":[[{"vValues":[1,2,3,4,5,6,7]},{"vValues":[9]}],[],[],[],[]]},)"
                    R"("m_pTDParamSingles":{"f21138":100,"n21139":[1,2,3],"n5930":4}})");
    CMemDataRow* row = Convert(*r);
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 21255), 1);
    EXPECT_EQ(Int(*row, 21256), kNoValue);
    EXPECT_FALSE(Has(*row, 21264));
    // Value j of entry i: 5932 + 200 j + i; a list of five families takes five values.
    EXPECT_EQ(Int(*row, 5932), 1);
    EXPECT_EQ(Int(*row, 6132), 2);
    EXPECT_EQ(Int(*row, 6732), 5);
    // Entry 0 has seven values but only five are taken, at 5932, 6132, 6332, 6532 and 6732; a
    // sixth would land at 6932.
    EXPECT_FALSE(Has(*row, 6932));
    EXPECT_EQ(Int(*row, 5933), 9);
    EXPECT_FALSE(Has(*row, 6133));  // entry 1 has one value
    EXPECT_EQ(Int(*row, 21138), 5);  // 100 steps of 0.05
    // The three-element n21139 takes 21139, 21140 and 21141, so its third value 3 is at 21141.
    EXPECT_FLOAT_EQ(Float(*row, 21141), 3.0f);
    EXPECT_EQ(Int(*row, 5930), 4);
}

// ---- serving-cell blocks of the cumulative record

TEST_F(TdFixture, TimeslotValuesOfTheServingCell) {
    // Only the cumulative record has data and the converted record is empty, so every value
    // checked here comes from the serving-cell block.
    auto cum = Record(R"({"m_nRecordType":1,"m_pSCellMeas":{"nTimeslotCount":2,)"
                      R"("vISCP":[{"nTimeslot":3,"nISCP":26},{"nTimeslot":0,"nISCP":30},{"nTimeslot":9,"nISCP":1}],)"
                      R"("vDPCHRSCP":[{"nTimeslot":3,"nRSCP":46},{"nTimeslot":1,"nRSCP":50}],)"
                      R"("nRSCP":50,"n501":129,"n502":81,"n503":43,"n504":40,"n506":31,"nServingTimeslot":4}})");
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    CMemDataRow* row = Convert(r, cum.get());
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 5408), -70);
    EXPECT_EQ(Int(*row, 514), -90);
    EXPECT_EQ(Int(*row, 5429), 20);
    // 511 is the ISCP of timeslot 0, and 507 below is 499 minus it.
    EXPECT_EQ(Int(*row, 511), -86);
    EXPECT_FALSE(Has(*row, 5407));  // timeslot 1 is no DPCH timeslot
    EXPECT_FALSE(Has(*row, 512));
    EXPECT_EQ(Int(*row, 499), -66);
    EXPECT_EQ(Int(*row, 507), 20);  // -66 - -86
    EXPECT_FLOAT_EQ(Float(*row, 501), 0.0f);  // (129 - 1) / 8 - 16
    EXPECT_EQ(Int(*row, 502), 10);
    EXPECT_EQ(Int(*row, 5433 + 4), 10);
    EXPECT_FLOAT_EQ(Float(*row, 503), 10.0f);
    EXPECT_FLOAT_EQ(Float(*row, 5419 + 3), 10.0f);
    EXPECT_FLOAT_EQ(Float(*row, 504), 9.0f);
    EXPECT_EQ(Int(*row, 506), -70);

    // Timeslot 3 gone: its values are blanked; the C/I keeps the ISCP of
    // timeslot 0 the stream remembers.
    cum->m_pSCellMeas->vISCP.erase(cum->m_pSCellMeas->vISCP.begin(),
                                   cum->m_pSCellMeas->vISCP.end());
    cum->m_pSCellMeas->vDPCHRSCP.clear();
    cum->m_pSCellMeas->nRSCP = 60;
    row = Convert(r, cum.get());
    EXPECT_EQ(Int(*row, 5408), kNoValue);
    EXPECT_EQ(Int(*row, 514), kNoValue);
    EXPECT_EQ(Int(*row, 5429), kNoValue);
    // 5410 was never written, so it is not blanked either.
    EXPECT_FALSE(Has(*row, 5410));
    EXPECT_EQ(Int(*row, 507), 30);  // -56 - -86

    // Neither input present: no C/I; a negative timeslot count: no timeslot families.
    cum->m_pSCellMeas->nRSCP = -1;
    cum->m_pSCellMeas->nTimeslotCount = -1;
    row = Convert(r, cum.get());
    EXPECT_FALSE(Has(*row, 507));
    EXPECT_FALSE(Has(*row, 5408));
}

TEST_F(TdFixture, ServingCellParametersOffsetsAndURAIdentities) {
    auto cum = Record(R"({"m_nRecordType":1,"m_pSCellPara":{"nCellParameterID":12,"nLAC":-2,)"
                      R"("nUARFCN":10055,"nOffset5261":-3000,"nOffset5260":-12,"vURAIdentities":[7,8]}})");
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    CMemDataRow* row = Convert(r, cum.get());
    EXPECT_EQ(Int(*row, 140), 12);
    EXPECT_EQ(Int(*row, 144), kNoValue);
    EXPECT_EQ(Int(*row, 147), 10055);
    EXPECT_FALSE(Has(*row, 142));
    EXPECT_FALSE(Has(*row, 5261));
    EXPECT_EQ(Int(*row, 5260), -12);
    // 168 holds the URA identity count; the identities are written from 160, so the second one, 8,
    // is at 161.
    EXPECT_EQ(Int(*row, 168), 2);
    EXPECT_EQ(Int(*row, 161), 8);
    cum->m_pSCellPara->vURAIdentities.clear();
    row = Convert(r, cum.get());
    // An empty list writes the count 0 and blanks 160, which was seen before. 162 stays out
    // because no third identity was ever written.
    EXPECT_EQ(Int(*row, 168), 0);
    EXPECT_EQ(Int(*row, 160), kNoValue);
    EXPECT_FALSE(Has(*row, 162));
    ExpectNoDuplicates(*row);
}

TEST_F(TdFixture, ChannelsResultsAndConfigurationOfTheCumulativeRecord) {
    // One cumulative record with channel, result and configuration blocks; values of 255 and -2
    // follow the same rules as elsewhere.
    auto cum = Record(R"({"m_nRecordType":1,"m_pChannelPara":{"n170":3,"n172":-2,)"
                      R"("vTrCH":[{"nTrCHID":2,"nErrorBlocks":1,"nTotalBlocks":10,"fBLER":10},{"nTrCHID":40}],)"
                      R"("vChannelGroup":[{"nValue":[10055,2,-1,-1,-1,-1,-1,-1,-1,-1,5,-1]}]},)"
                      R"("m_pMeasRes":{"n489":100,"n490":3,"vResults":[{"f1589":-70,"n1819":4,"f1851":6}],)"
                      R"("vShortResults":[{"f1958":-80,"f1971":-81}],"n493":255},)"
                      R"("m_pLayer12ConfigPara":{"vList":[{"n3724":1}],"vShortList":[{"n3816":5}],)"
                      R"("vLongList":[{"f4355":0.5}],"str3689":"RLC","n31562":255}})");
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    CMemDataRow* row = Convert(r, cum.get());
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 170), 3);
    EXPECT_EQ(Int(*row, 172), kNoValue);
    EXPECT_EQ(Int(*row, 200), 2);
    EXPECT_EQ(Int(*row, 937), 1);
    EXPECT_EQ(Int(*row, 1002), 10);
    EXPECT_FLOAT_EQ(Float(*row, 1035), 10.0f);
    // The channel-group values are written from 1995 in steps of 32: index 0 at 1995, index 1 at
    // 2027, and index 10 at 1995 + 320 = 2315, which is a float family.
    EXPECT_EQ(Int(*row, 1995), 10055);
    EXPECT_EQ(Int(*row, 2027), 2);
    EXPECT_FLOAT_EQ(Float(*row, 2315), 5.0f);  // a float family
    EXPECT_EQ(Int(*row, 489), -20);
    EXPECT_EQ(Int(*row, 490), 2);
    // 491 follows the result lists: 1 here, 0 once the lists are emptied below.
    EXPECT_EQ(Int(*row, 491), 1);
    EXPECT_FLOAT_EQ(Float(*row, 1589), -70.0f);
    EXPECT_EQ(Int(*row, 1819), 4);
    EXPECT_EQ(Int(*row, 1851), 6);
    EXPECT_FLOAT_EQ(Float(*row, 1958), -80.0f);
    EXPECT_FLOAT_EQ(Float(*row, 1971), -81.0f);
    EXPECT_FALSE(Has(*row, 493));
    EXPECT_EQ(Int(*row, 495), 1);
    EXPECT_EQ(Int(*row, 3724), 1);
    EXPECT_EQ(Int(*row, 3820), 5);
    EXPECT_FLOAT_EQ(Float(*row, 4355), 0.5f);
    EXPECT_EQ(Text(*row, 3689), "RLC");
    EXPECT_FALSE(Has(*row, 3698));
    EXPECT_FALSE(Has(*row, 31562));

    // Emptied lists blank the entries the stream has.
    cum->m_pChannelPara->vTrCH.clear();
    cum->m_pChannelPara->vChannelGroup.clear();
    cum->m_pMeasRes->vResults.clear();
    cum->m_pMeasRes->vShortResults.clear();
    cum->m_pLayer12ConfigPara->vList.clear();
    cum->m_pLayer12ConfigPara->vShortList.clear();
    cum->m_pLayer12ConfigPara->vLongList.clear();
    row = Convert(r, cum.get());
    ExpectNoDuplicates(*row);
    for (int ie : {937, 1002, 1995, 2027, 1819, 1851, 3724, 3820})
        EXPECT_EQ(Int(*row, ie), kNoValue) << ie;
    for (int ie : {1035, 2315, 1589, 1958, 1971, 4355}) EXPECT_EQ(Float(*row, ie), -255.0f) << ie;
    // 938 was never written, since the second channel had no error-block count, so it stays out
    // rather than being blanked.
    EXPECT_FALSE(Has(*row, 938));
    EXPECT_EQ(Int(*row, 491), 0);
}

// ---- the converter's lists

TEST_F(TdFixture, NeighbourListOfThreeCellsBlanksTheRest) {
    // The first neighbour is filled in full; the other four name only their cell parameter ID.
    auto cum = Record(R"({"m_nRecordType":1,"m_pSCellMeas":{},"m_pNCellMeas":{"vCells":[)"
                      R"({"nCellParameterID":1,"nUARFCN":10055,"nRSCP":40,"n1237":3,"nTimeslotCount":2,)"
                      R"("vISCP":[{"nTimeslot":2,"nISCP":30},{"nTimeslot":8,"nISCP":30}]},)"
                      R"({"nCellParameterID":2},{"nCellParameterID":3},{"nCellParameterID":4},{"nCellParameterID":5}]}})");
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    CMemDataRow* row = Convert(r, cum.get());
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 1108), 5);
    EXPECT_EQ(Int(*row, 1141), 1);
    EXPECT_EQ(Int(*row, 1173), 10055);
    EXPECT_EQ(Int(*row, 1205), -76);
    EXPECT_EQ(Int(*row, 1237), 3);
    EXPECT_EQ(Int(*row, 1333), 2);
    // A neighbour's timeslot values are written at 1365 + timeslot, so timeslot 2's ISCP is at
    // 1367 and 1365 is absent.
    EXPECT_EQ(Int(*row, 1365 + 2), -86);
    EXPECT_FALSE(Has(*row, 1365));  // timeslot 0 missing, never seen
    // Missing values of a named cell: -255.
    EXPECT_EQ(Int(*row, 1173 + 1), kNoValue);
    EXPECT_EQ(Int(*row, 1205 + 1), kNoValue);
    EXPECT_EQ(Int(*row, 1237 + 1), kNoValue);
    EXPECT_FALSE(Has(*row, 1333 + 1));  // negative count, never seen

    // Cut to three cells, with cell 0's ISCP entries removed: cells 3 and 4 are blanked, cell 5
    // never existed, and cell 0's timeslot-2 value is blanked.
    cum->m_pNCellMeas->vCells.resize(3);
    cum->m_pNCellMeas->vCells[0].vISCP.clear();
    row = Convert(r, cum.get());
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 1108), 3);
    EXPECT_EQ(Int(*row, 1141 + 2), 3);
    for (int k : {3, 4}) {
        EXPECT_EQ(Int(*row, 1141 + k), kNoValue) << k;
        EXPECT_EQ(Int(*row, 1173 + k), kNoValue) << k;
    }
    EXPECT_FALSE(Has(*row, 1141 + 5));
    EXPECT_EQ(Int(*row, 1365 + 2), kNoValue);  // the cell's timeslot 2 is gone
    // Three written IDs plus two blanks make five in the ID family.
    EXPECT_EQ(CountIn(*row, 1141, 1172), 5);
}

TEST_F(TdFixture, TimeslotNamedTwiceWritesItsConfigurationOnce) {
    // Timeslot 4 appears twice and its configuration IEs take the first entry, while the code and
    // data families are indexed by list position.
    auto r = Record(R"({"m_nRecordType":1,"m_pTDCodeList":{"vEntries":[)"
                    R"({"nTimeslot":4,"nCode":3,"nData":7,"nDirection":1,"nMidambleConfig":8,"nMidambleShift":2},)"
                    R"({"nTimeslot":4,"nCode":-2,"nData":-1,"nDirection":0,"nMidambleConfig":16,"nMidambleShift":5},)"
                    R"({"nTimeslot":7,"nCode":5,"nData":9,"nDirection":1,"nMidambleConfig":4,"nMidambleShift":1}]}})");
    CMemDataRow* row = Convert(*r);
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 195), 1);
    EXPECT_EQ(Int(*row, 180), 8);
    EXPECT_EQ(Int(*row, 187), 2);
    // 393 onward holds each entry's code and 297 onward its data. Entry 1's code of -2 is blanked
    // and its data of -1 left out; entry 2's code is at 395.
    EXPECT_EQ(Int(*row, 393), 3);
    EXPECT_EQ(Int(*row, 297), 7);
    EXPECT_EQ(Int(*row, 394), kNoValue);
    EXPECT_FALSE(Has(*row, 298));
    EXPECT_EQ(Int(*row, 395), 5);
    // Timeslot 7 has no configuration IEs: 198 and 183 belong to others.
    EXPECT_FALSE(Has(*row, 198));
    EXPECT_FALSE(Has(*row, 183));

    // Next record names timeslot 2 only: timeslot 4 and the codes past the list are blanked.
    auto next = Record(R"({"m_nRecordType":1,"m_pTDCodeList":{"vEntries":[)"
                       R"({"nTimeslot":2,"nCode":1,"nData":1,"nDirection":0,"nMidambleConfig":8,"nMidambleShift":0}]}})");
    // Only timeslot 2 is named now, so its direction 0 lands at 193. Timeslot 4's configuration
    // and the codes of positions 1 and 2 are blanked, and 396 was never written.
    row = Convert(*next);
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 193), 0);
    for (int ie : {195, 180, 187, 394, 395}) EXPECT_EQ(Int(*row, ie), kNoValue) << ie;
    EXPECT_EQ(Int(*row, 297), 1);
    EXPECT_FALSE(Has(*row, 396));
}

TEST_F(TdFixture, AllocationListOfOneToTwentyEntriesOnly) {
    // Counts of 0 and 21 fall outside the one-to-twenty range and write nothing, not even blanks
    // for columns that earlier iterations put into the stream.
    for (int entries : {0, 1, 20, 21}) {
        CTestdataBase r;
        r.m_nRecordType = RECORD_TEST;
        r.Attach(r.m_pTDAllocList)->vEntries.resize(static_cast<size_t>(entries));
        for (auto& e : r.m_pTDAllocList->vEntries) e.n31362 = -5, e.n31382 = 65534, e.n31442 = 2;
        CMemDataRow* row = Convert(r);
        const int written = entries >= 1 && entries <= 20 ? entries : 0;
        // The 65534 entries of 31382 are blanks but still IEs, so each written entry adds three to
        // the count.
        EXPECT_EQ(CountIn(*row, 31362, 31561), written * 3) << entries;  // three families present
        if (written) {
            EXPECT_EQ(Int(*row, 31362 + written - 1), -5);
            EXPECT_EQ(Int(*row, 31382), kNoValue);
            EXPECT_EQ(Int(*row, 31442 + written - 1), 2);
        }
    }
}

TEST_F(TdFixture, TransportChannelListsAndBroadcastBearers) {
    // nCount values of 255 and 254 follow the left-out and blank rules, and the groups follow
    // after 21328.
    auto r = Record(R"({"m_nRecordType":1,"m_pTDTrCHLists":{"nCount":[1,2,255,254],)"
                    R"("nGroup":[[1,2,3,4,5,6,7],[8,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,9]],)"
                    R"("vFamilies":[{"nFamily":7,"vValues":[3,4294967295]},{"nFamily":29,"vValues":[12]},)"
                    R"({"nFamily":0,"vValues":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18]},{"nFamily":36,"vValues":[1]}]}})");
    CMemDataRow* row = Convert(*r);
    ExpectNoDuplicates(*row);
    EXPECT_EQ(Int(*row, 21325), 1);
    EXPECT_FALSE(Has(*row, 21327));
    EXPECT_EQ(Int(*row, 21328), kNoValue);
    // Group values start at 21329. The first group takes five values and the others seven, so the
    // last group's seventh value lands at 21329 + 5 + 7 + 7 + 6 = 21354.
    EXPECT_EQ(Int(*row, 21333), 5);  // the first group is five long
    EXPECT_EQ(Int(*row, 21334), 8);
    EXPECT_EQ(Int(*row, 21354), 9);
    EXPECT_EQ(Int(*row, 26966), 3);
    // The family-7 value 4294967295 is left out.
    EXPECT_FALSE(Has(*row, 26967));
    EXPECT_EQ(Text(*row, 26966 + 192 + 1), "Broadcast");
    EXPECT_FLOAT_EQ(Float(*row, 31109), 12.0f);
    EXPECT_EQ(CountIn(*row, 26772, 26788), 16);  // cut at the family's length
}

// ---- special streams

TEST_F(TdFixture, DoubleProtocolRowsShowTheirOwnKindOnly) {
    // Kinds 0 and 3 alternate; each row writes its own kind's IEs and blanks those of the other
    // kind once the stream has seen them.
    const std::string kind0 = R"({"m_nRecordType":2,"m_pDoubleProtocol":{"nKind":0,"nValue":5,)"
                              R"("nFirst":1,"nSecond":2,"fValue":[1,2,3,4,5],"nLast":6}})";
    const std::string kind3 = R"({"m_nRecordType":2,"m_pDoubleProtocol":{"nKind":3,"nValue":5,)"
                              R"("nFirst":1,"nSecond":2,"fValue":[1,2,3,4,5],"nLast":6,)"
                              R"("strFirst":"cause","strSecond":"TD->GSM"}})";
    std::vector<CMemDataRow*> out;
    for (const std::string* line : {&kind0, &kind3, &kind0, &kind3}) {
        auto r = Record(*line);
        out.push_back(Keep(conv.ConvertDoubleProtocolRecord(r.get(), &stream, 0)));
    }
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        const CMemDataRow& row = *out[i];
        ExpectNoDuplicates(row);
        EXPECT_EQ(Int(row, 2409), kNoValue);
        EXPECT_EQ(Int(row, 2410), 5);
        EXPECT_TRUE(Has(row, kIERecordType));
        EXPECT_FALSE(Has(row, 2419));  // kind 2 never came
        // Row 0 is the first row of any kind, so it has no earlier kind-3 IEs to blank; hence the
        // i > 0 check.
        if (i % 2 == 0) {
            EXPECT_EQ(Int(row, 2408), 0);
            EXPECT_EQ(Int(row, 2412), 1);
            EXPECT_FLOAT_EQ(Float(row, 2417), 5.0f);
            if (i > 0) {
                EXPECT_EQ(Int(row, 2429), kNoValue);
                EXPECT_EQ(Text(row, 2427), kNoValueText);
            }
        } else {
            EXPECT_EQ(Int(row, 2408), 3);
            EXPECT_EQ(Text(row, 2428), "TD->GSM");
            EXPECT_EQ(Int(row, 2431), 6);
            EXPECT_FLOAT_EQ(Float(row, 2435), 4.0f);
            EXPECT_EQ(Int(row, 2412), kNoValue);
            EXPECT_EQ(Float(row, 2413), -255.0f);
        }
    }
    // After the last record, which is of kind 3, the stream holds 4.
    EXPECT_EQ(stream.nLastDoubleProtocolKind, 4);
}

TEST_F(TdFixture, BlockRecordsWriteTheirStatistics) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_BLOCK_A;
    auto& b = *r.Attach(r.m_pRecordBlock);
    // dValue[k] goes to IE 21265 + k, so entry k reads k unless it is overwritten below.
    for (int k = 0; k < CIE_Record_Block::kCount; ++k) b.dValue[k] = k;
    b.dValue[0] = -9999.0;    // 21265: no statistic
    b.dValue[4] = -1;         // 21269: absent
    b.dValue[49] = 12.5;      // 21314: a rate
    b.dValue[59] = 3;         // 21324
    CMemDataRow* row = Keep(conv.ConvertBlockRecord(&r, &stream, 0));
    ExpectNoDuplicates(*row);
    // -9999 comes out as -255 and -1 is left out, so of the 60 IDs from 21265 to 21324, 59 are
    // present.
    EXPECT_EQ(Float(*row, 21265), -255.0f);
    EXPECT_FLOAT_EQ(Float(*row, 21266), 1.0f);
    EXPECT_FALSE(Has(*row, 21269));
    EXPECT_EQ(Int(*row, 21270), 5);
    EXPECT_FLOAT_EQ(Float(*row, 21314), 12.5f);
    EXPECT_FLOAT_EQ(Float(*row, 21324), 3.0f);
    EXPECT_EQ(CountIn(*row, 21265, 21324), 59);
    EXPECT_FALSE(Has(*row, 21325));
    // A block row also carries the distance IE.
    EXPECT_TRUE(Has(*row, kIEDistance));
}

TEST_F(TdFixture, PerCellRowsOfAThreeCellRecord) {
    // Three cells; the third cell's n5165 of 255 is left out.
    auto r = Record(R"({"m_nRecordType":1,"m_nMessageID":9,"m_nNetworkMode":2,"m_dLongitude":116.5,)"
                    R"("m_dLatitude":39.5,"m_RecordTime":{"ms":5000},)"
                    R"("m_pTDCellParaList":{"vCells":[{"n5132":40,"n5165":1},{"n5132":41,"n5165":2},{"n5132":42,"n5165":255}]}})");
    CMemDataRow* row = Convert(*r);
    ASSERT_EQ(Int(*row, 5065), 3);
    for (int k = 1; k < 3; ++k) {
        // Cell rows bypass Convert, so the sync number is set by hand: with one row kept cell 1
        // gets 2, and with two rows kept cell 2 gets 3.
        stream.nSync = static_cast<int>(rows.size()) + 1;
        CMemDataRow* cell = Keep(conv.ExtractMeasurementCellRow(*row, k, &stream, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->GetSynFieldValue(), k + 1);
        EXPECT_EQ(Int(*cell, kIERecordID), k + 1);
        EXPECT_EQ(cell->GetRecordTime(), row->GetRecordTime());
        EXPECT_EQ(Int(*cell, kIEMessageID), 9);
        EXPECT_FLOAT_EQ(Float(*cell, kIELongitude), 116.5f);
        EXPECT_FLOAT_EQ(Float(*cell, kIELatitude), 39.5f);
        EXPECT_EQ(Int(*cell, kIENetworkMode), 2);
        // A cell row stores its cell's value under the group's base ID: cell 1's 41, written at
        // 5134 in the record row, appears here as 5132.
        EXPECT_EQ(Int(*cell, 5132), 40 + k);
        // Record ID, message ID, longitude, latitude, network mode and 5132 make six IEs; cell 1
        // adds 5165.
        EXPECT_EQ(cell->GetIECount(), k == 1 ? 7 : 6);  // cell 2 has no sync identity
    }
    // The serving-cell variant takes the same groups and more; unselected groups stay out.
    ImpIESettingMap some = Selection({"MeasCell_SyncID"});
    conv.SetIESelection(&some);
    // With one selected name, ExtractCellRow keeps 5165 for cell 1 and leaves 5132 out; this row
    // is owned by the unique_ptr, not the fixture.
    std::unique_ptr<CMemDataRow> cell(conv.ExtractCellRow(*row, 1, &stream, kFilterSelected));
    EXPECT_EQ(Int(*cell, 5165), 2);
    EXPECT_FALSE(Has(*cell, 5132));
    // A negative cell index yields no row.
    EXPECT_EQ(conv.ExtractCellRow(*row, -1, &stream, 0), nullptr);

    // A count beyond the 32 cells a group holds: no cell values from the next group.
    CMemDataRow wide;
    // Group 5066's cells lie at 5067 to 5098, so index 32 falls outside it; the extracted row then
    // carries no 5066 value but still has its record ID.
    wide.AddIE(5066 + 1 + 32, IntFieldValue(7));  // 5099, the next group's own IE
    std::unique_ptr<CMemDataRow> beyond(conv.ExtractCellRow(wide, 32, &stream, 0));
    EXPECT_FALSE(Has(*beyond, 5066));
    EXPECT_TRUE(Has(*beyond, kIERecordID));
}

}  // namespace
