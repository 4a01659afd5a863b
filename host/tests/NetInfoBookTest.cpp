// Workbook reading and the element tables of the project database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <sqlite3.h>

#include "host/netinfo/SheetBook.h"
#include "host/src/netinfo/NetInfoStore.h"
#include "logio/host/Factory.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

using Rows = std::vector<std::vector<COleVariant>>;

class NetInfoBookTest : public ::testing::Test {
protected:
    // Runs the generator script once for the whole suite, writing every workbook the tests open
    // into one temporary folder; the folder path is single-quoted for the shell, and a non-zero
    // exit fails the suite setup.
    static void SetUpTestSuite() {
        s_books = new testsupport::TempDir("netinfo-books");
        const std::string cmd = "/usr/bin/python3 " NETINFO_TEST_DATA "/make_books.py '" +
                                s_books->path() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }
    // Path of a generated workbook in the suite folder, as the CString the readers take.
    static CString Book(const char* name) { return s_books->Path(name).c_str(); }

    // Every row of a sheet as "row: col=value ..." lines.
    static std::string Dump(netinfo::ISheetBook& book, int sheet) {
        // Each row becomes one line: its row number, then column=value for each cell the reader
        // hands over. Rows the reader does not report never appear, as rows 3 and 4 in the
        // handmade sheet show.
        std::string out;
        CString error;
        const bool ok = book.ReadRows(
            sheet,
            [&](uint32_t row, const std::vector<netinfo::SheetCell>& cells) {
                // A text cell gets a trailing apostrophe, so the text "131" and the number 131
                // give different dumps.
                out += std::to_string(row) + ":";
                for (const auto& c : cells)
                    out += " " + std::to_string(c.column) + "=" + c.value.ToString().str() +
                           (c.value.vt() == VT_BSTR ? "'" : "");
                out += "\n";
                return true;
            },
            error);
        // A failed read is reported, but whatever rows were gathered before it are still returned
        // for comparison.
        EXPECT_TRUE(ok) << error.GetString();
        return out;
    }

    // Shared by every test of this suite and of NetInfoStoreTest, which derives from it.
    static testsupport::TempDir* s_books;
};

testsupport::TempDir* NetInfoBookTest::s_books = nullptr;

TEST_F(NetInfoBookTest, XlsAndXlsxOfTheSameCellsGiveTheSameRows) {
    for (const char* stem : {"fr_cells", "de_lte"}) {
        CString error;
        // Each stem exists in both formats; the two readers must agree on sheet names and on every
        // row of every sheet.
        auto xlsx = netinfo::OpenSheetBook(Book((std::string(stem) + ".xlsx").c_str()), error);
        ASSERT_TRUE(xlsx) << error.GetString();
        auto xls = netinfo::OpenSheetBook(Book((std::string(stem) + ".xls").c_str()), error);
        ASSERT_TRUE(xls) << error.GetString();
        ASSERT_EQ(xlsx->SheetNames(), xls->SheetNames());
        for (int i = 0; i < static_cast<int>(xlsx->SheetNames().size()); ++i)
            EXPECT_EQ(Dump(*xlsx, i), Dump(*xls, i)) << stem << " sheet " << i;
    }
    // The rows are the real ones: the first German cell, its PCI kept as text.
    CString error;
    auto de = netinfo::OpenSheetBook(Book("de_lte.xlsx"), error);
    ASSERT_TRUE(de);
    EXPECT_EQ(de->SheetNames(), (std::vector<CString>{"README", "Germany"}));
    const std::string rows = Dump(*de, 1);
    // Keeps the first two lines: the end of the second line is the first newline found after the
    // first newline. The header row is all text, and PCI 131 stays text while the other numbers do
    // not.
    EXPECT_EQ(rows.substr(0, rows.find('\n', rows.find('\n') + 1)),
              "0: 0=MCC' 1=MNC' 2=CellName' 3=Longitude' 4=Latitude' 5=PCI' 6=EARFCN' "
              "7=ECellID' 8=Azimuth'\n"
              "1: 0=262 1=2 2=VF-40374' 3=6.4510831 4=51.286014 5=131' 6=6300 7=10335745 8=70");
}

// The reader's child may no longer load an iconv converter from disk; the
// ones FreeXL takes for the workbook's code page are loaded before it starts.
TEST_F(NetInfoBookTest, XlsInOtherCodePagesIsReadAsWell) {
    // The CODEPAGE record is found by its bytes: type 0x42, length 2, then the code page as two
    // little-endian bytes.
    const std::string original = testsupport::ReadFile(Book("de_lte.xls").str());
    const std::string utf16("\x42\x00\x02\x00\xB0\x04", 6);  // CODEPAGE record: 1200
    const size_t at = original.find(utf16);
    ASSERT_NE(at, std::string::npos);
    CString error;
    auto reference = netinfo::OpenSheetBook(Book("de_lte.xls"), error);
    ASSERT_TRUE(reference) << error.GetString();
    for (const unsigned codePage : {1251u, 1252u, 932u, 936u}) {
        SCOPED_TRACE(codePage);
        std::string patched = original;
        // Code page 1251 is 0x04E3, so the two value bytes become E3 then 04.
        patched[at + 4] = static_cast<char>(codePage & 0xFF);
        patched[at + 5] = static_cast<char>(codePage >> 8);
        const std::string name = "de_lte_" + std::to_string(codePage) + ".xls";
        ASSERT_TRUE(testsupport::WriteFile(s_books->Path(name), patched));
        auto book = netinfo::OpenSheetBook(Book(name.c_str()), error);
        ASSERT_TRUE(book) << error.GetString();
        EXPECT_EQ(book->SheetNames(), reference->SheetNames());
        // Every patched copy must read exactly as the unpatched reference; only sheet 1, the
        // German cells, is compared.
        EXPECT_EQ(Dump(*book, 1), Dump(*reference, 1));
    }
}

