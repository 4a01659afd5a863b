// The spreadsheet exporter, checked on the written .xlsx files through an
// independent reader (openpyxl).
#include "logio/exchange/ExcelExporter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "host/xlsx/XlsxApplication.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Subject.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/TempFiles.h"

namespace {

// The general failure message, expected whenever the export itself fails rather than the
// spreadsheet application.
const char* kFailure = "导出数据失败，请减少导出数据量再重试，若问题仍然存在，建议重启软件！";

// One worksheet as the checking script prints it. Cell values keep the script's type tag before
// the colon, "n" for numbers and "s" for text.
struct Sheet {
    std::string name, freeze;
    long rows = 0, cols = 0;
    std::map<std::string, double> widths;
    std::map<std::string, std::string> cells;  // ref -> "n:1", "s:text"
    std::map<std::string, std::string> valign;
};

// Runs the checking script on the file and parses its tab-separated output. A "sheet" line starts
// a new Sheet, and "width" and "cell" lines add to the last one. Lines with too few fields, or
// lines before the first sheet, are skipped. If the pipe cannot be opened the book is empty, which
// the tests' size assertions then catch.
std::vector<Sheet> ReadBook(const std::string& path) {
    std::string cmd = "/usr/bin/python3 " XLSX_CHECK_SCRIPT " '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::vector<Sheet> book;
    if (!pipe) return book;
    std::string out;
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string x;
        while (std::getline(fields, x, '\t')) f.push_back(x);
        if (f.size() < 2) continue;
        if (f[0] == "sheet" && f.size() >= 5) {
            // The sheet line carries the name, the frozen cell, the row count and the column
            // count, in that order.
            book.push_back({f[1], f[2], std::stol(f[3]), std::stol(f[4]), {}, {}, {}});
        } else if (f[0] == "width" && f.size() >= 3 && !book.empty()) {
            book.back().widths[f[1]] = std::stod(f[2]);
        } else if (f[0] == "cell" && f.size() >= 4 && !book.empty()) {
            book.back().cells[f[1]] = f[2] + ":" + f[3];
            // The alignment field is optional, so a four-field cell line records an empty
            // alignment.
            book.back().valign[f[1]] = f.size() > 4 ? f[4] : "";
        }
    }
    return book;
}

// The column count comes from the first row, and an empty list gives a 0 × 0 array. Every cell is
// stored as text, so it is up to the exporter which texts become numbers.
COleSafeArray Table(std::vector<std::vector<std::string>> rows) {
    COleSafeArray t(static_cast<long>(rows.size()), static_cast<long>(rows.empty() ? 0 : rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            t.PutElement(static_cast<long>(r), static_cast<long>(c), COleVariant(rows[r][c].c_str()));
    return t;
}

// A table of a title row and records "r<i>" / i.
COleSafeArray LongTable(long records) {
    // Row 0 holds the titles, and record r sits in row r as "r<r>" and the integer r, so a cell's
    // content shows which record ended up where.
    COleSafeArray t(records + 1, 2);
    t.PutElement(0, 0, COleVariant("Name"));
    t.PutElement(0, 1, COleVariant("N"));
    for (long r = 1; r <= records; ++r) {
        t.PutElement(r, 0, COleVariant(CString(("r" + std::to_string(r)).c_str())));
        t.PutElement(r, 1, COleVariant(static_cast<int>(r)));
    }
    return t;
}

// Rows of texts under column names, as the host's in-memory data hands them.
class FakeMemoryData : public IMemoryData {
public:
    explicit FakeMemoryData(std::vector<std::map<std::string, std::string>> rows) : m_rows(std::move(rows)) {}
    int GetDataKind() const override { return SUBJECT_STREAM; }
    int GetRowCount() override { return static_cast<int>(m_rows.size()); }
    // Lock and Unlock only count, so a test can check that an export leaves the count at 0.
    void Lock() override { ++locks; }
    void Unlock() override { --locks; }
    // An empty set cannot be entered; otherwise the cursor returns to the first row.
    bool MoveFirst() override { return !m_rows.empty() && (m_at = 0, true); }
    bool MoveNext() override { return ++m_at < m_rows.size(); }
    CString GetValueText(const CString& column) override {
        auto& row = m_rows[m_at];
        auto f = row.find(column.str());
        // A column the row lacks reads as "-255", the text the exporter writes as an empty cell.
        return f == row.end() ? CString("-255") : CString(f->second.c_str());
    }
    int locks = 0;

private:
    std::vector<std::map<std::string, std::string>> m_rows;
    size_t m_at = 0;
};

class ExcelExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The TZ member is set before SetUp runs, so tzset here makes record times render in that
        // zone.
        tzset();
        // Every test starts with the application available, and TearDown restores it, so a failure
        // case cannot leak its state into later tests.
        hostxlsx::SetApplicationState(hostxlsx::ApplicationState::Available);
    }
    void TearDown() override { hostxlsx::SetApplicationState(hostxlsx::ApplicationState::Available); }
    std::string Out(const char* name) { return dir.path() + "/" + name; }
    testsupport::TempDir dir;
    CExcelExporter exporter;
    testsupport::ScopedEnv tz{"TZ", "Asia/Shanghai"};
};

