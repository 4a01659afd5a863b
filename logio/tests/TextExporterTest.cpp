/*
 * Tests for CTextExporter. A fixture builds one GSM stream row by row in memory, and WriteTextFile
 * writes it into a temporary folder. The test then compares the file text byte for byte. Rows are
 * keyed by a running index in the stream's row map, and each IE put into a row is also announced
 * to the stream by name. The fixed zone UTC0 keeps RecordTime text stable. The temp folder lets
 * tests check that no stray files remain after a write. Further tests cover column order, fill and
 * title options, limits, time text, a round trip through CTextImporter, and failed writes.
 */
#include "logio/exchange/TextExporter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "logio/exchange/TextImporter.h"
#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/LogioResources.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

// Looks up an IE id by name through the global project; SetUp checks the result against kNoValue
// before any row is built.
int IE(const char* name) { return g_project.GetIEID(name); }

// 2021-03-05 08:16:55 UTC
constexpr double kT0 = 1614932215.0;

// One IE to put into a row: its name and a double that AddRow narrows to the IE's memory type.
struct Value {
    const char* ie;
    double number;  // stored by the IE's memory type
};

class TextExportTest : public ::testing::Test {
protected:
    // Runs the first IE lookup before anything else so the tables and memory types that AddRow
    // consults are ready; only then is the stream created and given protocol GSM.
    void SetUp() override {
        ASSERT_NE(IE("RxLev"), kNoValue);  // loads the tables and the memory types
        m_stream.reset(CStreamManagerCreator::CreateStreamManager()->CreateStream("UE1_GSM", 1));
        m_stream->SetProtocol("GSM");
    }
    // Builds one row at the given epoch time, converting each number by g_memDataType's type for
    // its IE: float keeps 116.3975 as a float, short and any other type truncate, so -70.0 becomes
    // -70. The key is size()+1, computed before operator[] inserts, so the first row gets key 1
    // and the second key 2.
    void AddRow(double time, std::initializer_list<Value> values) {
        auto* row = new CMemDataRow;
        row->SetRecordTime(time);
        for (const Value& v : values) {
            const int ie = IE(v.ie);
            switch (g_memDataType.GetType(ie)) {
                case MEMTABLE_FIELD_FLOAT:
                    row->AddIE(ie, FloatFieldValue(static_cast<float>(v.number)));
                    break;
                case MEMTABLE_FIELD_SHORT:
                    row->AddIE(ie, ShortFieldValue(static_cast<int16_t>(v.number)));
                    break;
                default:
                    row->AddIE(ie, IntFieldValue(static_cast<int32_t>(v.number)));
            }
            // Every IE name used is announced to the stream, once per row in which it appears.
            m_stream->AddIEName(v.ie);
        }
        auto& rows = m_stream->GetRows();
        rows[static_cast<int>(rows.size()) + 1] = row;
    }
    // Only the path is set, inside the test folder; the other fields keep their defaults, which
    // the first test shows to be a tab separator with a title line.
    struct_TextExportSetting Setting(const char* name = "out.txt") {
        struct_TextExportSetting s;
        s.strPath = m_dir.Path(name).c_str();
        return s;
    }
    // Records a failure if WriteTextFile does not return 1, then returns the whole file for exact
    // comparison.
    std::string Write(const std::vector<CString>& names, const struct_TextExportSetting& s) {
        EXPECT_EQ(CTextExporter::WriteTextFile(m_stream.get(), names, s), 1);
        return testsupport::ReadFile(s.strPath.GetString());
    }
    // Files left in the test folder, temporary ones included.
    std::vector<std::string> FolderContents() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
            names.push_back(e.path().filename().string());
        // Sorted so that the comparison does not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in declaration order, so the zone is in force before the folder and the
    // stream exist.
    testsupport::ScopedTimeZone m_tz{"UTC0"};
    testsupport::TempDir m_dir{"textexport"};
    std::unique_ptr<IDataStream> m_stream;
    platform::ui::ScriptedUi m_ui;
};

}  // namespace