TEST_F(NetInfoBookTest, EveryKindOfCellValueIsRead) {
    CString error;
    auto book = netinfo::OpenSheetBook(Book("handmade.xlsx"), error);
    ASSERT_TRUE(book) << error.GetString();
    // Empty cells are left out (row 2 has no column 1), spaces around a text are kept, and escaped
    // characters such as & and < come back as themselves.
    EXPECT_EQ(Dump(*book, 0),
              "0: 0=CI' 1=CellName' 2=Flag' 3=Note'\n"
              "1: 0=1500 1= 北京 A ' 2=TRUE\n"
              "2: 0=-7 2=FALSE 3=inline'\n"
              "5: 1=x&y' 2=a<b中中'\n");
}

TEST_F(NetInfoBookTest, DamagedWorkbooksAreRefusedWithTheirReason) {
    netinfo::SheetLimits small;
    // A 1 MiB sheet limit, so the small bomb is refused and its message names 1048576.
    small.maxSheetBytes = 1 << 20;
    const struct {
        const char* file;
        const char* reason;  // part of the error
        bool atOpen;         // refused when opening, else when reading sheet 0
    } cases[] = {
        {"notbook.xlsx", "not a workbook", true},
        {"truncated.xlsx", "no readable zip", true},
        {"crc.xlsx", "", false},
        {"deep.xlsx", "deeper than 64", false},
        {"doctype.xlsx", "document type", false},
        {"badref.xlsx", "missing shared text", false},
        {"backwards.xlsx", "out of order", false},
        {"mismatch.xlsx", "closes an element it did not open", false},
        {"entity.xlsx", "unknown or invalid reference", false},
        {"unquoted.xlsx", "unquoted attribute", false},
        {"utf8.xlsx", "not UTF-8", false},
        {"bomb_small.xlsx", "inflates past 1048576 bytes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CString error;
        auto book = netinfo::OpenSheetBook(Book(c.file), error, small);
        if (c.atOpen) {
            EXPECT_FALSE(book);
        } else {
            ASSERT_TRUE(book) << error.GetString();
            // The damage in crc.xlsx is reached through sheet 1, not sheet 0.
            const int sheet = c.file == std::string("crc.xlsx") ? 1 : 0;
            EXPECT_FALSE(book->ReadRows(sheet, [](uint32_t, const auto&) { return true; }, error));
        }
        // For crc.xlsx the reason is empty, and find of an empty string returns 0, so any error
        // text passes that case.
        EXPECT_NE(error.str().find(c.reason), std::string::npos) << error.GetString();
    }
    CString error;
    // Neither a folder nor a missing file opens; the error text is not checked here.
    EXPECT_FALSE(netinfo::OpenSheetBook(s_books->path().c_str(), error));  // a folder
    EXPECT_FALSE(netinfo::OpenSheetBook(Book("missing.xlsx"), error));
}

class NetInfoStoreTest : public NetInfoBookTest {
protected:
    // Each test gets a new project in its own temporary folder, closed again in TearDown; m_dir
    // and m_env are members, so both exist before SetUp runs.
    void SetUp() override {
        CString error;
        ASSERT_TRUE(g_project.Create(m_dir.Path("proj").c_str(), &error)) << error.GetString();
    }
    void TearDown() override { g_project.Close(); }
    testsupport::TempDir m_dir{"netinfo-store"};
    // Points configuration lookups at the test configuration folder for the life of each test.
    testsupport::ScopedEnv m_env{"LOGIO_CONFIG_DIR", NETINFO_CONFIG_DIR};
};

TEST_F(NetInfoStoreTest, MapperReadsMappedColumnsAndStoresThemAllOrNothing) {
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    ASSERT_EQ(mapper->OpenWorkbook(Book("fr_cells.xlsx")), 1);
    std::vector<CString> sheets, headers;
    std::map<CString, CString> attributes;
    ASSERT_EQ(mapper->GetSheetNames(sheets), 1);
    EXPECT_EQ(sheets, (std::vector<CString>{"UMTS-all", "UMTS", "GSM"}));
    ASSERT_EQ(mapper->GetSheetHeaders("GSM", headers, attributes), 1);
    EXPECT_EQ(headers.size(), 11u);
    // Column types from the values; columns without values have none.
    EXPECT_EQ(attributes["CI"], "INTEGER");
    EXPECT_EQ(attributes["Longitude"], "REAL");
    EXPECT_EQ(attributes["CellName"], "TEXT");
    EXPECT_EQ(attributes["BSIC"], "");
    EXPECT_EQ(mapper->GetSheetHeaders("Nothing", headers, attributes), 0);

    Rows rows;
    // LAC is listed twice, and both positions of each row are filled from the same column.
    const std::vector<CString> columns{"LAC", "CI", "Longitude", "Latitude", "BSIC", "LAC"};
    ASSERT_EQ(mapper->ReadSheetRows("GSM", 2, columns, rows), 1);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0][0].ToString(), "80");
    EXPECT_EQ(rows[0][1].ToString(), "17939");
    EXPECT_EQ(rows[0][4].vt(), VT_NULL);
    EXPECT_EQ(rows[0][5].ToString(), "80");  // a column listed twice
    Rows none;
    // One unknown column fails the whole read, and the last error text names it.
    EXPECT_EQ(mapper->ReadSheetRows("GSM", 2, {"CI", "Nope"}, none), 0);
    EXPECT_NE(mapper->GetLastErrorText().str().find("no column Nope"), std::string::npos);
    mapper->CloseWorkbook();
    // Once the workbook is closed, sheet names are no longer available.
    EXPECT_EQ(mapper->GetSheetNames(sheets), 0);

    const std::vector<CString> params{"LAC", "CI", "Longitude", "Latitude", "BSIC", "Range"};
    const std::vector<CString> types{"INTEGER", "INTEGER", "REAL", "REAL", "INTEGER", ""};
    ASSERT_FALSE(mapper->HasTable("tbl_Cell_GSM"));
    auto cacheSize = [] {
        sqlite3_stmt* st = nullptr;
        long long n = 0;
        if (sqlite3_prepare_v2(g_project.GetDatabase(), "PRAGMA cache_size", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    const long long cacheBefore = cacheSize();
    ASSERT_EQ(mapper->ImportNetInfoRows(3, 2, params, types, rows), 1);
    // The import's larger page cache is given back.
    EXPECT_EQ(cacheSize(), cacheBefore);
    ASSERT_TRUE(mapper->HasTable("tbl_Cell_GSM"));
    double lon = 0, lat = 0;
    ASSERT_TRUE(mapper->GetSitePosition(2, 17939, lon, lat));  // 2: GSM
    EXPECT_DOUBLE_EQ(lon, -1.229193);
    EXPECT_DOUBLE_EQ(lat, 49.292793);
    // The same number as a TD-SCDMA or LTE key is another cell, not this one.
    EXPECT_FALSE(mapper->GetSitePosition(1, 17939, lon, lat));
    EXPECT_FALSE(mapper->GetSitePosition(7, 17939, lon, lat));

    // A row of the wrong width: nothing changes, the earlier cells stay.
    Rows bad = rows;
    // Dropping the last value of the last row makes that row one column short; the import refuses
    // it as a whole, and the cells stored before are still found.
    bad.back().pop_back();
    EXPECT_EQ(mapper->ImportNetInfoRows(3, 2, params, types, bad), 0);
    EXPECT_TRUE(mapper->GetSitePosition(2, 17939, lon, lat));
    // A kind that has no table under the protocol.
    EXPECT_EQ(mapper->ImportNetInfoRows(4, 2, params, types, rows), 0);
    // A new import replaces the cells.
    ASSERT_EQ(mapper->ImportNetInfoRows(3, 2, params, types, Rows(rows.begin() + 1, rows.end())),
              1);
    // The re-import leaves out the first row, so its cell is gone afterwards, and the failed
    // lookup sets the longitude to kNoValueD.
    EXPECT_FALSE(mapper->GetSitePosition(2, 17939, lon, lat));
    EXPECT_EQ(lon, kNoValueD);
}

TEST_F(NetInfoStoreTest, OfferedParametersComeFromTheConfigurationFile) {
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    std::vector<CString> names, types;
    ASSERT_EQ(mapper->GetNetInfoParams(6, 1, names, types), 1);
    EXPECT_EQ(names, (std::vector<CString>{"CustomCPIGroupID", "CellParameterID"}));
    EXPECT_EQ(types, (std::vector<CString>{"INTEGER", "INTEGER"}));
    ASSERT_EQ(mapper->GetNetInfoParams(3, 7, names, types), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), CString("ECellID")), names.end());
    EXPECT_EQ(mapper->GetNetInfoParams(4, 7, names, types), 0);  // no LTE neighbours

    // A configuration whose second line has no type; the scoped override sends lookups to this
    // folder only until broken goes out of scope, and the error names the bad line.
    testsupport::WriteFile(m_dir.Path("NetInfoParams.txt"), "cell LTE MCC INTEGER\ncell LTE MNC\n");
    testsupport::ScopedEnv broken("LOGIO_CONFIG_DIR", m_dir.path() + "/");
    EXPECT_EQ(mapper->GetNetInfoParams(3, 7, names, types), 0);
    EXPECT_NE(mapper->GetLastErrorText().str().find("line 2"), std::string::npos);
}

}  // namespace