// Each part holds at most 65535 rows, and every part after the first repeats the title row. For
// example, 65536 rows are the title and 65535 records, so the second part is the title plus the
// last record, 2 rows. Column letters count from 0 in base 26 without a zero digit, so 26 is AA
// and 702 is AAA.
TEST(ExcelExporterParts, SplitSizesAndColumnLetters) {
    struct Case {
        long rows;
        std::vector<long> parts;
    } cases[] = {{1, {1}},
                 {2, {2}},
                 {65535, {65535}},
                 {65536, {65535, 2}},
                 {131069, {65535, 65535}},
                 {131070, {65535, 65535, 2}}};
    for (const auto& c : cases) EXPECT_EQ(CExcelExporter::CaculateArray(c.rows), c.parts) << c.rows;
    std::map<long, std::string> letters{{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [col, text] : letters) EXPECT_EQ(CExcelExporter::ColumnLetters(col).str(), text);
}

TEST_F(ExcelExporterTest, FacadeMakesTheSpreadsheetExporter) {
    CIOManager io;
    EXPECT_NE(dynamic_cast<CExcelExporter*>(io.GetExporterByType(EXPORTER_EXCEL)), nullptr);
}

// Four tables give four worksheets in the given order, plus one trailing empty worksheet, each
// frozen at B2. Number-like texts become numbers, while "007" stays text.
TEST_F(ExcelExporterTest, TablesLandInOrderWithNamesFrozenPanesAndFittedColumns) {
    std::vector<COleSafeArray> tables{Table({{"Cell", "RSCP"}, {"小区一号", "-80.5"}, {"B", "-255"}}),
                                      Table({{"One"}, {"only column"}}),
                                      Table({{"X", "Y"}, {"1", "2"}}),
                                      Table({{"Z"}, {"007"}})};
    std::vector<CString> names{"Cells", "Single", "Third", "Fourth"};
    ASSERT_EQ(exporter.Export(Out("t.xlsx").c_str(), tables, names), 1);
    auto book = ReadBook(Out("t.xlsx"));
    ASSERT_EQ(book.size(), 5u);
    EXPECT_EQ(book[0].name, "Cells");
    EXPECT_EQ(book[1].name, "Single");  // a one-column table is written
    EXPECT_EQ(book[2].name, "Third");
    EXPECT_EQ(book[3].name, "Fourth");
    EXPECT_EQ(book[4].cells.size(), 0u);  // the spare worksheet after them
    for (const auto& s : book) EXPECT_EQ(s.freeze, "B2") << s.name;
    EXPECT_EQ(book[0].cells["A2"], "s:小区一号");
    EXPECT_EQ(book[0].cells["B2"], "n:-80.5");
    EXPECT_EQ(book[0].cells["B3"], "n:-255");  // a table keeps its values as given
    EXPECT_EQ(book[0].valign["A1"], "center");
    EXPECT_EQ(book[1].cells["A2"], "s:only column");
    EXPECT_EQ(book[3].cells["A2"], "s:007");  // leading zeros stay
    // Widths from the longest text (a wide character counts two) and one
    // character of margin; the file adds the font's padding of 0.71.
    EXPECT_NEAR(book[0].widths["A"], 8 + 1 + 0.71, 0.01);
    EXPECT_NEAR(book[0].widths["B"], 5 + 1 + 0.71, 0.01);
    EXPECT_NEAR(book[1].widths["A"], 11 + 1 + 0.71, 0.01);
}

// A table of 65535 rows still fits one worksheet and keeps its name. 65536 rows split into Long_1
// and Long_2, the second holding the title and the last record, and the tables after it move down
// one sheet.
TEST_F(ExcelExporterTest, LongTablesSplitAt65535RowsAndLaterTablesKeepTheirPlace) {
    std::vector<COleSafeArray> tables{LongTable(65534), Table({{"A", "B"}, {"x", "y"}}), LongTable(65535),
                                      Table({{"Last"}, {"z"}})};
    std::vector<CString> names{"Full", "Small", "Long", "After"};
    ASSERT_EQ(exporter.Export(Out("s.xlsx").c_str(), tables, names), 1);
    auto book = ReadBook(Out("s.xlsx"));
    ASSERT_EQ(book.size(), 6u);
    EXPECT_EQ(book[0].name, "Full");
    EXPECT_EQ(book[0].rows, 65535);
    EXPECT_EQ(book[0].cells["A65535"], "s:r65534");
    EXPECT_EQ(book[1].name, "Small");
    EXPECT_EQ(book[2].name, "Long_1");
    EXPECT_EQ(book[2].rows, 65535);
    EXPECT_EQ(book[3].name, "Long_2");
    EXPECT_EQ(book[3].rows, 2);
    EXPECT_EQ(book[3].cells["A1"], "s:Name");
    EXPECT_EQ(book[3].cells["A2"], "s:r65535");
    EXPECT_EQ(book[3].cells["B2"], "n:65535");
    EXPECT_EQ(book[4].name, "After");
    EXPECT_EQ(book[4].cells["A2"], "s:z");
    EXPECT_EQ(book[5].cells.size(), 0u);
}

// 26 columns end at Z and 27 at AA. The last column holds cols - 1, and no cell lies beyond it.
TEST_F(ExcelExporterTest, LastColumnIsZOrAA) {
    for (int cols : {26, 27}) {
        COleSafeArray t(2, cols);
        for (int c = 0; c < cols; ++c) {
            t.PutElement(0, c, COleVariant(CString(("c" + std::to_string(c)).c_str())));
            t.PutElement(1, c, COleVariant(c));
        }
        std::vector<COleSafeArray> tables{t};
        std::vector<CString> names{"Wide"};
        std::string out = Out(("w" + std::to_string(cols) + ".xlsx").c_str());
        ASSERT_EQ(exporter.Export(out.c_str(), tables, names), 1);
        auto book = ReadBook(out);
        ASSERT_FALSE(book.empty());
        EXPECT_EQ(book[0].cols, cols);
        const char* last = cols == 26 ? "Z2" : "AA2";
        EXPECT_EQ(book[0].cells[last], "n:" + std::to_string(cols - 1));
        EXPECT_EQ(book[0].cells.count(cols == 26 ? "AA2" : "AB2"), 0u);
    }
}

// Record times are turned from seconds into local time text, with the fraction dropped. An exact
// "-255" becomes an empty cell even in the time column, but "-255.000" is written as the number
// -255. SQL NULLs are empty too.
TEST_F(ExcelExporterTest, SubjectsGoOneWorksheetEachWithNoValueEmptyAndLocalRecordTime) {
    // 2024-03-05 08:30:15 in Shanghai.
    FakeMemoryData stream({{{"RecordTime", "1709598615.25"}, {"RSCP", "-255"}, {"Cell", "a"}},
                           {{"RecordTime", "-255"}, {"RSCP", "-71"}},
                           {{"RecordTime", "-255.000"}, {"RSCP", "-72"}}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE cells(Name TEXT, Lac INT); INSERT INTO cells VALUES('c1', 12), (NULL, 13);",
                 nullptr, nullptr, nullptr);
    std::unique_ptr<IRecordsetData> table(CreateTableSubject(db, "cells"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CreateTableSubject(db, "nothing"), nullptr);
    std::vector<ISubject*> subjects{&stream, table.get()};
    std::vector<CString> names{"UE1", "Cells"};
    std::vector<std::vector<CString>> columns{{"RecordTime", "RSCP", "Cell"}, {"Name", "Lac"}};
    ASSERT_EQ(exporter.Export(Out("m.xlsx").c_str(), subjects, names, columns), 1);
    // Every Lock on the stream was matched by an Unlock.
    EXPECT_EQ(stream.locks, 0);
    auto book = ReadBook(Out("m.xlsx"));
    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[0].name, "UE1");
    EXPECT_EQ(book[0].cells["A2"], "s:2024-03-05 08:30:15");
    EXPECT_EQ(book[0].cells.count("B2"), 0u);  // "-255" is an empty cell
    EXPECT_EQ(book[0].cells["C2"], "s:a");
    EXPECT_EQ(book[0].cells.count("A3"), 0u);
    EXPECT_EQ(book[0].cells["A4"], "n:-255");  // written unchanged
    EXPECT_EQ(book[0].freeze, "B2");
    EXPECT_EQ(book[1].name, "Cells");
    EXPECT_EQ(book[1].cells["A2"], "s:c1");
    EXPECT_EQ(book[1].cells.count("A3"), 0u);
    EXPECT_EQ(book[1].cells["B3"], "n:13");
    // The subject was made from db, so it is destroyed before db is closed.
    table.reset();
    sqlite3_close(db);

    // On its own the one-subject export names its worksheet itself.
    std::vector<CString> cols{"RSCP"};
    // The one-subject overload takes no sheet names and uses its own default name; it too adds the
    // spare worksheet.
    ASSERT_EQ(exporter.Export(Out("one.xlsx").c_str(), &stream, cols), 1);
    book = ReadBook(Out("one.xlsx"));
    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[0].name, "导出数据");
    EXPECT_EQ(book[0].cells["A3"], "n:-71");
}

// Each application state gives its own message and icon for both overloads, and neither overload
// leaves a file. ScriptedUi is told each message before the call that must show it.
TEST_F(ExcelExporterTest, FailuresTellTheUserAndLeaveNoFile) {
    std::vector<COleSafeArray> tables{Table({{"A", "B"}, {"1", "2"}})};
    std::vector<CString> names{"T"};
    struct Case {
        hostxlsx::ApplicationState state;
        const char* message;
        UINT icon;
    } cases[] = {
        {hostxlsx::ApplicationState::NotRegistered, "不能打开Excel,请检查是否安装！", MB_OK},
        {hostxlsx::ApplicationState::CannotStart, "不能打开Excel,请检查是否安装正确！", MB_OK},
        {hostxlsx::ApplicationState::Broken, "获取Excel应用程序指针失败，请确认Excel已正确安装！", MB_ICONSTOP},
    };
    for (const auto& c : cases) {
        hostxlsx::SetApplicationState(c.state);
        platform::ui::ScriptedUi ui;
        ui.ExpectMessage(c.message).Icon(c.icon);
        EXPECT_EQ(exporter.Export(Out("x.xlsx").c_str(), tables, names), 0);
        FakeMemoryData stream(std::vector<std::map<std::string, std::string>>{{{"A", "1"}}});
        std::vector<ISubject*> subjects{&stream};
        std::vector<std::vector<CString>> columns{{"A"}};
        ui.ExpectMessage(c.message).Icon(c.icon);
        EXPECT_EQ(exporter.Export(Out("x.xlsx").c_str(), subjects, names, columns), 0);
        EXPECT_FALSE(std::filesystem::exists(Out("x.xlsx")));
    }
    hostxlsx::SetApplicationState(hostxlsx::ApplicationState::Available);

    // A missing folder, a bad worksheet name over an existing file, and names missing.
    {
        platform::ui::ScriptedUi ui;
        ui.ExpectMessage(kFailure);
        // The folder does not exist, so saving fails and the general message appears.
        EXPECT_EQ(exporter.Export(Out("no/such/dir.xlsx").c_str(), tables, names), 0);
    }
    {
        // An existing file with known content must come through a failed export untouched.
        std::ofstream(Out("keep.xlsx")) << "old";
        std::vector<CString> bad{"a/b"};
        platform::ui::ScriptedUi ui;
        ui.ExpectMessage(kFailure);
        EXPECT_EQ(exporter.Export(Out("keep.xlsx").c_str(), tables, bad), 0);
        std::ifstream in(Out("keep.xlsx"));
        std::string text;
        in >> text;
        EXPECT_EQ(text, "old");
    }
    {
        std::vector<CString> none;
        platform::ui::ScriptedUi ui;
        ui.ExpectMessage(kFailure);
        EXPECT_EQ(exporter.Export(Out("n.xlsx").c_str(), tables, none), 0);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // keep.xlsx only
}

// GetExcelApplication attaches to the already running instance and sets started to 0. A failed
// export does not close that instance, and a successful one leaves it visible.
TEST_F(ExcelExporterTest, ARunningApplicationIsUsedAndKept) {
    _Application running;
    ASSERT_TRUE(running.CreateDispatch("Excel.Application"));
    _Application app;
    int started = -1;
    ASSERT_EQ(exporter.GetExcelApplication(app, started), 1);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(app.IsSameInstance(running));
    app.ReleaseDispatch();

    std::vector<COleSafeArray> tables{Table({{"A", "B"}, {"1", "2"}})};
    std::vector<CString> bad{"bad*name"};
    platform::ui::ScriptedUi ui;
    ui.ExpectMessage(kFailure);
    EXPECT_EQ(exporter.Export(Out("r.xlsx").c_str(), tables, bad), 0);
    EXPECT_TRUE(running.IsAttached());
    std::vector<CString> names{"T"};
    EXPECT_EQ(exporter.Export(Out("r.xlsx").c_str(), tables, names), 1);
    EXPECT_TRUE(running.GetVisible());
}

}  // namespace
