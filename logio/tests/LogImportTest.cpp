// Stored logs imported end to end: the importer run, stream resolution and
// naming, completion and pairing, and the facade's import flow with its
// messages and its registration of the log in the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/facade/IOManager.h"
#include "logio/host/DataStore.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/FixUEFacDlg.h"
#include "logio/importer/HandsetTypeFix.h"
#include "logio/importer/LogImporter.h"
#include "logio/res/ImportResources.h"
#include "platform/Path.h"
#include "platform/Time.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/JsonLogs.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

// Exposes the importer's m_pool member to the tests, so a test can see how many record arrays one
// whole run allocated.
class CLogImporterTestAccess {
public:
    // Forwards to the pool's own counter. It is read after a 250-record run, which is expected to
    // need three arrays of a hundred.
    static int ArraysAllocated(CLogImporter& importer) { return importer.m_pool.ArraysAllocated(); }
};

namespace {

using platform::ui::ScriptedUi;

// Stored-log header with version 160 and test type 1. LogDetectionTest sends that pair to importer
// kind 1, the outdoor one. Handset type and kind are 0 here, and the date fields give the day that
// record times of day are counted from.
constexpr const char* kHeaderOutdoor =
    R"({"header":{"version":160,"testType":1,"year":2024,"month":3,"day":5,"handsetType":0,"kind":0}})";
// Same as the outdoor header except test type 2, which detection sends to the indoor importer
// (kind 2).
constexpr const char* kHeaderIndoor =
    R"({"header":{"version":160,"testType":2,"year":2024,"month":3,"day":5,"handsetType":0,"kind":0}})";

// One record as a JSON line: type, UE, device field, network mode, time in
// milliseconds of the day, and further fields.
std::string Rec(int type, int ue, int device, int mode, int ms, const std::string& more = "") {
    // Built by plain string concatenation. `more` is pasted right after the latitude field and
    // before the closing brace, so it must start with a comma. Every record gets the same
    // longitude and latitude, which is why a log's minimum longitude comes out near 116.3.
    return "{\"m_nRecordType\":" + std::to_string(type) + ",\"m_nUENo\":" + std::to_string(ue) +
           ",\"m_nDeviceType\":" + std::to_string(device) + ",\"m_nNetworkMode\":" +
           std::to_string(mode) + ",\"m_RecordTime\":{\"ms\":" + std::to_string(ms) +
           "},\"m_dLongitude\":116.3,\"m_dLatitude\":39.9" + more + "}";
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last one included, ends in a newline, giving the JSON-lines text that
    // LogFromJsonLines reads.
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// Gives each test its own temporary folder, a project inside it, a system config file named
// through an environment variable, and UTC as the time zone, so that local midnight and record
// times are predictable. The members are initialised in declaration order, and projectDir and
// config both call dir.Path, so dir must stay declared first.
class LogImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream manager is a shared object reached through CreateStreamManager. Clearing it
        // drops logs that earlier tests left loaded, so FindLogfile and GetLogfileNames only see
        // this test's logs.
        CStreamManagerCreator::CreateStreamManager()->Clear();
        // A failed ASSERT inside SetUp stops the test before its body runs, so no test works
        // against a project that was not created.
        ASSERT_TRUE(g_project.Create(projectDir));
        // The ScopedEnv member is already constructed when SetUp runs, so the reload reads the
        // test's own system.conf.
        g_systemConfig.Reload();
        ResetHandsetTypeFix();
    }
    // TearDown runs before the members are destroyed, so the temporary folder and the environment
    // variable are still in place while the project closes and the config reloads.
    void TearDown() override {
        CStreamManagerCreator::CreateStreamManager()->Clear();
        g_project.Close();
        g_systemConfig.Reload();
    }

    // A log written from JSON lines at path (relative to the test's folder).
    CString Log(const std::string& relative, const std::vector<std::string>& records,
                const char* header = kHeaderOutdoor) {
        const CString path = dir.Path(relative).c_str();
        // Creates any missing parent folders, so relative paths such as "proj/Indoor
        // Test/floor1/b.log" or "cs/drive.log" can be written.
        std::filesystem::create_directories(std::filesystem::path(path.GetString()).parent_path());
        std::string error;
        // The header object goes in as the first line, and the records follow it in the given
        // order.
        std::vector<std::string> all{header};
        all.insert(all.end(), records.begin(), records.end());
        // Uses EXPECT rather than ASSERT because the helper returns a value. A failed write still
        // hands back the path, and the test then fails on the import.
        EXPECT_TRUE(testsupport::LogFromJsonLines(path, Lines(all), &error)) << error;
        return path;
    }