// RecordTime, Longitude and Latitude lead and Distance and TimeStamp close, with the chosen names
// between them in the given order.
TEST(TextExportColumns, FixedColumnsAroundTheChosenOnes) {
    using V = std::vector<CString>;
    EXPECT_EQ(CTextExporter::ExportColumns({"RxLev", "GSM_LAC"}),
              (V{"RecordTime", "Longitude", "Latitude", "RxLev", "GSM_LAC", "Distance", "TimeStamp"}));
    EXPECT_EQ(CTextExporter::ExportColumns({}),
              (V{"RecordTime", "Longitude", "Latitude", "Distance", "TimeStamp"}));
    // A chosen position keeps its place and is not repeated.
    EXPECT_EQ(CTextExporter::ExportColumns({"Latitude", "RxLev"}),
              (V{"RecordTime", "Longitude", "Latitude", "RxLev", "Distance", "TimeStamp"}));
}

// Row one fills all six value columns; rows two and three leave cells empty, and each empty cell
// prints as a single blank. A -255 value still prints as -255, and the quarter second of kT0 +
// 0.25 shows as .250.
TEST_F(TextExportTest, LinesTitleTimeGapsAndNoValue) {
    AddRow(kT0 + 0.25, {{"Longitude", 116.3975}, {"Latitude", 39.9087}, {"RxLev", -70},
                        {"GSM_LAC", 4660}, {"Distance", 12.5}, {"TimeStamp", 77}});
    AddRow(kT0 + 1, {{"RxLev", -255}});                       // no value, and gaps
    AddRow(kT0 + 2, {{"GSM_LAC", 4661}, {"RxLev", -71}});
    const std::string text = Write({"RxLev", "GSM_LAC"}, Setting());
    EXPECT_EQ(text,
              "RecordTime\tLongitude\tLatitude\tRxLev\tGSM_LAC\tDistance\tTimeStamp\r\n"
              "2021-03-05 08:16:55.250\t116.3975\t39.9087\t-70\t4660\t12.5\t77\r\n"
              "2021-03-05 08:16:56.000\t \t \t-255\t \t \t \r\n"
              "2021-03-05 08:16:57.000\t \t \t-71\t4661\t \t \r\n");

    // Filled values carry the last one over the gaps; no title line.
    struct_TextExportSetting s = Setting("filled.txt");
    // nFill = 1 carries each column's last value into later empty cells: GSM_LAC 4660 from row one
    // fills row two, and 4661 replaces it in row three.
    s.nFill = 1;
    s.nTitle = 0;
    EXPECT_EQ(Write({"GSM_LAC"}, s),
              "2021-03-05 08:16:55.250\t116.3975\t39.9087\t4660\t12.5\t77\r\n"
              "2021-03-05 08:16:56.000\t116.3975\t39.9087\t4660\t12.5\t77\r\n"
              "2021-03-05 08:16:57.000\t116.3975\t39.9087\t4661\t12.5\t77\r\n");
}

// With nUnit set, each title gets its unit in parentheses, and an IE without a unit gets empty
// ones. TimeStamp, chosen as a column, also stays at the fixed end, so it appears twice.
TEST_F(TextExportTest, TitleUnitsAndSeparators) {
    AddRow(kT0, {{"RxLev", -70}});
    const struct {
        const char* separator;
        int title, unit;
        const char* expected;
    } cases[] = {
        {",", 1, 1,
         "RecordTime(s),Longitude(deg),Latitude(deg),RxLev(dBm),TimeStamp(),Distance(m),"
         "TimeStamp()\r\n2021-03-05 08:16:55.000, , ,-70, , , \r\n"},
        // Units without a title line write no title line.
        {";", 0, 1, "2021-03-05 08:16:55.000; ; ;-70; ; ; \r\n"},
        // A hyphen as custom separator comes with a blank after it.
        {"- ", 1, 0,
         "RecordTime- Longitude- Latitude- RxLev- TimeStamp- Distance- TimeStamp\r\n"
         "2021-03-05 08:16:55.000-  -  - -70-  -  -  \r\n"},
    };
    for (const auto& c : cases) {
        struct_TextExportSetting s = Setting();
        s.strSeparator = c.separator;
        s.nTitle = c.title;
        s.nUnit = c.unit;
        EXPECT_EQ(Write({"RxLev", "TimeStamp"}, s), c.expected) << c.separator;
    }
}

