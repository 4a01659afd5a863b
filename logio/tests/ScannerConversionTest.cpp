// Rows of scanner records: measurements by block kind, the spectrum and the
// frequency entry, the summary with the stream's cell memory, the LTE
// scanner's lists, and the selection by family name.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/IENumbers.h"
#include "logio/tests/ConvertRows.h"

namespace {

using namespace convert_rows;
using std::nullopt;

// A type 8 record of a scanner block of the given kind: three PCCPCH cells,
// one DwPCH cell, two RSSI frequencies, a frequency entry and a spectrum.
std::string Measurements(int kind) {
    return R"({"m_nRecordType":8,"m_nUENo":3,"m_RecordTime":{"ms":1000},"m_nMessageID":5,
"m_dLongitude":116.3,"m_dLatitude":39.9,"m_pScannerInfo":{"nModel":)" +
           std::to_string(kind) + R"(,"vSpectrum":[-90,-91,-92],
 "bHasFrequency":1,"nFrequency":2010000000,"fFrequencySecond":-71.9,
 "vPCCPCH":[{"nCellParameterID":32,"fRSCP":-70.6,"fCIR":3.5,"fTiming":12},
            {"nCellParameterID":33,"fRSCP":-80},{"nCellParameterID":34,"fRSCP":-90}],
 "vDwPCH":[{"nUARFCN":10055,"nSyncDL":8,"fRSCP":-75.2,"fEcIo":-3.7}],
 "vRSSI":[{"fTS0":0,"fDwPTS":-60.5,"fTS":[-61,-62,-63,-64,-65,-66],"fFrame":-59,"nUARFCN":10055},
          {"fTS0":-70,"fFrame":0,"nUARFCN":10063}]}})";
}

// A summary record (type 9): two cells and two RSSI frequencies.
const char kSummary[] = R"({"m_nRecordType":9,"m_nUENo":3,"m_RecordTime":{"ms":2000},
"m_pScannerInfo":{"vSummary":[{"nUARFCN":10055,"nCellParameterID":32,"fRSCP":-70.6},
 {"nUARFCN":10063,"nCellParameterID":40,"fRSCP":-88}],
 "vRSSI":[{"fFrame":-59,"nUARFCN":10055},{"fFrame":-61.5,"nUARFCN":10063}]}})";

// An LTE scanner record: two cells in the first list, one in the second.
const char kLteScan[] = R"({"m_nRecordType":1,"m_nSubType":16,"m_nUENo":4,
"m_pLTEScanList":{"vList":[
 [{"nEARFCN":38950,"nPCI":101,"fRSRP":-85.7,"fRSRQ":-9.5,"fSINR":12.2,"fRSSI":-60,"fTiming":3},
  {"nEARFCN":38950,"nPCI":65535,"fRSRP":-99}],
 [{"nEARFCN":38400,"nPCI":65534}],
 []]}})";

struct ScannerFixture : ::testing::Test {
    void SetUp() override { stream.nStreamType = 14; }
    std::unique_ptr<CMemDataRow> Convert(const std::string& line, int filterMode = 0) {
        record = Record(line);
        return std::unique_ptr<CMemDataRow>(
            conv.ConvertScannerRecord(record.get(), &stream, filterMode));
    }
    RecordConverter conv;
    ImportStreamState stream;
    std::unique_ptr<CTestdataBase> record;
};

