// Rows of LTE records: the LTE header, events and messages, the value rules
// (16-bit codes, RSRP, RSRQ, EARFCN to MHz, identity text), the UE and
// second blocks, and the distance to the serving site through the mapper.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/Factory.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/tests/ConvertRows.h"
#include "testsupport/TempFiles.h"

namespace {

using namespace convert_rows;
using std::nullopt;

// nServing in block order: 33363 33373 33346 33368 33364 33354 33358 33369
// 33370 33371 33372 33345 33348 33349 33415 33417 33416 33418 33419 33420.
const char kUeRecord[] = R"({"m_nRecordType":1,"m_nSubType":14,"m_nUENo":1,"m_nNetworkMode":7,
"m_RecordTime":{"ms":7200000},"m_nMessageID":9,"m_dLongitude":116.3,"m_dLatitude":39.9,
"m_strRecordText":"ftp","m_nChannel":3,"m_nStatus":2,"m_nSequenceNumber":12,"m_nTimeStamp":55,
"m_nEventID":1601,
"m_MsgInfo":{"strMsgName":"RRC Connection Request","nMsgValue":77,"nChannel":2},
"m_Buffer":"414243",
"m_pLTEUEInfo":{"nIdentity":[70,16,1,35,69,103,137,171,205],"n33355":1,"n33356":254,
 "n33357":255,"n33362":38950,"nEARFCN":38950,
 "nServing":[101,65534,2,0,1,4660,12345,23,65535,65535,65535,3,65535,0,41,65535,10,65496,65535,9],
 "n33650":[1000,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,
           65535,65535,65535,65535,65535,65535,7],
 "nFrequencies":[38000,100,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,38650],
 "vNeighbours":[{"nEARFCN":38950,"nPCI":7,"nRSRP":50,"nRSRQ":14},{"nPCI":8}],
 "n33671":[5,65535,65535,65535,6,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,
           65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535],
 "n33675":[99,98,65535,65535,65535,65535],"n33423":2000},
"m_pLTEInlineInfo":{"n34160":[5,65535,65534,65535],"n34164":3,"n34169":4294967295,
 "vList":[[1,2],[],[],[65534]]}})";

const char kSecondRecord[] = R"({"m_nRecordType":1,"m_nSubType":15,"m_nUENo":1,
"m_dLongitude":116.3,"m_dLatitude":39.9,
"m_pLTESecondInfo":{"nEARFCN":38000,"n33363":300,"n33415":[41,10,65535,65496,65534],
 "n33421":[1,2,3,4,5,6,7,8],"nSingles":[9,65535,65535,65535,65535,65535,11],"n33437":12}})";

struct LteFixture : ::testing::Test {
    void SetUp() override {
        stream.nStreamType = 1;
        // nSync comes back as the row's sync field and as kIERecordID, so both read 3 in the first
        // test.
        stream.nSync = 3;
        // Added to the record time in seconds: m_RecordTime of 7200000 ms gives 7200, plus 100, so
        // 7300.
        stream.dTimeOffset = 100;
    }
    // filterMode goes to ConvertLteRecord as given; kFilterSelected keeps only the IEs of the
    // selection set through SetIESelection. The caller owns the returned row.
    std::unique_ptr<CMemDataRow> Convert(const std::string& line, int filterMode = 0) {
        // The parsed record stays in the fixture, so a test can change one field of it and convert
        // again.
        record = Record(line);
        return std::unique_ptr<CMemDataRow>(
            conv.ConvertLteRecord(record.get(), &stream.cumulative, &stream, filterMode));
    }
    RecordConverter conv;
    ImportStreamState stream;
    std::unique_ptr<CTestdataBase> record;
};