TEST_F(TextExportTest, LimitsBlankOutOfRangeValues) {
    m_stream->SetProtocol("TD-SCDMA");
    for (double v : {10.5, 10.0, 0.0, -0.5, -255.0}) AddRow(kT0, {{"Total_BLER", v}});
    AddRow(kT0, {});  // a gap stays a gap
    struct_TextExportSetting s = Setting();
    s.nTitle = 0;
    s.strSeparator = ",";
    s.limits["Total_BLER"] = {"Total_BLER", 0, 10};
    EXPECT_EQ(Write({"Total_BLER"}, s),
              "2021-03-05 08:16:55.000, , ,-255, , \r\n"
              "2021-03-05 08:16:55.000, , ,10, , \r\n"
              "2021-03-05 08:16:55.000, , ,0, , \r\n"
              "2021-03-05 08:16:55.000, , ,-255, , \r\n"
              "2021-03-05 08:16:55.000, , ,-255, , \r\n"
              "2021-03-05 08:16:55.000, , , , , \r\n");
}

// The time column prints what CDTTime prints, also across a clock change,
// in a zone whose offset has seconds, around rounding to the next second
// and for times CDTTime cannot print.
TEST_F(TextExportTest, TimesAcrossClockChangesAndOddOffsets) {
    // Steps of 7.3 s run through ten minutes on each side of the change. They are followed by
    // points just under and over half a millisecond from a whole second, and two values far
    // outside usual times.
    std::vector<double> times;
    const double change = 1711846800.0;  // 2024-03-31 01:00:00 UTC, summer time starts
    for (double t = change - 600; t < change + 600; t += 7.3) times.push_back(t);
    for (double t : {change - 0.0004, change - 0.0006, change + 59.9996, 1e13, -3e9})
        times.push_back(t);
    for (double t : times) AddRow(t, {});
    struct_TextExportSetting s = Setting();
    s.nTitle = 0;
    // Each zone rewrites the same file, and every line's time column must equal CDTTime's
    // ToString(127) text in that zone.
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "XXX-5:30:17", "UTC0"}) {
        testsupport::ScopedTimeZone tz(zone);
        const std::string text = Write({}, s);
        size_t at = 0;
        for (double t : times) {
            const size_t tab = text.find('\t', at);
            ASSERT_NE(tab, std::string::npos);
            EXPECT_EQ(text.substr(at, tab - at), CDTTime(t).ToString(127).str()) << zone << " " << t;
            // Jumps to the start of the next line; the other columns are not checked here.
            at = text.find("\r\n", tab) + 2;
        }
    }
}

// With no rows, the file holds only the title line of the fixed and chosen columns.
TEST_F(TextExportTest, EmptyStreamWritesTheTitleAlone) {
    struct_TextExportSetting s = Setting();
    EXPECT_EQ(Write({"RxLev"}, s),
              "RecordTime\tLongitude\tLatitude\tRxLev\tDistance\tTimeStamp\r\n");
}