    // A log of records of the given types of UE 1, written by the store itself.
    CString RawLog(const char* name, const std::vector<int>& types) {
        // Writes records straight through the store's writer instead of going through JSON. This
        // lets a test use record types that Rec-based logs never use.
        const CString path = dir.Path(name).c_str();
        logstore::CLogWriter writer;
        EXPECT_TRUE(writer.Create(path, testsupport::LogHeaderOf(160, 1)));
        for (size_t i = 0; i < types.size(); ++i) {
            CTestdataBase r;
            r.m_nRecordType = types[i];
            r.m_nUENo = 1;
            r.m_nDeviceType = 2;
            // Record i gets a time of (i + 1) seconds, in milliseconds: 1000 for the first record,
            // 2000 for the second, and so on.
            r.m_RecordTime = sys_time::FromMilliseconds(static_cast<uint32_t>(1000 * (i + 1)));
            EXPECT_TRUE(writer.Write(r));
        }
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // A generated log of handsets only (no scanners or LTE).
    CString Generated(const char* name, uint64_t records, int testType = 1) {
        // Builds a log of the given number of handset records through the test-support generator.
        // Tests use it where the size matters, for progress, cancelling and pooling.
        const CString path = dir.Path(name).c_str();
        testsupport::GenerateHandsetLog(path, records, testType);
        return path;
    }

    // Names come back in the map order of GetStreams, so the expected vectors are sorted. A name
    // ending in "(1)" comes before one ending in "_GSM(1)" because '(' sorts before '_'.
    static std::vector<std::string> StreamNames(ILogfile* log) {
        std::vector<std::string> names;
        if (log)
            for (const auto& [name, stream] : log->GetStreams()) names.push_back(name.GetString());
        return names;
    }

    testsupport::TempDir dir{"logimport"};
    CString projectDir = dir.Path("proj").c_str();
    testsupport::ScopedEnv config{"LOGIO_SYSTEM_CONFIG", dir.Path("system.conf")};
    testsupport::ScopedTimeZone zone{"UTC"};
};

// ---- the run

TEST_F(LogImportTest, HandsetStreamsSwitchToGsmAndPairIntoOneDoubleProtocolStream) {
    // The network modes run 2, 0, 3, 0, 2, all from UE 1 at one-second steps from 36000000 ms,
    // which is 10:00:00.
    const CString path = Log("a.log", {
                                          Rec(1, 1, 2, 2, 36000000),
                                          Rec(1, 1, 2, 0, 36001000),
                                          Rec(1, 1, 2, 3, 36002000),
                                          Rec(1, 1, 2, 0, 36003000),
                                          Rec(1, 1, 2, 2, 36004000),
                                      });
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(StreamNames(log),
              (std::vector<std::string>{"a_QVM8110(1)", "a_QVM8110_GSM(1)", "a_QVM8110_TD(1)"}));
    // at() throws when a name is missing, so a wrong stream name fails the test instead of
    // dereferencing a null pointer.
    IDataStream* td = log->GetStreams().at("a_QVM8110_TD(1)");
    IDataStream* gsm = log->GetStreams().at("a_QVM8110_GSM(1)");
    IDataStream* merged = log->GetStreams().at("a_QVM8110(1)");
    EXPECT_EQ(td->GetRows().size(), 3u);
    EXPECT_EQ(td->GetRowCount(), 3);
    EXPECT_EQ(gsm->GetProtocol(), "GSM");
    EXPECT_EQ(td->GetProtocol(), "TD-SCDMA");
    EXPECT_EQ(td->GetUENumber(), 1);
    EXPECT_EQ(td->GetDeviceName(), "QVM8110_TD(1)");
    EXPECT_EQ(td->GetFilterOperator(), "AND");
    EXPECT_EQ(merged->GetDeviceName(), "QVM8110(1)");
    EXPECT_EQ(merged->GetUENumber(), 1);
    // The log's date at local midnight plus the time of day.
    const double midnight = static_cast<double>(platform::LocalMidnight(2024, 3, 5));
    // The TD stream holds three of the five records, starting with the first at 36000 s and ending
    // with the last at 36004 s.
    EXPECT_DOUBLE_EQ(td->GetStartTime(), midnight + 36000.0);
    EXPECT_DOUBLE_EQ(td->GetEndTime(), midnight + 36004.0);
    // The log's row count is the TD rows plus the GSM rows, so the rows of the merged pairing
    // stream do not add to it.
    EXPECT_EQ(log->GetRowCount(),
              static_cast<int>(td->GetRows().size() + gsm->GetRows().size()));
    EXPECT_EQ(log->GetSourceKind(), 1);
    EXPECT_EQ(log->GetVersion(), 160);
    EXPECT_NEAR(log->GetMinLongitude(), 116.3, 1e-4);
}

// UE 1 has rows at 36000 s and 36001 s, UE 2 has one row at 36001.5 s, and then a type-7 record of
// UE 0 arrives at 36002 s. That event is copied into both streams.
TEST_F(LogImportTest, AnEventOfTheWholeLogIsNumberedAfterEachStreamsOwnLastRow) {
    const CString path =
        Log("b.log", {
                         Rec(1, 1, 2, 2, 36000000),
                         Rec(1, 1, 2, 2, 36001000),
                         Rec(1, 2, 6, 2, 36001500),
                         Rec(7, 0, 0, 0, 36002000, R"(,"m_nEventID":1601)"),
                     });
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    const struct {
        const char* stream;
        int eventRow;
    } cases[] = {{"b_QVM8110_TD(1)", 3}, {"b_QVM8120_TD(2)", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        auto& rows = log->GetStreams().at(c.stream)->GetRows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.eventRow));
        // Rows are keyed by their sync number starting at 1, so when size equals eventRow,
        // at(eventRow) is the last row.
        CMemDataRow* row = rows.at(c.eventRow);
        EXPECT_EQ(row->GetSynFieldValue(), c.eventRow);
        EXPECT_TRUE(row->HasIE(kIEEventID_0));
        EXPECT_FALSE(row->HasIE(kIERecordID));  // the broadcast writes no row number
    }
}

// The first record lists three cells and becomes rows 1 to 3. The plain second record becomes row
// 4.
TEST_F(LogImportTest, ARecordOfThreeCellsGivesARowPerCell) {
    const std::string cells =
        R"(,"m_pTDCellParaList":{"vCells":[{"n5132":1,"n5165":2},{"n5132":3,"n5165":4},{"n5132":5,"n5165":6}]})";
    const CString path = Log("cells.log", {Rec(1, 1, 2, 2, 36000000, cells),
                                           Rec(1, 1, 2, 2, 36001000)});
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    auto& rows = log->GetStreams().at("cells_QVM8110_TD(1)")->GetRows();
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        int row, cell;
    } cases[] = {{2, 3}, {3, 5}};
    // Rows 2 and 3 hold the second and third cell's value of IE 5132 (3 and 5), and each row's
    // sync field equals its key.
    for (const auto& c : cases) {
        int value = 0;
        ASSERT_TRUE(RowInt(*rows.at(c.row), 5132, value)) << c.row;
        EXPECT_EQ(value, c.cell);
        EXPECT_EQ(rows.at(c.row)->GetSynFieldValue(), c.row);
    }
    EXPECT_EQ(log->GetStreams().at("cells_QVM8110_TD(1)")->GetRowCount(), 4);
}

// None of these record types makes a stream, so the run produces no rows at all.
TEST_F(LogImportTest, RecordsWithoutAStreamLeaveNothingBehind) {
    // Types the run does not know.
    const CString path = RawLog("c.log", {3, 4, 5, 3});
    ScriptedUi ui;
    COutdoorLogImporter importer;
    // Starts from a non-null dummy pointer, so checking for nullptr afterwards proves that Import
    // writes the out-pointer even when it fails.
    ILogfile* log = reinterpret_cast<ILogfile*>(1);
    // Import returns 0 for a run that produced nothing, and the log is not left registered with
    // the stream manager.
    EXPECT_EQ(importer.Import(path, &log), 0);
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(CStreamManagerCreator::CreateStreamManager()->FindLogfile(path), nullptr);
}

TEST_F(LogImportTest, CancellingDropsTheLog) {
    // 3000 records make a run long enough for the scripted progress window to press Cancel at
    // position 30 before the import ends.
    const CString path = Generated("long.log", 3000);
    ScriptedUi ui;
    ui.ExpectProgress().Title("导入日志文件进度").CancelAt(30);
    COutdoorLogImporter importer;
    ILogfile* log = reinterpret_cast<ILogfile*>(1);
    // A cancelled run returns -1, nulls the out-pointer, leaves no log behind in the stream
    // manager, and still closes its progress window.
    EXPECT_EQ(importer.Import(path, &log), -1);
    EXPECT_EQ(log, nullptr);
    EXPECT_TRUE(CStreamManagerCreator::CreateStreamManager()->GetLogfileNames().empty());
    ASSERT_EQ(ui.Progress().size(), 1u);
    EXPECT_TRUE(ui.Progress()[0].closed);
}