TEST_F(ScannerFixture, MeasurementsWriteTheCellAndRssiFamilies) {
    auto row = Convert(Measurements(0));
    ASSERT_TRUE(row);
    Ids(*row);
    const struct {
        int ie;
        std::optional<int> value;
    } cases[] = {
        {kIEMessageID, 5},
        {kIERecordType, nullopt},  // the short header of scanner rows
        {kIENetworkMode, nullopt},
        {3686, -71},    // truncated toward zero
        {3687, 10050},  // 2010000000 Hz / 200 kHz
        {2500, 32},
        {2502, 34},
        {2503, nullopt},
        {2710, -70},
        {2711, -80},
        {2712, -90},
        {2713, nullopt},
        {2748, 3},
        {2894, 12},
        {2436, 10055},
        {2437, nullopt},
        {2468, 8},
        {2532, -75},
        {2646, -3},
        {2926, kNoValue},  // an RSSI of 0 is none
        {2927, -70},
        {3002, -60},
        {3078, -61},
        {3458, -66},
        {3534, -59},
        {3535, kNoValue},
        {3610, 10055},
        {3611, 10063},
        {3612, nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Int(*row, c.ie), c.value) << "IE " << c.ie;
    EXPECT_EQ(Float(*row, kIELongitude), 116.3f);
    EXPECT_EQ(Float(*row, kIEDistance), 0.0f);
    ASSERT_TRUE(row->GetFFTReport());
    EXPECT_EQ(*row->GetFFTReport(), (std::vector<int16_t>{-90, -91, -92}));
    std::unique_ptr<CMemDataRow> copy(row->Copy());
    EXPECT_EQ(*copy->GetFFTReport(), *row->GetFFTReport());
}

TEST_F(ScannerFixture, OnlyMeasuringKindsAndTheirRecordTypesGetMore) {
    const struct {
        std::string line;
        bool measured;
    } cases[] = {
        {Measurements(1), false},
        {Measurements(4), false},
        {Measurements(2), true},
        {Measurements(6), true},
        {R"({"m_nRecordType":8})", false},  // no scanner block
        {R"({"m_nRecordType":1,"m_nSubType":15,"m_pLTEScanList":{"vList":[[{"nEARFCN":1}],[],[]]}})",
         false},
    };
    for (const auto& c : cases) {
        auto row = Convert(c.line);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->HasIE(2710), c.measured) << c.line.substr(0, 120);
        EXPECT_EQ(row->GetFFTReport() != nullptr, c.measured);
        EXPECT_FALSE(row->HasIE(34691));
        EXPECT_TRUE(row->HasIE(kIERecordID) && row->HasIE(kIELatitude) &&
                    row->HasIE(kIETimeStamp) && row->HasIE(kIEDistance));
    }
}

TEST_F(ScannerFixture, SummaryWritesItsCellsAndRemembersThemByFrequencyAndCell) {
    auto row = Convert(kSummary);
    EXPECT_EQ(Int(*row, 2436), 10055);
    EXPECT_EQ(Int(*row, 2501), 40);
    EXPECT_EQ(Int(*row, 2711), -88);
    EXPECT_EQ(Int(*row, 3611), 10063);
    EXPECT_EQ(Int(*row, 3535), -61);
    ASSERT_EQ(stream.scannerCells.size(), 2u);
    const auto& cell = stream.scannerCells.at("10063_40");
    EXPECT_EQ(cell.nRSCP, -88);
    EXPECT_EQ(cell.nCellParameterID, 40);
    EXPECT_EQ(cell.nUARFCN, 10063);

    // Only "RSSI_Frame_Scan" selected: nothing else of the scanner families.
    const ImpIESettingMap selection{{"RSSI_Frame_Scan", {"RSSI_Frame_Scan_1"}}};
    conv.SetIESelection(&selection);
    row = Convert(kSummary, kFilterSelected);
    EXPECT_EQ(Int(*row, 3534), -59);
    EXPECT_EQ(Int(*row, 3535), -61);
    for (int ie : {2436, 2500, 2710, 3610}) EXPECT_FALSE(row->HasIE(ie)) << ie;
    // The same selection on a measurement record.
    row = Convert(Measurements(0), kFilterSelected);
    EXPECT_EQ(Int(*row, 3534), -59);
    for (int ie : {2500, 2710, 2436, 2926, 3610}) EXPECT_FALSE(row->HasIE(ie)) << ie;
    EXPECT_FALSE(row->HasIE(3687));
}

TEST_F(ScannerFixture, LteScannerListsWriteSevenFamiliesPerEntry) {
    auto row = Convert(kLteScan);
    Ids(*row);
    const struct {
        int ie;
        std::optional<int> value;
    } cases[] = {
        {34691, 38950}, {34692, 38950},    {34693, nullopt},
        {34723, 101},   {34724, nullopt},  // PCI 65535: none
        {34755, -85},   {34756, -99},      {34787, -9},
        {34819, 12},    {34851, -60},      {34883, 3},
        {34947, 38400}, {34979, kNoValue}, {35171, nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Int(*row, c.ie), c.value) << "IE " << c.ie;

    // Each family is selected by its first member.
    const ImpIESettingMap selection{{"Cell_BCH_RP_1", {"Cell_BCH_RP_1"}}};
    conv.SetIESelection(&selection);
    row = Convert(kLteScan, kFilterSelected);
    EXPECT_EQ(Int(*row, 34756), -99);
    for (int ie : {34691, 34723, 34787, 34947}) EXPECT_FALSE(row->HasIE(ie)) << ie;
}

}  // namespace