// What the exporter writes, the text import reads back to the same values.
TEST_F(TextExportTest, RoundTripThroughTheTextImport) {
    CLogioResourceGuard guard;
    // Fifty rows half a second apart; RxLev runs from -60 down to -99 and RxQual cycles through 0
    // to 7.
    for (int i = 0; i < 50; ++i)
        AddRow(kT0 + i * 0.5, {{"Longitude", 116.3 + i * 0.001},
                               {"Latitude", 39.9 + i * 0.001},
                               {"RxLev", -60.0 - i % 40},
                               {"GSM_LAC", 4660.0 + i},
                               {"RxQual", 1.0 * (i % 8)}});
    struct_TextExportSetting s = Setting("round.txt");
    s.strSeparator = ",";
    const std::string path = s.strPath.GetString();
    ASSERT_EQ(CTextExporter::WriteTextFile(m_stream.get(), {"RxLev", "GSM_LAC", "RxQual"}, s), 1);

    // The importer mirrors the export: comma separator, a millisecond date format, one head line
    // for the title, and file columns 0 to 5 mapped in export order. Distance and TimeStamp at 6
    // and 7 stay unmapped.
    CTextImporter importer;
    importer.SetFullStreamName("round_UE1");
    importer.SetStreamName("UE1");
    importer.SetSeparator(",");
    importer.SetDateFormat("yyyy-mm-dd hh:nn:ss.ms");
    importer.SetHeadLine(1);
    importer.SetColumnMap({{0, "RecordTime"}, {1, "Longitude"}, {2, "Latitude"}, {3, "RxLev"},
                           {4, "GSM_LAC"}, {5, "RxQual"}});
    importer.SetStreamType(0);
    ILogfile* log = nullptr;
    ASSERT_EQ(importer.Import(path.c_str(), &log), 1);
    ASSERT_NE(log, nullptr);
    IDataStream* back = log->GetStreams().begin()->second;
    auto original = m_stream->OpenCursor();
    auto imported = back->OpenCursor();
    ASSERT_TRUE(original->First());
    ASSERT_TRUE(imported->First());
    int rows = 0;
    // Both cursors step together, and values are compared as text via GetValueText, so floats
    // compare as each stream shows them; the row count must end at exactly 50.
    for (bool last = false; !last; original->Step(1), imported->Step(1), ++rows) {
        last = original->IsEnd();
        EXPECT_EQ(imported->IsEnd(), last);
        EXPECT_DOUBLE_EQ(imported->Current()->GetRecordTime(), original->Current()->GetRecordTime());
        for (const char* name : {"Longitude", "Latitude", "RxLev", "GSM_LAC", "RxQual"})
            EXPECT_EQ(imported->GetValueText(IE(name)), original->GetValueText(IE(name)))
                << name << " in row " << rows;
    }
    EXPECT_EQ(rows, 50);
    // Drops the imported logfile from the shared stream manager so later tests do not find it.
    CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(path.c_str());
}

// A write that fails (here: the file size limit, as a full disk does) is a
// failure; the earlier file of that name stays as it was, and no partial
// file is left beside it.
TEST_F(TextExportTest, FailedWriteLeavesTheEarlierFile) {
    // Twenty thousand rows make a file far larger than the 64 KiB limit set below.
    for (int i = 0; i < 20000; ++i) AddRow(kT0 + i, {{"RxLev", -70}, {"GSM_LAC", 1.0 * i}});
    struct_TextExportSetting s = Setting();
    testsupport::WriteFile(s.strPath.GetString(), "earlier\r\n");

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending the
    // process. The old limit and handler are restored right after the call, before any assertion
    // can return early.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = CTextExporter::WriteTextFile(m_stream.get(), {"RxLev", "GSM_LAC"}, s);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    // Failure returns 0, the old content survives, and out.txt is the only name in the folder.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testsupport::ReadFile(s.strPath.GetString()), "earlier\r\n");
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"out.txt"});
}

// Each target must return 0 and leave no file in the test folder, and the folder used as a target
// stays a folder.
TEST_F(TextExportTest, UnwritableTargetsFail) {
    AddRow(kT0, {{"RxLev", -70}});
    std::filesystem::create_directory(m_dir.Path("folder"));
    const std::string cases[] = {
        m_dir.Path("missing/out.txt"),  // a folder that is not there (removed)
        m_dir.Path("folder"),           // a folder where the file should be
        "/dev/full",                    // a device, not a file beside which to write
    };
    for (const std::string& path : cases) {
        struct_TextExportSetting s;
        s.strPath = path.c_str();
        EXPECT_EQ(CTextExporter::WriteTextFile(m_stream.get(), {"RxLev"}, s), 0) << path;
    }
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Path("folder")));
}