TEST_F(LogImportTest, ProgressShowsOnlyNewMultiplesOfThreeAndTheEnd) {
    const struct {
        int percent, last;
        bool shown;
    } cases[] = {{0, 0, false},  {1, 0, false},   {3, 0, true},    {50, 0, false},
                 {51, 0, true},  {51, 51, false}, {48, 51, false}, {100, 99, true},
                 {100, 100, false}};
    // Worked cases: 3 after 0 and 51 after 0 are shown. 50 after 0 is not, since it is not a
    // multiple of 3. 51 after 51 and 48 after 51 are not new. 100 after 99 is shown because the
    // end always counts unless 100 was already shown.
    for (const auto& c : cases)
        EXPECT_EQ(ShowsPercent(c.percent, c.last), c.shown) << c.percent << " after " << c.last;

    const CString path = Generated("progress.log", 2000);
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    ASSERT_EQ(ui.Progress().size(), 1u);
    // The window got one position per shown percent. The loop checks that the positions strictly
    // rise, are all multiples of 3 or 100, and end at 100.
    const std::vector<int> positions = ui.Progress()[0].positions;
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 100);
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_TRUE(positions[i] % 3 == 0 || positions[i] == 100) << positions[i];
        if (i) {
            EXPECT_GT(positions[i], positions[i - 1]);
        }
    }
    // The first text names the log by its file name, not its full path.
    EXPECT_EQ(ui.Progress()[0].texts.front(), "导入日志文件：progress.log");
}

TEST_F(LogImportTest, RecordsComeFromArraysOfAHundred) {
    CRecordPool pool;
    // The loop takes all kArraySize records of the first array. ReleaseIfUsedUp is called after
    // each record except the last, and it keeps the array while unused records remain.
    for (int i = 0; i < CRecordPool::kArraySize; ++i) {
        ASSERT_NE(pool.Next(), nullptr);
        if (i < CRecordPool::kArraySize - 1) pool.ReleaseIfUsedUp();
        EXPECT_TRUE(pool.HasArray());
    }
    pool.ReleaseIfUsedUp();  // the hundredth was processed: the array goes
    EXPECT_FALSE(pool.HasArray());
    // The next record needs a second array, so two arrays have been allocated in total.
    CTestdataBase* hundredFirst = pool.Next();
    EXPECT_NE(hundredFirst, nullptr);
    EXPECT_EQ(pool.ArraysAllocated(), 2);
    // A fresh record carries nothing of the ones before.
    EXPECT_EQ(hundredFirst->m_nRecordType, 0);
    EXPECT_EQ(hundredFirst->m_pSCellPara, nullptr);

    // A run of 250 records needs three arrays.
    const CString path = Generated("pool.log", 250);
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    EXPECT_EQ(CLogImporterTestAccess::ArraysAllocated(importer), 3);
}

