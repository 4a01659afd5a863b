// Cells imported from a workbook, then a log whose records name them as
// serving cells: the rows carry the distance to the serving cell's site
// (2387 on TD-SCDMA rows, 2382 on LTE rows), checked against GeographicLib's
// WGS-84 geodesic, which the converter's CalDistance also follows (a
// spherical formula is off by metres per kilometre).
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/netinfo/NetInfoTables.h"
#include "logio/convert/RecordConverter.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/netinfo/NetInfoTypes.h"
#include "logio/res/NetInfoResources.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/JsonLogs.h"
#include "testsupport/TempFiles.h"

namespace {

// Each TD-SCDMA row must carry 2387, set to -255 when no site matches. An LTE row carries 2382
// only when its site is found, and it never carries 2387.
constexpr int kIEServCellDistance = 2387;
constexpr int kIELteServCellDistance = 2382;

// key is matched against nCellID in TD-SCDMA records and against nCellKey in LTE records.
struct Site {
    unsigned key;
    double longitude, latitude;  // as the cell lists give them (see the data's NOTICE)
};
// French UMTS cells (OpenCellID) imported as TD-SCDMA cells, German LTE cells.
constexpr Site kParis{8653445, 2.2721099853516, 48.980484008789};
// These two sites lie under a kilometre apart, so rows that stand at the same fix but name
// different cells must still get different distances: the lookup goes by key, not by nearest site.
constexpr Site kNiceA{26486747, 7.172216, 43.753281};
constexpr Site kNiceB{26477517, 7.176361, 43.7603};
constexpr Site kVodafone{10335745, 6.4510831, 51.286014};
constexpr Site kVodafoneB{51245825, 6.4894579, 51.3007954};
// Keys that name no TD-SCDMA site: in no list; a French GSM cell's CI; the
// TD cell whose longitude the workbook gives as "n/a".
constexpr unsigned kUnknown = 4242, kGsmCI = 17939, kNoPosition = 26487096;

// Inverse takes latitude before longitude, the reverse of Site's field order; swapping them still
// compiles but measures between the wrong points. The result is in metres.
double Geodesic(const Site& site, double longitude, double latitude) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(site.latitude, site.longitude, latitude, longitude,
                                             metres);
    return metres;
}

// std::to_string prints six decimals, so 2.28 becomes 2.280000; the fixes below use at most two
// decimals, so no digits are lost.
std::string Fix(double longitude, double latitude) {
    return ",\"m_dLongitude\":" + std::to_string(longitude) +
           ",\"m_dLatitude\":" + std::to_string(latitude);
}

class CellDistanceTest : public ::testing::Test {
protected:
    // The workbook is generated once for the whole suite. A nonzero exit from the script fails the
    // setup and prints the command, so it can be rerun by hand.
    static void SetUpTestSuite() {
        s_books = new testsupport::TempDir("cell-distance-books");
        const std::string cmd =
            "/usr/bin/python3 " NETINFO_TEST_DATA "/make_books.py '" + s_books->path() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }
    // The stream manager returned here is the one ImportLog later searches, so clearing it before
    // and after each test keeps logs from other tests out of the lookup.
    void SetUp() override {
        CStreamManagerCreator::CreateStreamManager()->Clear();
        CString error;
        ASSERT_TRUE(g_project.Create(m_dir.Path("proj").c_str(), &error)) << error.GetString();
    }
    void TearDown() override {
        CStreamManagerCreator::CreateStreamManager()->Clear();
        g_project.Close();
    }

    // One sheet of sites.xlsx through the wizard, as logio import-cells answers it.
    void ImportCells(const char* protocol, const char* sheet, int cells) {
        // Click(IDC_NETINFO_BROWSE) opens the file dialog that the expectation queued below
        // answers with sites.xlsx.
        platform::ui::ScriptedUi ui;
        ui.ExpectSheet("网元数据导入向导")
            .Select(IDC_NETINFO_PROTOCOL, protocol)
            .Select(IDC_NETINFO_TYPE, "小区")
            .Click(IDC_NETINFO_BROWSE)
            .Next()
            .Select(IDC_NETINFO_SHEET, sheet)
            .Finish();
        ui.ExpectFileDialog().Answer(s_books->Path("sites.xlsx").c_str());
        // ImportNetInfo writes the protocol picked in the wizard into chosen. Exactly one table
        // must then exist for that protocol, with one row per cell on the sheet.
        ProtocolTypeEnum chosen = PROTOCOL_NONE;
        ASSERT_EQ(m_io.ImportNetInfo(chosen), NETINFO_CELL) << sheet;
        const auto tables = netinfo::ListNetInfoTables(chosen);
        ASSERT_EQ(tables.size(), 1u) << sheet;
        EXPECT_EQ(tables[0].rows, cells) << sheet;
    }