TEST_F(LteFixture, UeRecordGetsTheLteHeaderAndItsBlocks) {
    auto row = Convert(kUeRecord);
    ASSERT_TRUE(row);
    Ids(*row);
    EXPECT_EQ(row->GetSynFieldValue(), 3);
    EXPECT_DOUBLE_EQ(row->GetRecordTime(), 7300);
    // The first record converted on the stream sets dFirstTime to its shifted time.
    EXPECT_EQ(stream.dFirstTime, 7300);
    // The stream keeps longitudes at float precision, so the maximum is 116.3 rounded through
    // float, not the double 116.3.
    EXPECT_EQ(stream.dMaxLongitude, static_cast<double>(116.3f));
    // nullopt means the IE is absent from the row. A raw 254 byte or 65534 word becomes kNoValue.
    // A 255 byte, a 65535 word or 4294967295 leaves the IE out.
    const struct {
        int ie;
        std::optional<int> value;
    } cases[] = {
        {kIERecordID, 3},
        {kIEMessageID, 9},
        {kIERecordStatus, 2},
        {kIESequenceNumber, 12},
        {kIEDeviceType, 14},
        {kIERecordType, 1},
        {kIENetworkMode, 7},
        {kIETimeStamp, 55},
        {kIERecordText, nullopt},  // not in LTE rows
        {kIERecordChannel, nullopt},
        {2387, nullopt},
        {33355, 1},
        {33356, kNoValue},  // byte 254
        {33357, nullopt},   // byte 255
        {33362, 38950},
        {33361, 2330},  // MHz of EARFCN 38950
        {33363, 101},
        {33373, kNoValue},
        {33354, 4660},
        {33358, 12345},
        {33369, 23},
        {33370, nullopt},
        {33345, 3},
        {33348, 460},  // the serving cell gave no MCC
        {33349, 0},
        {33415, -100},  // RSRP 41
        {33417, nullopt},
        {33416, -15},  // RSRQ 10
        {33418, -40},  // 65496 sign-extended
        {33420, 9},
        {33650, 1000},
        {33651, nullopt},
        {33670, 7},
        {33374, 2595},  // EARFCN 38000
        {33375, 0},     // EARFCN 100
        {33376, nullopt},
        {33414, 2300},
        {33442, 38950},
        {33458, 7},
        {33459, 8},
        {33474, -91},
        {33490, -13},
        {33443, nullopt},
        {33671, 5},
        {33675, 6},  // the first value of 33675 counts
        {33676, 98},
        {33423, 2000},
        {34160, 5},
        {34161, nullopt},
        {34162, kNoValue},
        {34164, 3},
        {34169, nullopt},
        {34260, 1},
        {34261, 2},
        {34410, kNoValue},
        {36, 77},
        {39, 2},
    };
    // nServing is read by position against the block order listed above the record. Index 1
    // (65534) gives 33373 = kNoValue. Index 14 gives RSRP 41 − 141 = −100, and index 16 gives RSRQ
    // 10/2 − 20 = −15. The first neighbour's fields sit 16 apart: EARFCN at 33442, PCI at 33458,
    // RSRP 50 − 141 = −91 at 33474 and RSRQ 14/2 − 20 = −13 at 33490. The second neighbour's PCI
    // sits one above the first.
    for (const auto& c : cases) EXPECT_EQ(Int(*row, c.ie), c.value) << "IE " << c.ie;
    // 33353 is text built from the nIdentity bytes, not an integer IE.
    EXPECT_EQ(Text(*row, 33353), "46100123456789ABCD");
    EXPECT_EQ(Text(*row, kIEMsgName), "RRC Connection Request");
    EXPECT_EQ(Text(*row, 37), "ABC");  // the message bytes as they are
    // The name is whatever the project gives for event 1601. The test only needs it to be
    // non-empty and copied into the row and into the stream's set of event names.
    const CString event = g_sysProject.GetEventName(1601);
    ASSERT_FALSE(event.IsEmpty());
    EXPECT_EQ(Text(*row, kIEEventName_0), event.GetString());
    EXPECT_EQ(Int(*row, kIEEventID_0), 1601);
    EXPECT_TRUE(stream.eventNames.count(event));
    // The stream gathers each IE number the converted rows carry, so after one row its size equals
    // that row's IE count.
    EXPECT_EQ(stream.ieNumbers.size(), static_cast<size_t>(row->GetIECount()));

    // An MCC of the serving cell is the one the row keeps.
    record = Record(kUeRecord);
    // Index 12 of nServing is 33348 in the block order. A real value there replaces the fallback
    // 460.
    record->m_pLTEUEInfo->nServing[12] = 262;
    // A null cumulative state still gives a row.
    row.reset(conv.ConvertLteRecord(record.get(), nullptr, &stream, 0));
    EXPECT_EQ(Int(*row, 33348), 262);
    Ids(*row);
}