TEST_F(LogImportTest, DamagedRecordsAreSkippedAndTheRestImports) {
    std::vector<std::string> records;
    for (int i = 0; i < 40; ++i) records.push_back(Rec(1, 1, 2, 2, 36000000 + i * 1000));
    // Forty records of UE 1, one second apart.
    const CString path = Log("damaged.log", records);
    {
        // Spoil a few bytes in the middle of the records.
        std::fstream f(path.GetString(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const auto size = static_cast<long>(f.tellg());
        // Four bytes are overwritten at exactly half the file size. The damaged stretch must cover
        // the range from size / 2 to size / 2 + 4.
        f.seekp(size / 2);
        f.write("\xff\x00\xff\x00", 4);
    }
    CLogFileManager store;
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    const size_t rows = log->GetStreams().at("damaged_QVM8110_TD(1)")->GetRows().size();
    // Only a few records around the spoiled bytes are lost: more than 30 of the 40 still become
    // rows.
    EXPECT_LT(rows, 40u);
    EXPECT_GT(rows, 30u);
    // The log tells what was skipped and where, for the host to report.
    const LogDamage& damage = log->GetDamage();
    // The count of skipped records matches the rows lost, and a single damaged stretch lies around
    // the overwritten bytes and is shorter than 1000 bytes.
    EXPECT_EQ(damage.records, 40u - rows);
    ASSERT_EQ(damage.stretches.size(), 1u);
    EXPECT_EQ(damage.stretchCount, 1u);
    const uint64_t size = std::filesystem::file_size(path.GetString());
    EXPECT_LE(damage.stretches[0].from, size / 2);
    EXPECT_GE(damage.stretches[0].to, size / 2 + 4);
    EXPECT_LT(damage.stretches[0].to - damage.stretches[0].from, 1000u);
}

// ---- stream resolution

TEST_F(LogImportTest, StreamsAreNamedAfterTheLogAndTheDevice) {
    const struct {
        const char* what;
        std::vector<std::string> records;
        std::vector<std::string> streams;
    } cases[] = {
        {"handset type 3 names no device", {Rec(1, 1, 3, 2, 1000)}, {"n_"}},
        {"handsets without a name of their own share one stream",
         {Rec(1, 1, 3, 2, 1000), Rec(1, 2, 4, 2, 2000), Rec(1, 1, 3, 2, 3000)},
         {"n_"}},
        {"LTE handsets", {Rec(1, 3, 14, 2, 1000)}, {"n_CYIT_TCN860DT_LTE(3)"}},
        {"GSM handset records", {Rec(10, 2, 0, 3, 1000)}, {"n_SAGEM(2)"}},
        {"a scanner of model 4 makes no stream, model 5 does",
         {Rec(8, 5, 0, 0, 1000, R"(,"m_pScannerInfo":{"nModel":4})"),
          Rec(8, 6, 0, 0, 2000, R"(,"m_pScannerInfo":{"nModel":5})")},
         {"n_ComarcoScanner"}},
        {"model 1 and the first variant of model 0 share a key: the first stream takes both",
         {Rec(8, 5, 0, 0, 1000, R"(,"m_pScannerInfo":{"nModel":1})"),
          Rec(8, 5, 0, 0, 2000, R"(,"m_pScannerInfo":{"nModel":0,"bVariant":0})"),
          Rec(8, 5, 0, 0, 3000, R"(,"m_pScannerInfo":{"nModel":0,"bVariant":1})")},
         {"n_QVM8101(Scan)", "n_海高TD96M"}},
        {"an event of UE 2 before any test record of UE 2",
         {Rec(7, 2, 0, 0, 1000, R"(,"m_nEventID":1601)"), Rec(1, 1, 7, 2, 2000)},
         {"n_QVM8130_TD(1)"}},
        {"a test record of UE 0 makes no stream", {Rec(1, 0, 2, 2, 1000), Rec(1, 1, 9, 2, 2000)},
         {"n_LC8142_TD(1)"}},
        {"the LTE scanner", {Rec(1, 4, 16, 2, 1000)}, {"n_创远LTE扫频仪"}},
    };
    // Each case writes the same path "n.log" again, which is why every expected name starts with
    // "n_".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this Clear, the earlier import of the same path would still be loaded, and the
        // importer refuses a path that is loaded already.
        CStreamManagerCreator::CreateStreamManager()->Clear();
        const CString path = Log("n.log", c.records);
        ScriptedUi ui;
        COutdoorLogImporter importer;
        ILogfile* log = nullptr;
        ASSERT_EQ(importer.Import(path, &log), 1);
        EXPECT_EQ(StreamNames(log), c.streams);
        size_t rows = 0;
        // None of these cases pairs a TD stream with a GSM one, so the log's row count is the
        // plain sum over its streams.
        for (const auto& [name, stream] : log->GetStreams()) rows += stream->GetRows().size();
        EXPECT_EQ(log->GetRowCount(), static_cast<int>(rows));
    }
    // A scanner stream's type and device class.
    CStreamManagerCreator::CreateStreamManager()->Clear();
    // A scanner stream's UE number is taken from the record's m_nUENo, which is 5 here.
    const CString path = Log("s.log", {Rec(8, 5, 0, 0, 1000, R"(,"m_pScannerInfo":{"nModel":3})")});
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    IDataStream* scanner = log->GetStreams().at("s_创远扫频仪");
    EXPECT_EQ(scanner->GetType(), STREAM_SCANNER);
    EXPECT_EQ(scanner->GetDeviceClass(), DEVICE_SCANNER);
    EXPECT_EQ(scanner->GetUENumber(), 5);
}

// Serving-cell statistics of a scanner stream: one entry per stretch of
// records whose strongest cell stays the same.
TEST_F(LogImportTest, ScannerStreamsGetServingCellStatistics) {
    // Every scan record is type 8 of UE 5 with model 2 and a frequency field. `block` is spliced
    // into the scanner info object, so it must end without a trailing comma.
    auto scan = [](int ms, const std::string& block) {
        return Rec(8, 5, 0, 0, ms, R"(,"m_pScannerInfo":{"nModel":2,"bHasFrequency":1,)"
                                   R"("nFrequency":2010000000,)" + block + "}");
    };
    const std::string cellA = R"({"nCellParameterID":10,"fRSCP":-70.6})";
    const CString path = Log(
        "stat.log",
        {
            // cell 10 is strongest twice (-70.6 and -80.2 as -70 and -80), the
            // weaker cell 20 does not count
            scan(1000, R"("vPCCPCH":[)" + cellA + R"(,{"nCellParameterID":20,"fRSCP":-90}],)"
                       R"("vDwPCH":[{"nUARFCN":10055,"nSyncDL":3,"fRSCP":-75}])"),
            scan(2000, R"("vPCCPCH":[{"nCellParameterID":10,"fRSCP":-80.2}])"),
            // a cell without identity and an RSCP of no value are not measurements
            scan(3000, R"("vPCCPCH":[{"nCellParameterID":-1,"fRSCP":-10},)"
                       R"({"nCellParameterID":30,"fRSCP":-255}])"),
            // cell 20 takes over; the DwPCH stays
            scan(4000, R"("vPCCPCH":[{"nCellParameterID":10,"fRSCP":-85},)"
                       R"({"nCellParameterID":20,"fRSCP":-60}],)"
                       R"("vDwPCH":[{"nUARFCN":10055,"nSyncDL":3,"fRSCP":-77}])"),
            // a summary record names its cells' frequencies
            Rec(9, 5, 0, 0, 5000,
                R"(,"m_pScannerInfo":{"nModel":2,"vSummary":[{"nUARFCN":10080,)"
                R"("nCellParameterID":20,"fRSCP":-65}]})"),
            // kind 1 records carry no measurements for the rows, nor for these
            Rec(8, 5, 0, 0, 6000,
                R"(,"m_pScannerInfo":{"nModel":1,"vPCCPCH":[{"nCellParameterID":40,"fRSCP":-50}]})"),
        });
    ScriptedUi ui;
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    IDataStream* scanner = log->GetStreams().at("stat_烽火扫频仪");
    auto entries = [](const std::list<STRUCT_SCANNERSCELLSTAT>& list) {
        std::vector<std::vector<double>> out;
        for (const auto& e : list)
            out.push_back({double(e.nFreq), double(e.nCellParamID), double(e.nCount), e.dSumRscp,
                           e.dMaxRscp, e.dMinRscp});
        return out;
    };
    const CStatResult& stat = scanner->GetStatResult();
    // Worked: cell 10 is strongest at 1 s and 2 s, counted as -70 and -80, which gives count 2,
    // sum -150, max -70 and min -80. At 4 s, cell 20's -60 beats cell 10's -85 and opens a new
    // entry. The summary record adds its own entry for cell 20 with the frequency it names.
    EXPECT_EQ(entries(stat.GetScannerSCellStatResult()),
              (std::vector<std::vector<double>>{{10050, 10, 2, -150, -70, -80},
                                                {10050, 20, 1, -60, -60, -60},
                                                {10080, 20, 1, -65, -65, -65}}));
    // The DwPCH entry counts the two readings at 1 s and 4 s: -75 + -77 = -152, with max -75 and
    // min -77.
    EXPECT_EQ(entries(stat.GetScannerSCellDwpchResult()),
              (std::vector<std::vector<double>>{{10055, 3, 2, -152, -75, -77}}));
}

TEST_F(LogImportTest, IndoorStreamsAreNamedAfterTheirFolderInTheProject) {
    // The log sits under the project folder (dir/proj), so the stream name starts with the folders
    // below the project joined by '_' and followed by the log's title.
    const CString path = Log("proj/Indoor Test/floor1/b.log", {Rec(1, 1, 2, 2, 1000)},
                             kHeaderIndoor);
    ScriptedUi ui;
    CIndoorLogImporter importer;
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path, &log), 1);
    EXPECT_EQ(StreamNames(log), std::vector<std::string>{"Indoor Test_floor1_b_QVM8110_TD(1)"});
    EXPECT_EQ(log->IsOutdoor(), 0);
    EXPECT_EQ(log->GetStreams().begin()->second->GetType(), STREAM_INDOOR);
}

TEST_F(LogImportTest, CorrectionDialogChoicesMapToHandsetTypes) {
    // Dialog entries 0 to 6 map to these handset types. The correction test relies on one of them:
    // the entry it picks yields handset type 10.
    const int expected[] = {2, 6, 7, 9, 8, 10, 14};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(CFixUEFacDlg::HandsetTypeOfEntry(i), expected[i]);
}

// ---- the import flow