    // The log of the lines imported through the import flow.
    ILogfile* ImportLog(const std::vector<std::string>& records) {
        std::string text =
            R"({"header":{"version":160,"testType":1,"year":2024,"month":3,"day":5,"handsetType":2,"kind":0}})"
            "\n";
        // Each record goes on its own line after the header line. LogFromJsonLines turns the text
        // into a log file, which the outdoor importer then reads through the scripted file dialog.
        for (const std::string& r : records) text += r + "\n";
        const CString path = m_dir.Path("drive.log").c_str();
        std::string error;
        EXPECT_TRUE(testsupport::LogFromJsonLines(path, text, &error)) << error;
        platform::ui::ScriptedUi ui;
        ui.ExpectFileDialog().Answer(path);
        EXPECT_EQ(m_io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
        return CStreamManagerCreator::CreateStreamManager()->FindLogfile(path);
    }

    // Rows come back in GetRows' order, which the checks below take to be record order. A missing
    // stream is reported and yields no rows.
    static std::vector<CMemDataRow*> Rows(ILogfile* log, const char* stream) {
        std::vector<CMemDataRow*> rows;
        const auto it = log->GetStreams().find(stream);
        EXPECT_NE(it, log->GetStreams().end()) << stream;
        if (it != log->GetStreams().end())
            for (const auto& [sync, row] : it->second->GetRows()) rows.push_back(row);
        return rows;
    }

    static testsupport::TempDir* s_books;
    testsupport::TempDir m_dir{"cell-distance"};
    // The config and system.conf paths point into the test's own directories, and UTC keeps the
    // record times from being shifted by the local zone.
    testsupport::ScopedEnv m_config{"LOGIO_CONFIG_DIR", NETINFO_CONFIG_DIR};
    testsupport::ScopedEnv m_system{"LOGIO_SYSTEM_CONFIG", m_dir.Path("system.conf")};
    testsupport::ScopedTimeZone m_zone{"UTC"};
    CIOManager m_io;
};

testsupport::TempDir* CellDistanceTest::s_books = nullptr;

TEST_F(CellDistanceTest, RowsOfALogGetTheDistanceToTheirServingCellsImportedSite) {
    ImportCells("TD-SCDMA", "TD", 17);
    ImportCells("GSM", "GSM", 40);
    ImportCells("LTE", "LTE", 37);

    struct Td {
        unsigned key;
        double longitude, latitude;
        const Site* site;  // none: -255
    };
    // Row 2 names Paris again from a new fix, so its distance must follow the new position. The
    // last row returns to NiceA after three rows with no site, so a failed lookup must not carry
    // over.
    const Td td[] = {
        {kParis.key, 2.28, 48.985, &kParis},
        {kParis.key, 2.30, 48.99, &kParis},  // the same cell, looked up once
        {kNiceA.key, 7.18, 43.75, &kNiceA},
        {kNiceB.key, 7.18, 43.75, &kNiceB},
        {kUnknown, 7.18, 43.75, nullptr},
        {kGsmCI, -1.23, 49.29, nullptr},  // a GSM cell is no TD-SCDMA site
        {kNoPosition, 7.18, 43.75, nullptr},
        {kNiceA.key, 7.17, 43.76, &kNiceA},
    };
    struct Lte {
        int subtype;
        unsigned key;
        double longitude, latitude;
        const Site* site;  // none: no 2382
    };
    // Subtype 14 records carry the cell in m_pLTEUEInfo from UE 5, and subtype 15 records carry it
    // in m_pLTESecondInfo from UE 6; each UE gets its own stream.
    const Lte lte[] = {
        {14, kVodafone.key, 6.46, 51.29, &kVodafone},
        {14, kParis.key, 6.46, 51.29, nullptr},  // a TD-SCDMA CI is no LTE site
        {15, kVodafoneB.key, 6.48, 51.31, &kVodafoneB},
        {15, kVodafone.key, 6.44, 51.28, &kVodafone},
    };
    std::vector<std::string> records;
    // 36000000 ms is 10:00:00. The += runs before each use, so the first record lies at 10:00:01
    // and each later one a second after the last.
    int ms = 36000000;
    for (const Td& r : td)
        records.push_back(
            R"({"m_nRecordType":1,"m_nUENo":1,"m_nDeviceType":2,"m_nNetworkMode":2,"m_RecordTime":{"ms":)" +
            std::to_string(ms += 1000) + "}" + Fix(r.longitude, r.latitude) +
            R"(,"m_pSCellPara":{"nCellID":)" + std::to_string(r.key) + "}}");
    // The handset in GSM: its serving cell is no TD-SCDMA cell.
    records.push_back(
        R"({"m_nRecordType":1,"m_nUENo":1,"m_nDeviceType":2,"m_nNetworkMode":3,"m_RecordTime":{"ms":)" +
        std::to_string(ms += 1000) + "}" + Fix(-1.23, 49.29) +
        R"(,"m_pGSMSCellRadioInfo":{"n31706":40}})");
    for (const Lte& r : lte) {
        const bool ue = r.subtype == 14;
        records.push_back(std::string(R"({"m_nRecordType":1,"m_nUENo":)") + (ue ? "5" : "6") +
                          R"(,"m_nDeviceType":)" + std::to_string(r.subtype) + R"(,"m_nSubType":)" +
                          std::to_string(r.subtype) + R"(,"m_RecordTime":{"ms":)" +
                          std::to_string(ms += 1000) + "}" + Fix(r.longitude, r.latitude) +
                          (ue ? R"(,"m_pLTEUEInfo")" : R"(,"m_pLTESecondInfo")") +
                          R"(:{"nCellKey":)" + std::to_string(r.key) + "}}");
    }
    ILogfile* log = ImportLog(records);
    ASSERT_NE(log, nullptr);

    const std::vector<CMemDataRow*> tdRows = Rows(log, "drive_QVM8110_TD(1)");
    // All TD-SCDMA records land in this one stream in the order of td[], so row i is checked
    // against td[i].
    ASSERT_EQ(tdRows.size(), std::size(td));
    for (size_t i = 0; i < tdRows.size(); ++i) {
        SCOPED_TRACE("TD-SCDMA row " + std::to_string(i + 1) + ", cell " +
                     std::to_string(td[i].key));
        float d = 0;
        ASSERT_TRUE(RowFloat(*tdRows[i], kIEServCellDistance, d));
        if (!td[i].site) {
            EXPECT_EQ(d, -255.0f);
            continue;
        }
        const double expected = Geodesic(*td[i].site, td[i].longitude, td[i].latitude);
        // The tolerance is 1 mm plus one part per million. At 1000 m it allows 2 mm, well above a
        // float's rounding of about 0.06 mm at that size.
        EXPECT_NEAR(d, expected, 1e-3 + expected * 1e-6);
    }

    const std::vector<CMemDataRow*> gsmRows = Rows(log, "drive_QVM8110_GSM(1)");
    ASSERT_EQ(gsmRows.size(), 1u);
    // The GSM record gets no 2387 at all, unlike a TD-SCDMA row whose cell is unknown, which gets
    // -255.
    EXPECT_FALSE(gsmRows[0]->HasIE(kIEServCellDistance));

    std::vector<CMemDataRow*> lteRows = Rows(log, "drive_CYIT_TCN860DT_LTE(5)");
    // UE 5's rows come first, then UE 6's. This matches lte[], whose two subtype-14 entries come
    // before the two subtype-15 ones.
    for (CMemDataRow* row : Rows(log, "drive_HISILICON_E398S_LTE(6)")) lteRows.push_back(row);
    ASSERT_EQ(lteRows.size(), std::size(lte));
    for (size_t i = 0; i < lteRows.size(); ++i) {
        SCOPED_TRACE("LTE row " + std::to_string(i + 1) + ", cell " + std::to_string(lte[i].key));
        float d = 0;
        // The distance must exist exactly when a site is expected, so a TD-SCDMA cell id must not
        // be found among the LTE sites.
        ASSERT_EQ(RowFloat(*lteRows[i], kIELteServCellDistance, d), lte[i].site != nullptr);
        if (!lte[i].site) continue;
        const double expected = Geodesic(*lte[i].site, lte[i].longitude, lte[i].latitude);
        EXPECT_NEAR(d, expected, 1e-3 + expected * 1e-6);
        EXPECT_FALSE(lteRows[i]->HasIE(kIEServCellDistance));
    }
}

}  // namespace