TEST_F(LteFixture, LevelQualityAndFrequencyRules) {
    // The expectations follow 2570 + (n − 37750)/10 for 37750–38249 and 2300 + (n − 38650)/10 for
    // 38650–39649, using integer division. So 38950 gives 2330 and 39649 gives 2399, while 38250,
    // 39650 and 100 fall outside and give 0.
    const struct {
        uint16_t earfcn;
        std::optional<int> mhz;
    } frequencies[] = {{38950, 2330}, {38000, 2595},    {100, 0},         {38650, 2300},
                       {39649, 2399}, {39650, 0},       {37750, 2570},    {38249, 2619},
                       {38250, 0},    {65535, nullopt}, {65534, kNoValue}};
    // The expectations follow RSRP = raw − 141 and RSRQ = raw/2 − 20 with integer division: 41
    // gives 20 − 20 = 0, and 97 gives −44 and 48 − 20 = 28.
    const struct {
        uint16_t raw;
        std::optional<int> rsrp, rsrq;
    } levels[] = {{41, -100, 0},
                  {0, -141, -20},
                  {10, -131, -15},
                  {65535, nullopt, nullopt},
                  {65534, kNoValue, kNoValue},
                  {97, -44, 28}};
    for (const auto& f : frequencies) {
        record = Record(R"({"m_nRecordType":1,"m_nSubType":15,"m_pLTESecondInfo":{}})");
        record->m_pLTESecondInfo->nEARFCN = f.earfcn;
        std::unique_ptr<CMemDataRow> row(conv.ConvertLteRecord(record.get(), nullptr, &stream, 0));
        EXPECT_EQ(Int(*row, 33361), f.mhz) << f.earfcn;
    }
    for (const auto& l : levels) {
        record = Record(R"({"m_nRecordType":1,"m_nSubType":15,"m_pLTESecondInfo":{}})");
        // Slots 0 and 1 of n33415 feed 33415 and 33416, so one raw number checks both rules.
        record->m_pLTESecondInfo->n33415[0] = l.raw;
        record->m_pLTESecondInfo->n33415[1] = l.raw;
        std::unique_ptr<CMemDataRow> row(conv.ConvertLteRecord(record.get(), nullptr, &stream, 0));
        EXPECT_EQ(Int(*row, 33415), l.rsrp) << l.raw;
        EXPECT_EQ(Int(*row, 33416), l.rsrq) << l.raw;
    }
}

TEST_F(LteFixture, SecondRecordAndTheOtherSubtypes) {
    auto row = Convert(kSecondRecord);
    ASSERT_TRUE(row);
    Ids(*row);
    // n33415 fills 33415 to 33419 in order, and n33421's eight values run from 33421 to 33428.
    // nSingles gives 33458 from its first entry and 34581 from its seventh. The device type is the
    // subtype, 15.
    const struct {
        int ie;
        std::optional<int> value;
    } cases[] = {
        {33361, 2595},    {33363, 300},      {33415, -100}, {33416, -15},     {33417, nullopt},
        {33418, -40},     {33419, kNoValue}, {33421, 1},    {33428, 8},       {33458, 9},
        {33474, nullopt}, {34581, 11},       {33437, 12},   {33436, nullopt}, {kIEDeviceType, 15},
    };
    for (const auto& c : cases) EXPECT_EQ(Int(*row, c.ie), c.value) << "IE " << c.ie;

    // Subtype 16 and others get no LTE row; nor does a record of the event entry.
    EXPECT_EQ(Convert(R"({"m_nRecordType":1,"m_nSubType":16})"), nullptr);
    EXPECT_EQ(Convert(R"({"m_nRecordType":1,"m_nSubType":0})"), nullptr);
    record = Record(kUeRecord);
    EXPECT_EQ(conv.ConvertLteEventRecord(record.get(), nullptr, &stream, 0), nullptr);
    // A record without its block has the header, events and messages only.
    row = Convert(R"({"m_nRecordType":1,"m_nSubType":14,"m_nMessageID":4})");
    EXPECT_EQ(Int(*row, kIEMessageID), 4);
    EXPECT_FALSE(row->HasIE(33361));
}