TEST_F(LogImportTest, ImportLogRegistersTheLogItsStreamsAndTheRecentFile) {
    // Two UEs, both with device field 7, give two streams. Device field 7 also becomes the project
    // entry's handset type.
    const CString path = Log("r.log", {Rec(1, 1, 7, 2, 1000), Rec(1, 2, 7, 2, 2000)});
    ScriptedUi ui;
    // The scripted file dialog checks that multiple selection is allowed and that exactly one
    // filter is offered before it answers with the path.
    ui.ExpectFileDialog().Open().Title("选择日志文件").Inspect([](const auto& request) {
        EXPECT_TRUE(request.flags & OFN_ALLOWMULTISELECT);
        EXPECT_EQ(request.filters.size(), 1u);
    }).Answer(path);
    CIOManager io;
    // Cleared first, so the later check proves the import itself marks the project modified.
    g_project.m_bModified = false;
    EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    // The node type is only set during an import and is back to none once ImportLog returns.
    EXPECT_EQ(io.GetNodeType(), IMPORTER_NONE);
    const CProjectLogfile* entry = g_project.GetNTLog().GetProjectLogFileByPath(path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetLogFileName(), "r.log");
    EXPECT_EQ(entry->GetFacType(), 7);
    ASSERT_EQ(entry->GetStreams().size(), 2u);
    const CProjectStream& s = entry->GetStreams().at("r_QVM8130_TD(1)");
    // The project stores the stream type as text.
    EXPECT_EQ(s.GetStreamType(), "1");
    EXPECT_EQ(s.GetProtocol(), "TD-SCDMA");
    EXPECT_EQ(s.GetFilterOperator(), "AND");
    EXPECT_TRUE(g_project.m_bModified);
    // A successful import puts the log first in the recent-file list.
    EXPECT_EQ(g_systemConfig.GetRecentLogFile(0), path);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(LogImportTest, TheProjectKeepsALogWhoseDeviceHasNoName) {
    // Handset type 3 names no device: its stream is "k_".
    const CString path = Log("k.log", {Rec(1, 1, 3, 2, 1000), Rec(1, 2, 7, 2, 2000)});
    ScriptedUi ui;
    ui.ExpectFileDialog().Answer(path);
    CIOManager io;
    ASSERT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    CString error;
    // A stream named with an empty device part ("k_") must not stop the project from saving.
    EXPECT_TRUE(g_project.Save(&error)) << error.GetString();
}

TEST_F(LogImportTest, LogsAreRefusedWhereTheNodeDoesNotTakeThem) {
    const CString outdoor = Log("out.log", {Rec(1, 1, 7, 2, 1000)});
    const CString indoor = Log("in.log", {Rec(1, 1, 7, 2, 1000)}, kHeaderIndoor);
    const CString cmcc = Log("m.log", {Rec(1, 1, 7, 2, 1000)},
                             R"({"header":{"version":160,"testType":1,"year":2024,"month":3,"day":5,"handsetType":7,"kind":5}})");
    const struct {
        ImporterTypeEnum node;
        CString log;
        const char* message;
    } cases[] = {
        {IMPORTER_OUTDOOR_LOG, indoor, "室外日志节点下不能导入室内日志:in.log."},
        {IMPORTER_INDOOR_LOG, outdoor, "室内日志节点下不能导入室外日志:out.log "},
        {IMPORTER_CMCC_LOG, outdoor, "中国移动日志节点下不能导入非中国移动日志:out.log"},
        {IMPORTER_OUTDOOR_LOG, cmcc, "该节点下不能导入中国移动日志:m.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedUi ui;
        ui.ExpectFileDialog().Answer(c.log);
        // Each message is compared exactly. The texts differ in their trailing period or space,
        // and the scripted boxes expect icon 0 and the application caption.
        ui.ExpectMessage(c.message).Icon(0).Caption("Corvane Zivo");
        CIOManager io;
        EXPECT_EQ(io.ImportLog(c.node), 0);
        EXPECT_EQ(io.GetNodeType(), IMPORTER_NONE);
    }
    // ImportLogByName goes into an indoor node.
    {
        ScriptedUi ui;
        ui.ExpectMessage("室内日志节点下不能导入室外日志:out.log ");
        CIOManager io;
        EXPECT_EQ(io.ImportLogByName(outdoor), 0);
        // An empty name returns 0. Only one message is scripted in this block, the one for the
        // outdoor log.
        EXPECT_EQ(io.ImportLogByName(""), 0);
    }
    // A China Mobile log re-opened without the strict node test is accepted.
    {
        ScriptedUi ui;
        CIOManager io;
        // Passing false skips the strict node test, so a log of the China Mobile kind is opened
        // and entered in the project.
        EXPECT_EQ(io.OpenLog(cmcc, false), 1);
        EXPECT_NE(g_project.GetNTLog().GetProjectLogFileByPath(cmcc), nullptr);
    }
}

// What a test compares of an imported log: per stream its description and
// every row (number, time, each IE with its value as text).
std::map<std::string, std::vector<std::string>> Snapshot(ILogfile* log) {
    std::map<std::string, std::vector<std::string>> out;
    if (!log) return out;
    for (const auto& [name, stream] : log->GetStreams()) {
        auto& lines = out[name.GetString()];
        // The head line holds the protocol, device, type, time span and IE list, so a difference
        // in any of them makes two snapshots unequal.
        std::string head = "protocol " + stream->GetProtocol().str() + " device " +
                           stream->GetDeviceName().str() + " type " +
                           std::to_string(stream->GetType()) + " span " +
                           std::to_string(stream->GetStartTime()) + "-" +
                           std::to_string(stream->GetEndTime()) + " IEs";
        for (const CString& ie : stream->GetIENames()) head += " " + ie.str();
        lines.push_back(head);
        for (const auto& [sync, row] : stream->GetRows()) {
            std::string line = std::to_string(sync) + " @" + std::to_string(row->GetRecordTime()) +
                               " #" + std::to_string(row->GetSynFieldValue());
            for (int i = 0; i < row->GetIECount(); ++i) {
                CString value;
                row->GetIEValueText(row->GetParamID(i), value);
                line += " " + std::to_string(row->GetParamID(i)) + "=" + value.str();
            }
            lines.push_back(line);
        }
    }
    return out;
}

// Automatic drive-test and China Mobile logs are read by the host, but their
// records become rows through the record converter: the same streams and rows
// a stored log of the same records gives, with and without an IE selection.
TEST_F(LogImportTest, AutomaticTestAndChinaMobileLogsGiveTheRowsOfAStoredLog) {
    const std::string scell = R"(,"m_pSCellPara":{"nUARFCN":10055})";
    const std::string cells =
        R"(,"m_pTDCellParaList":{"vCells":[{"n5132":1,"n5165":2},{"n5132":3,"n5165":4},{"n5132":5,"n5165":6}]})";
    const std::vector<std::string> records{
        Rec(1, 1, 2, 2, 36000000, scell),
        Rec(1, 2, 6, 2, 36000500, scell),
        Rec(1, 1, 2, 3, 36001000),  // UE 1 goes to GSM, and back
        Rec(1, 1, 2, 0, 36001500),
        Rec(7, 0, 0, 0, 36002000, R"(,"m_nEventID":1601)"),  // an event of the whole log
        Rec(1, 1, 2, 2, 36002500, scell),
        Rec(7, 1, 0, 0, 36003000, R"(,"m_nEventID":1601)"),
        Rec(1, 1, 2, 2, 36003500, cells),
        Rec(8, 5, 0, 0, 36004000,
            R"(,"m_pScannerInfo":{"nModel":2,"vPCCPCH":[{"nCellParameterID":10,"fRSCP":-70}]})"),
        Rec(10, 3, 0, 3, 36004500),
    };
    // The three logs differ only in the header's kind field, so any difference in rows can only
    // come from how each kind is read.
    auto header = [](int kind) {
        return R"({"header":{"version":160,"testType":1,"year":2024,"month":3,"day":5,)"
               R"("handsetType":0,"kind":)" +
               std::to_string(kind) + "}}";
    };
    // The same title everywhere: stream names start with it.
    const CString stored = Log("stored/drive.log", records, header(logstore::LOG_KIND_STORED).c_str());
    const CString cs = Log("cs/drive.log", records, header(logstore::LOG_KIND_CS).c_str());
    const CString cmcc = Log("cmcc/drive.log", records, header(logstore::LOG_KIND_CMCC).c_str());

    ImpIESettingMap selection;
    for (const char* name : {"UARFCN", "Longitude", "RxLev"}) selection[name].strName = name;
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "with a selection" : "every IE");
        // OpenLog hands each kind the selection the project keeps for the log.
        if (selected) {
            CImportSetting setting;
            for (const CString& path : {stored, cs, cmcc}) setting.AddLogFile(path);
            setting.SetParamSetting(selection);
            g_project.AddImpSetting(setting);
        }
        std::map<std::string, std::vector<std::string>> expected;
        for (const CString& path : {stored, cs, cmcc}) {
            SCOPED_TRACE(path.GetString());
            // All three logs share the title "drive" and so the same stream names. Clearing
            // between them keeps the previous log from being loaded when the next one opens.
            CStreamManagerCreator::CreateStreamManager()->Clear();
            ScriptedUi ui;
            CIOManager io;
            ASSERT_EQ(io.OpenLog(path, false), 1);
            const auto got =
                Snapshot(CStreamManagerCreator::CreateStreamManager()->FindLogfile(path));
            // The stored log comes first in the loop, and its snapshot becomes the reference the
            // other two kinds must equal.
            if (path == stored) {
                expected = got;
                EXPECT_EQ(got.size(), 6u);  // TD, GSM and both of UE 1, UE 2, scanner, SAGEM
                EXPECT_EQ(got.count("drive_QVM8110(1)"), 1u);
                continue;
            }
            EXPECT_EQ(got, expected);
        }
        // Index 0 is the head line, so index 1 is the first row of UE 1's TD stream. That row
        // comes from a record carrying the serving cell.
        const std::string td = expected["drive_QVM8110_TD(1)"].at(1);
        // UARFCN (147) is selected, the serving cell's other values (168 ...) are not.
        EXPECT_NE(td.find(" 147=10055"), std::string::npos) << td;
        EXPECT_EQ(td.find(" 168=") != std::string::npos, !selected) << td;
    }
}

// A stream lists exactly the IEs its rows carry (and RecordTime, which rows
// keep as their time): rows copied into every stream (file marks, events of
// the whole log) included, for every kind of log, with and without a selection.
TEST_F(LogImportTest, AStreamListsExactlyTheIEsOfItsRows) {
    ImpIESettingMap selection;
    for (const char* name : {"Event", "UARFCN", "RxLev", "PCCPCH_RSCP"})
        selection[name].strName = name;
    const struct {
        const char* name;
        uint8_t kind;
        int testType;
    } kinds[] = {{"outdoor", logstore::LOG_KIND_STORED, 1},
                 {"indoor", logstore::LOG_KIND_STORED, 2},
                 {"autotest", logstore::LOG_KIND_CS, 1},
                 {"cmcc", logstore::LOG_KIND_CMCC, 1}};
    for (const auto& k : kinds) {
        logstore::LogGenOptions options;
        options.records = 1500;
        options.seed = 7;
        options.header = testsupport::LogHeaderOf(160, k.testType, k.kind);
        options.handsets = 2;
        const CString path = dir.Path(std::string(k.name) + ".log").c_str();
        CString error;
        ASSERT_TRUE(logstore::GenerateLog(path, options, &error)) << error.GetString();
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (selected ? " with a selection" : ""));
            CStreamManagerCreator::CreateStreamManager()->Clear();
            g_project.Close();
            // Each pass gets a new project in its own folder, so the unselected pass never sees an
            // import setting left by a selected one.
            ASSERT_TRUE(g_project.Create(
                dir.Path(std::string("p-") + k.name + (selected ? "-s" : "")).c_str()));
            if (selected) {
                CImportSetting setting;
                setting.AddLogFile(path);
                setting.SetParamSetting(selection);
                g_project.AddImpSetting(setting);
            }
            ScriptedUi ui;
            CIOManager io;
            ASSERT_EQ(io.OpenLog(path, false), 1);
            ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(path);
            ASSERT_NE(log, nullptr);
            int marks = 0;
            for (const auto& [name, stream] : log->GetStreams()) {
                SCOPED_TRACE(name.GetString());
                // Starts with RecordTime because rows keep it as their time and not as an IE, yet
                // streams still list it.
                std::set<std::string> carried{"RecordTime"};
                for (const auto& [sync, row] : stream->GetRows())
                    for (int i = 0; i < row->GetIECount(); ++i)
                        carried.insert(g_project.GetIEName(row->GetParamID(i)).str());
                std::set<std::string> listed;
                for (const CString& ie : stream->GetIENames()) listed.insert(ie.str());
                EXPECT_EQ(listed, carried);
                marks += static_cast<int>(carried.count("FileMarkText"));
            }
            // The log has marks, and they reach every stream.
            EXPECT_EQ(marks, static_cast<int>(log->GetStreams().size()));
        }
    }
}

// Records carry a time of day only: a log that runs past midnight, here
// twice and into a new month, dates each row on its own day, whatever the
// kind of the log; the stream's span runs from the first day to the last.
TEST_F(LogImportTest, ALogPastMidnightDatesItsRowsDayByDay) {
    // Milliseconds per hour. The records run 22:00, 23:59:59, 00:00:01, 00:00:02, 12:00, 23:30 and
    // 00:10, so the time of day drops twice.
    constexpr int h = 3600000;
    const std::vector<std::string> records{
        Rec(1, 1, 2, 2, 22 * h),
        Rec(1, 1, 2, 2, 24 * h - 1000),
        Rec(7, 0, 0, 0, 1000, R"(,"m_nEventID":1601)"),  // an event of the whole log
        Rec(1, 1, 2, 2, 2000),
        Rec(1, 1, 2, 2, 12 * h),
        Rec(1, 1, 2, 2, 23 * h + 1800000),
        Rec(1, 1, 2, 2, 600000),
    };
    const double d1 = static_cast<double>(platform::LocalMidnight(2024, 2, 28));
    const double d2 = static_cast<double>(platform::LocalMidnight(2024, 2, 29));
    const double d3 = static_cast<double>(platform::LocalMidnight(2024, 3, 1));
    // d1, d2 and d3 are three consecutive local midnights, the last in a new month. Each drop in
    // time of day moves to the next one: 23:59:59 is d1 + 86399, the event at 1000 ms is d2 + 1,
    // and 600000 ms is d3 + 600.
    const std::vector<double> times{d1 + 22 * 3600, d1 + 86399,      d2 + 1,     d2 + 2,
                                    d2 + 12 * 3600, d2 + 23.5 * 3600, d3 + 600};
    for (const int kind : {logstore::LOG_KIND_STORED, logstore::LOG_KIND_CS}) {
        SCOPED_TRACE(kind);
        CStreamManagerCreator::CreateStreamManager()->Clear();
        const std::string header =
            R"({"header":{"version":160,"testType":1,"year":2024,"month":2,"day":28,)"
            R"("handsetType":0,"kind":)" + std::to_string(kind) + "}}";
        // Each kind goes into its own folder, so the title and stream names stay the same while
        // the paths differ.
        const CString path = Log(std::to_string(kind) + "/night.log", records, header.c_str());
        ScriptedUi ui;
        CIOManager io;
        ASSERT_EQ(io.OpenLog(path, false), 1);
        ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(path);
        ASSERT_NE(log, nullptr);
        IDataStream* stream = log->GetStreams().at("night_QVM8110_TD(1)");
        std::vector<double> got;
        for (const auto& [sync, row] : stream->GetRows()) got.push_back(row->GetRecordTime());
        // The event row copied into the TD stream is dated like the other rows, which makes seven
        // times for six test records.
        EXPECT_EQ(got, times);
        EXPECT_DOUBLE_EQ(stream->GetStartTime(), times.front());
        EXPECT_DOUBLE_EQ(stream->GetEndTime(), times.back());
    }
}