TEST_F(LteFixture, SelectionGoesByNumber) {
    // Selection is by name, but the row keeps the IE numbers behind the names. So 33416, fed from
    // the same raw pair as 33415, stays out.
    ImpIESettingMap selection;
    for (const char* name : {"PBCH_RSRP", "LTE_Frequency", "MsgName", "LTE_MeasCell_PCI_0"})
        selection[name] = struct_ImpIESetting{name};
    conv.SetIESelection(&selection);
    auto row = Convert(kUeRecord, kFilterSelected);
    EXPECT_EQ(Int(*row, 33415), -100);
    EXPECT_EQ(Int(*row, 33361), 2330);
    EXPECT_EQ(Int(*row, 34260), 1);
    EXPECT_EQ(Int(*row, 36), 77);  // message IEs go with 35
    EXPECT_TRUE(row->HasIE(37) && row->HasIE(39));
    for (int ie : {33416, 33363, 33348, 33353, 34261, kIEEventID_0, kIENetworkMode, 2382})
        EXPECT_FALSE(row->HasIE(ie)) << ie;
    // Message ID and longitude are kept whatever the selection.
    EXPECT_TRUE(row->HasIE(kIEMessageID) && row->HasIE(kIELongitude));
}

TEST_F(LteFixture, ServingSiteDistanceComesFromTheMapper) {
    const testsupport::TempDir tmp("lte");
    CString error;
    ASSERT_TRUE(g_project.Create(tmp.Path("project").c_str(), &error)) << error.GetString();
    IDBMapper* sites = CFactory::Instance()->CreateDBMapper();
    ASSERT_TRUE(sites->SetSitePosition(1001, 116.31, 39.9));
    ASSERT_TRUE(sites->SetSitePosition(1002, 500, 39.9));  // no valid place

    // Key 0, a key with no site, a site whose stored position is invalid, and a fix at longitude
    // 200 each leave IE 2382 out. Only a known site with valid positions on both sides writes the
    // distance.
    const struct {
        uint32_t key;
        double longitude;
        bool written;
    } cases[] = {{1001, 116.3, true},  {0, 116.3, false},  {4242, 116.3, false},
                 {1002, 116.3, false}, {1001, 200, false}, {1001, 116.32, true}};
    for (const auto& c : cases) {
        record = Record(kSecondRecord);
        // nCellKey picks the site whose position the mapper returns.
        record->m_pLTESecondInfo->nCellKey = c.key;
        record->m_dLongitude = c.longitude;
        std::unique_ptr<CMemDataRow> row(conv.ConvertLteRecord(record.get(), nullptr, &stream, 0));
        ASSERT_EQ(row->HasIE(2382), c.written) << c.key << " " << c.longitude;
        if (c.written) {
            EXPECT_NEAR(*Float(*row, 2382), CalDistance(116.31, 39.9, c.longitude, 39.9), 0.01);
        }
    }
    // The UE block too; a site moved in the project after the first lookup
    // of a cell is not asked again while the cell serves.
    ASSERT_TRUE(sites->SetSitePosition(1001, 116.4, 39.9));
    record = Record(kUeRecord);
    record->m_pLTEUEInfo->nCellKey = 1001;
    std::unique_ptr<CMemDataRow> row(conv.ConvertLteRecord(record.get(), nullptr, &stream, 0));
    EXPECT_NEAR(*Float(*row, 2382), CalDistance(116.31, 39.9, 116.3, 39.9), 0.01);
    g_project.Close();
}

TEST_F(LteFixture, SegmentBoundaryCompletesTheLteRow) {
    ASSERT_TRUE(Convert(kUeRecord));
    stream.nSync = 4;
    // With m_bSegment set, the row gets the LTE IEs it lacks filled in: kNoValue for 33650 and 0
    // for the distance.
    auto next = Convert(R"({"m_nRecordType":1,"m_nSubType":15,"m_bSegment":1,"m_nNetworkMode":7})");
    EXPECT_EQ(Int(*next, 33650), kNoValue);
    EXPECT_EQ(Float(*next, kIEDistance), 0.0f);
    Ids(*next);
}

}  // namespace