TEST_F(LogImportTest, ALogOfALoadedTitleIsSkipped) {
    const CString first = Log("one/same.log", {Rec(1, 1, 7, 2, 1000)});
    const CString second = Log("two/same.log", {Rec(1, 1, 7, 2, 1000)});
    const CString other = Log("two/other.log", {Rec(1, 1, 7, 2, 1000)});
    CIOManager io;
    {
        ScriptedUi ui;
        ui.ExpectFileDialog().Answer(first);
        ASSERT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    }
    ScriptedUi ui;
    // The second run picks a log with an already loaded title and a new one. The first is skipped
    // with a warning and the second is imported, so the result is still 1.
    ui.ExpectFileDialog().Answer(std::vector<CString>{second, other});
    ui.ExpectMessage("已导入同名日志文件:same !").Icon(MB_ICONWARNING);
    EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    EXPECT_NE(CStreamManagerCreator::CreateStreamManager()->FindLogfile(other), nullptr);
    EXPECT_EQ(CStreamManagerCreator::CreateStreamManager()->FindLogfile(second), nullptr);

    // The title is the file name up to its last dot: "a.b.log" gives "a.b". A name without a dot
    // gives an empty title.
    EXPECT_EQ(CIOManager::LogTitle("/x/a.b.log"), "a.b");
    EXPECT_EQ(CIOManager::LogTitle("/x/nodot"), "");
}

TEST_F(LogImportTest, TooManyFilesAskAgainAndMissingFilesEndTheList) {
    const CString path = Log("t.log", {Rec(1, 1, 7, 2, 1000)});
    {
        ScriptedUi ui;
        // An overflowing selection gives a warning and then reopens the dialog, and the answer on
        // that second try is imported.
        ui.ExpectFileDialog().Overflow();
        ui.ExpectMessage("选择文件个数过多，请减少文件个数后重试!").Icon(MB_ICONWARNING);
        ui.ExpectFileDialog().Answer(path);
        CIOManager io;
        EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    }
    {
        ScriptedUi ui;
        ui.ExpectFileDialog().Cancel();
        CIOManager io;
        EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 0);
    }
    const CString gone = dir.Path("gone.log").c_str();
    ScriptedUi ui;
    ui.ExpectMessage("无法找到日志文件:" + gone).Icon(0);
    // The missing file is reported and ends the list: of {path, gone, path}, only the first path
    // is kept.
    EXPECT_EQ(CIOManager::CollectExistingLogs({path, gone, path}), std::vector<CString>{path});
}

TEST_F(LogImportTest, ACancelAfterAnImportGivesTwo) {
    const CString first = Log("first.log", {Rec(1, 1, 7, 2, 1000)});
    // The second log is long enough for its own progress window to cancel at position 9 while it
    // is being imported.
    const CString second = Generated("second.log", 3000);
    ScriptedUi ui;
    ui.ExpectFileDialog().Answer(std::vector<CString>{first, second});
    ui.ExpectProgress().Title("导入日志文件进度");
    ui.ExpectProgress().CancelAt(9);
    CIOManager io;
    // A cancel after at least one import makes ImportLog return 2. The first log stays in the
    // project and the cancelled one is neither in the project nor loaded.
    EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 2);
    EXPECT_NE(g_project.GetNTLog().GetProjectLogFileByPath(first), nullptr);
    EXPECT_EQ(g_project.GetNTLog().GetProjectLogFileByPath(second), nullptr);
    EXPECT_EQ(CStreamManagerCreator::CreateStreamManager()->FindLogfile(second), nullptr);
}

// ImportLogByName: no dialog, an indoor node, no IE selection. A log of a
// path already loaded is refused by its importer (-2) and counts as no import.
TEST_F(LogImportTest, ImportLogByNameAndALogLoadedAlready) {
    const CString path = Log("n.log", {Rec(1, 1, 7, 2, 1000)}, kHeaderIndoor);
    const CString other = Log("m.log", {Rec(1, 1, 7, 2, 1000)}, kHeaderIndoor);
    // Puts another log at the front of the recent list, so the test can check that the import
    // pushes the new log ahead of it.
    g_systemConfig.SetRecentLogFile(other);
    const struct {
        const char* what;
        const char* message;  // "" for none
        int result;
    } cases[] = {
        {"first time", "", 1},
        {"loaded already", "已有同名日志文件：n.log ! \n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUi ui;
        if (*c.message) ui.ExpectMessage(c.message).Icon(MB_ICONWARNING).Caption("Corvane Zivo");
        CIOManager io;
        // The second call reaches a path that is loaded already: the warning shows, the result is
        // 0, and the project entry and recent order from the first call remain.
        EXPECT_EQ(io.ImportLogByName(path), c.result);
        EXPECT_EQ(io.GetNodeType(), IMPORTER_NONE);
        // The log is in the project and first in the recent-file list; an
        // import without a selection stores no import setting.
        ASSERT_NE(g_project.GetNTLog().GetProjectLogFileByPath(path), nullptr);
        EXPECT_EQ(g_systemConfig.GetRecentLogFile(0), path);
        EXPECT_EQ(g_systemConfig.GetRecentLogFile(1), other);
        EXPECT_TRUE(g_project.GetImpSettingByLogFile(path).empty());
    }
    // Re-opening a loaded log is refused the same way and keeps it in the project.
    ScriptedUi ui;
    ui.ExpectMessage("已有同名日志文件：n.log ! \n").Icon(MB_ICONWARNING);
    CIOManager io;
    // With the strict test on, OpenLog hands back the importer's -2 for a loaded path, and the log
    // stays in the project.
    EXPECT_EQ(io.OpenLog(path, true), -2);
    EXPECT_NE(g_project.GetNTLog().GetProjectLogFileByPath(path), nullptr);
}

// An importer that throws for a log named boom.log, as a foreign one might.
class CThrowingImporter : public COutdoorLogImporter {
public:
    int Import(const CString& path, ILogfile** logfile) override {
        // Compares only the file name, so the other logs of a run go through the normal outdoor
        // import.
        if (platform::PathFileName(path) == "boom.log") throw std::runtime_error("boom");
        return COutdoorLogImporter::Import(path, logfile);
    }
};

// An exception ends the run of imports and keeps what was imported before it.
TEST_F(LogImportTest, AnExceptionEndsTheRunAndKeepsWhatWasImported) {
    const CString good = Log("good.log", {Rec(1, 1, 7, 2, 1000)});
    const CString boom = Log("boom.log", {Rec(1, 1, 7, 2, 1000)});
    const CString after = Log("after.log", {Rec(1, 1, 7, 2, 1000)});
    // The default member initialiser swaps in the throwing importer when creator is built. The
    // destructor puts back the previous creator even if an assertion returns early, so later tests
    // get the real importer.
    struct Creator {
        CIOManager::ImporterCreator previous = CIOManager::SetImporterCreator(
            IMPORTER_OUTDOOR_LOG, []() -> IImporter* { return new CThrowingImporter; });
        ~Creator() { CIOManager::SetImporterCreator(IMPORTER_OUTDOOR_LOG, previous); }
    } creator;
    const struct {
        const char* what;
        std::vector<CString> chosen;
        int result;
        std::vector<CString> imported;
    } cases[] = {
        {"after an import", {good, boom, after}, 2, {good}},
        {"before any import", {boom, after}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStreamManagerCreator::CreateStreamManager()->Clear();
        // Removes any project entries a previous case created, so each case starts with none of
        // the three logs.
        for (const CString& path : {good, boom, after}) g_project.RemoveLogFile(path);
        ScriptedUi ui;
        ui.ExpectFileDialog().Answer(c.chosen);
        CIOManager io;
        EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), c.result);
        EXPECT_EQ(io.GetNodeType(), IMPORTER_NONE);
        for (const CString& path : {good, boom, after}) {
            const bool imported =
                std::find(c.imported.begin(), c.imported.end(), path) != c.imported.end();
            EXPECT_EQ(g_project.GetNTLog().GetProjectLogFileByPath(path) != nullptr, imported)
                << path.GetString();
        }
    }
}

TEST_F(LogImportTest, AFailedImportIsReportedAndReopeningDropsTheLog) {
    // Types 4 and 5 give no rows, so the import of this log fails.
    const CString path = RawLog("f.log", {4, 5});
    CProjectLogfile entry;
    entry.SetLogFileName("f.log");
    entry.SetLogFilePath(path);
    g_project.AddProjectLogFile(entry);
    ScriptedUi ui;
    // The failure message names the full path. OpenLog then removes the entry that was added
    // before and marks the project modified.
    ui.ExpectMessage("导入日志文件：" + path + " 失败! \n").Icon(MB_ICONERROR);
    CIOManager io;
    g_project.m_bModified = false;
    EXPECT_EQ(io.OpenLog(path, true), 0);
    EXPECT_EQ(g_project.GetNTLog().GetProjectLogFileByPath(path), nullptr);
    EXPECT_TRUE(g_project.m_bModified);

    // A path that does not exist gets a warning with its full path, and OpenLog returns 0.
    ui.ExpectMessage("找不到日志文件：" + CString(dir.Path("none.log").c_str()) + " ，请确认路径! \n")
        .Icon(MB_ICONWARNING);
    EXPECT_EQ(io.OpenLog(CString(dir.Path("none.log").c_str()), true), 0);
}

TEST_F(LogImportTest, RecentLogsOpenFromTheProjectsIndoorFolder) {
    CIOManager io;
    {
        // A recent log that went is dropped from the project.
        const CString gone = CString(dir.Path("gone.log").c_str());
        CProjectLogfile entry;
        entry.SetLogFilePath(gone);
        g_project.AddProjectLogFile(entry);
        ScriptedUi ui;
        ui.ExpectMessage("未找到文件，请检查文件是否存在！").Icon(MB_ICONWARNING);
        // A recent log that no longer exists returns 0 and is removed from the project.
        EXPECT_EQ(io.OpenRecentLog(gone), 0);
        EXPECT_EQ(g_project.GetNTLog().GetProjectLogFileByPath(gone), nullptr);
    }
    // An indoor log kept elsewhere under an "Indoor Test" folder is copied
    // into the project's and imported from there.
    const CString elsewhere =
        Log("old/Indoor Test/w.log", {Rec(1, 1, 7, 2, 1000)}, kHeaderIndoor);
    ScriptedUi ui;
    EXPECT_EQ(io.OpenRecentLog(elsewhere), 1);
    // The log lay under an "Indoor Test" folder elsewhere. It is copied into the project's own
    // "Indoor Test" folder and imported from the copy, which is why the stream name starts with
    // "Indoor Test_w".
    const CString copy = projectDir + "/Indoor Test/w.log";
    EXPECT_TRUE(platform::PathExists(copy));
    ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(copy);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(StreamNames(log), std::vector<std::string>{"Indoor Test_w_QVM8130_TD(1)"});
}

TEST_F(LogImportTest, TheCorrectionDialogAsksOncePerLog) {
    // Device field 0 in both logs leaves the handset type open, so one correction dialog is
    // scripted for each log.
    const std::vector<std::string> unknown = {Rec(1, 1, 0, 2, 1000), Rec(1, 1, 0, 2, 2000)};
    const CString a = Log("a.log", unknown);
    const CString b = Log("b.log", unknown);
    ScriptedUi ui;
    ui.ExpectFileDialog().Answer(std::vector<CString>{a, b});
    // Picking an entry for a.log gives handset type 10, which names a's stream and is stored in
    // its project entry.
    ui.ExpectDialog(IDD_FIX_UE_FAC).Select(IDC_FIX_UE_FAC_LIST, "DINGXING 188").Ok();
    // OK without a selection keeps the default handset, so b's stream is named as a device-7
    // stream would be.
    ui.ExpectDialog(IDD_FIX_UE_FAC).Ok();  // keeps Warbly 8130
    CIOManager io;
    EXPECT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    EXPECT_EQ(StreamNames(CStreamManagerCreator::CreateStreamManager()->FindLogfile(a)),
              std::vector<std::string>{"a_DINGXING188_TD(1)"});
    EXPECT_EQ(StreamNames(CStreamManagerCreator::CreateStreamManager()->FindLogfile(b)),
              std::vector<std::string>{"b_QVM8130_TD(1)"});
    EXPECT_EQ(g_project.GetNTLog().GetProjectLogFileByPath(a)->GetFacType(), 10);
    EXPECT_EQ(g_fixAsk, 1);
}

}  // namespace
