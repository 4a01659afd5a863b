// The network-element import: its checks, the wizard and the custom name
// dialog, and whole imports of workbooks built from real cell lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sqlite3.h>

#include "logio/convert/ConverterUnit.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/exchange/ParamDialog.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Factory.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/Project.h"
#include "logio/netinfo/CustomNetInfoDlg.h"
#include "logio/netinfo/NetInfoImportWizPage1.h"
#include "logio/netinfo/NetInfoImportWizPage2.h"
#include "logio/netinfo/NetInfoImporter.h"
#include "logio/res/ExchangeResources.h"
#include "logio/res/NetInfoResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/TempFiles.h"

using platform::ui::DialogScript;
using Rows = std::vector<std::vector<COleVariant>>;

namespace {

// The sheet title the script waits for when ImportNetInfo opens the wizard.
constexpr const char* kWizard = "网元数据导入向导";
// Shown when a chosen file can't be read as a workbook, including the text file and the damaged
// books.
constexpr const char* kFormatError = "导入文件的格式错误，请检查后重新导入！";
// A null variant stands for an empty cell. A row of nothing but nulls counts as a blank line and
// is skipped.
const COleVariant N = COleVariant::Null();

COleVariant V(double d) { return COleVariant(d); }
COleVariant T(const char* s) { return COleVariant(s); }

// IsValidCellData returns 1 for valid rows, 0 for a duplicate cell and −3 for an identity that is
// not an integer, with BadRow and BadName giving the place. Duplicates go by CI alone under
// protocol 1, and by LAC with CI under protocol 2, whatever the other columns hold. Text such as
// "8" that reads as an integer passes, while 7.5 or an empty CI fails.
TEST(NetInfoChecks, CellDuplicatesAndIdentitiesThatAreNoNumbers) {
    const std::vector<CString> td{"CI", "CellName"}, gsm{"LAC", "CI"};
    const struct {
        const char* what;
        int protocol;
        std::vector<CString> params;
        Rows rows;
        int expected;
        int badRow;
        const char* badName;
    } cases[] = {
        {"TD same CI, other values differ", 1, td, {{V(7), T("a")}, {V(7), T("b")}}, 0, 0, ""},
        {"TD distinct, CI typed as text", 1, td, {{V(7), T("a")}, {T("8"), T("b")}}, 1, 0, ""},
        {"TD blank line between cells", 1, td, {{V(7), T("a")}, {N, N}, {V(8), N}}, 1, 0, ""},
        {"TD word in CI", 1, td, {{V(7), T("a")}, {N, N}, {T("abc"), T("b")}}, -3, 4, "CI"},
        {"TD CI with a fraction", 1, td, {{V(7.5), T("a")}}, -3, 2, "CI"},
        {"TD empty CI", 1, td, {{N, T("a")}}, -3, 2, "CI"},
        {"GSM same CI under two LACs", 2, gsm, {{V(1), V(7)}, {V(2), V(7)}}, 1, 0, ""},
        {"GSM same CI under one LAC", 2, gsm, {{V(1), V(7)}, {V(1), V(7)}}, 0, 0, ""},
        {"GSM word in LAC", 2, gsm, {{T("x"), V(7)}}, -3, 2, "LAC"},
        {"LTE is not checked", 7, {"CI"}, {{V(7)}, {V(7)}, {T("x")}}, 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CNetInfoImporter importer;
        importer.SetData(c.protocol, c.params, c.rows);
        EXPECT_EQ(importer.IsValidCellData(), c.expected);
        if (c.expected == -3) {
            // The first data row is row 2, and blank lines are counted: the third data row, after
            // one blank, is row 4.
            EXPECT_EQ(importer.BadRow(), c.badRow);
            EXPECT_EQ(importer.BadName(), c.badName);
        }
    }
}

// IsValidCustomCPIGroupData gives 1 when every code is 0 to 127 and every group is above 0, and 0
// for a value out of range. It gives −1 for a code in two rows, even of one group, −2 for an empty
// value and −3 for text. Rows are checked in order and the first failure decides, so an empty
// group hides the later code 300.
TEST(NetInfoChecks, ScramblingCodeGroups) {
    const struct {
        const char* what;
        Rows rows;  // group, code
        int expected;
    } cases[] = {
        {"code 127 and group 1 pass", {{V(1), V(127)}, {V(2), V(0)}}, 1},
        {"code 128", {{V(1), V(128)}}, 0},
        {"code below 0", {{V(1), V(-1)}}, 0},
        {"group 0", {{V(0), V(5)}}, 0},
        {"one code in two rows of the same group", {{V(1), V(5)}, {V(1), V(5)}}, -1},
        {"empty group stops before a later bad row", {{N, V(5)}, {V(0), V(300)}}, -2},
        {"empty code", {{V(1), N}}, -2},
        {"a row of two empties is a blank line", {{V(1), V(5)}, {N, N}, {V(1), V(6)}}, 1},
        {"a word as code", {{V(1), T("five")}}, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CNetInfoImporter importer;
        importer.SetData(1, {"CustomCPIGroupID", "CellParameterID"}, c.rows);
        EXPECT_EQ(importer.IsValidCustomCPIGroupData(true), c.expected);
    }
    // The flag alone places the code when the names are not those.
    CNetInfoImporter importer;
    importer.SetData(1, {"A", "B"}, {{V(200), V(1)}});
    // Without the flag, 200 in column A is read as the code and fails the 0–127 range. With it,
    // column B's 1 is the code and 200 a valid group.
    EXPECT_EQ(importer.IsValidCustomCPIGroupData(false), 0);
    EXPECT_EQ(importer.IsValidCustomCPIGroupData(true), 1);
}

// BrokenRule returns an empty string for an acceptable name, otherwise the message of the first
// rule broken. Length is counted in GBK bytes against a limit of 10 and is checked before spaces
// and other characters.
TEST(NetInfoChecks, CustomNameRulesCountGbkBytes) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"覆盖半径五", ""},  // five Chinese characters: 10 bytes
        {"覆盖半径五六", "名称字符数不能超过10，请缩减名称！"},
        {"Range_2", ""},
        {"ab cd", "名称中不能含有空格，请修改名称！"},
        {"a.b", "名称中不能含有'.'，请修改名称！"},
        {"a[1]", "名称中不能含有'[]'，请修改名称！"},
        {"a-b", "名称中含有特殊字符，请修改名称！"},
        {"a'b", "名称中含有特殊字符，请修改名称！"},
        {"a\\b", "名称中含有特殊字符，请修改名称！"},
        {"a b c d e f", "名称字符数不能超过10，请缩减名称！"},  // length first
    };
    for (const auto& c : cases) EXPECT_EQ(CCustomNetInfoDlg::BrokenRule(c.name), c.message) << c.name;
}

// MissingParameter takes a data kind, a protocol and the mapped names, and returns the message for
// the first required name absent, or an empty string. The same cell list passes under protocol 7
// with MCC, MNC, Longitude and Latitude, but needs BSIC under protocol 2 and UARFCN under protocol
// 1. The neighbour list needs NborCellLAC under protocol 1, and under protocol 2 also the serving
// cell's LAC.
TEST(NetInfoChecks, RequiredParametersPerKind) {
    using P = std::vector<CString>;
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(3, 7, {"MCC", "MNC", "Longitude", "Latitude"}),
              "");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(3, 7, {"MCC", "MNC", "Longitude"}),
              "请选择纬度映射参数!");
    const P gsmCell{"MCC", "MNC", "Longitude", "Latitude", "CI", "CellName", "SiteName", "LAC", "BCCH"};
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(3, 2, gsmCell), "请选择BSIC映射参数！");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(3, 1, gsmCell), "请选择UARFCN映射参数！");
    const P nbr{"ServCellMCC", "ServCellMNC", "ServCellCI", "NborCellMCC", "NborCellMNC", "NborCellCI"};
    P withLac = nbr;
    withLac.push_back("NborCellLAC");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(5, 1, nbr), "请选择邻区LAC映射参数!");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(5, 1, withLac), "");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(5, 2, withLac), "请选择服务小区LAC映射参数!");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(6, 1, {"CustomCPIGroupID"}),
              "请选择CellParameterID映射参数!");
    EXPECT_EQ(CNetInfoImportWizPage2::MissingParameter(2, 1, {"MCC", "MNC", "RNCID"}),
              "请选择NodeBID映射参数!");
}

// What Next and Finish refuse, in the order they test it. Only the kind of
// file and a missing parameter get there through the wizard: its buttons and
// combo boxes keep the rest from being chosen.
TEST(NetInfoChecks, NextAndFinishRefusals) {
    // NextRefusal checks the path first, then the file kind, then the data type. It returns
    // nullptr when Next may go on.
    const struct {
        const char* path;
        int kind;
        int type;
        const char* message;
    } next[] = {
        {"", NETINFO_FILE_UNKNOWN, NETINFO_NONE, "请选择要导入的数据文件!"},
        {"a.XLS", NETINFO_FILE_UNKNOWN, NETINFO_NONE, "文件类型错误,请重选!"},
        {"a.xls", NETINFO_FILE_SHEET, NETINFO_NONE, "请选择要导入的网元数据类型!"},
        {"a.xls", NETINFO_FILE_SHEET, NETINFO_CELL, nullptr},
    };
    for (const auto& c : next) {
        const char* got = CNetInfoImportWizPage1::NextRefusal(c.path, c.kind, c.type);
        EXPECT_STREQ(got, c.message) << c.path << " " << c.type;
    }
    using P = std::vector<CString>;
    const P lte{"MCC", "MNC", "Longitude", "Latitude"};
    const P attributes(lte.size(), "INTEGER");
    // FinishRefusal asks for a mapping when nothing is mapped or the attributes are empty. It then
    // checks the sheet name before any missing parameter, so an empty sheet hides the absent MNC.
    // An empty string lets Finish go on.
    const struct {
        const char* what;
        P columns, params, attributes;
        const char* sheet;
        const char* message;
    } finish[] = {
        {"nothing mapped", {}, {}, {}, "Cells", "请选择映射参数！"},
        {"no attributes", lte, lte, {}, "Cells", "请选择映射参数！"},
        {"mapped, no sheet", lte, lte, attributes, "", "数据页名称无效，请重选！"},
        {"the sheet before the parameters",
         {"MCC"},
         {"MCC"},
         {"INTEGER"},
         "",
         "数据页名称无效，请重选！"},
        {"a parameter missing", {"MCC"}, {"MCC"}, {"INTEGER"}, "Cells", "请选择MNC映射参数!"},
        {"complete", lte, lte, attributes, "Cells", ""},
    };
    for (const auto& c : finish)
        EXPECT_EQ(CNetInfoImportWizPage2::FinishRefusal(NETINFO_CELL, PROTOCOL_LTE, c.columns,
                                                        c.params, c.attributes, c.sheet),
                  c.message)
            << c.what;
}

class NetInfoImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // make_books.py writes every workbook once for the suite into one temporary directory, and
        // the command must exit with 0.
        s_books = new testsupport::TempDir("netinfo-import-books");
        const std::string cmd = "/usr/bin/python3 " NETINFO_TEST_DATA "/make_books.py '" +
                                s_books->path() + "' --bomb";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }
    void SetUp() override {
        CString error;
        // Each test opens a new project in its own directory, so tables from one test never reach
        // the next; TearDown closes it.
        ASSERT_TRUE(g_project.Create(m_dir.Path("proj").c_str(), &error)) << error.GetString();
    }
    void TearDown() override { g_project.Close(); }

    static CString Book(const char* name) { return s_books->Path(name).c_str(); }
    // A page's parent is the property sheet, used to read the wizard buttons and the active page
    // index.
    static CPropertySheet& Sheet(CWnd& page) { return *static_cast<CPropertySheet*>(page.GetParent()); }
    static CListCtrl& List(CWnd& page) {
        return *static_cast<CListCtrl*>(page.GetDlgItem(IDC_NETINFO_LIST));
    }
    static std::vector<CString> Column(CWnd& page, int column) {
        std::vector<CString> out;
        for (int i = 0; i < List(page).GetItemCount(); ++i) out.push_back(List(page).GetItemText(i, column));
        return out;
    }
    static std::vector<CString> Combo(CWnd& page, UINT id) {
        auto* box = static_cast<CComboBox*>(page.GetDlgItem(id));
        std::vector<CString> out;
        for (int i = 0; i < box->GetCount(); ++i) out.push_back(box->GetLBText(i));
        return out;
    }
    // Returns the first column of the first result row, or −1 when the statement can't be prepared
    // or yields no row. So a query on a missing table gives −1, not 0.
    static long long Count(const char* sql) {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(g_project.GetDatabase(), sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // sqlite3_finalize accepts a null statement, so it runs whether or not preparing
        // succeeded.
        sqlite3_finalize(st);
        return n;
    }

    static testsupport::TempDir* s_books;
    // Members are built in declaration order, so the directory and LOGIO_CONFIG_DIR exist before
    // m_io is constructed and outlive it.
    testsupport::TempDir m_dir{"netinfo-import"};
    testsupport::ScopedEnv m_env{"LOGIO_CONFIG_DIR", NETINFO_CONFIG_DIR};
    CIOManager m_io;
};

testsupport::TempDir* NetInfoImportTest::s_books = nullptr;

TEST_F(NetInfoImportTest, GermanLteCellsAreMappedByTheirTitlesAndGiveSites) {
    platform::ui::ScriptedUi ui;
    std::vector<CString> sheets, headers, mapped;
    // The script lists the steps in order and ImportNetInfo plays them; each Browse click uses up
    // the next expected file dialog.
    ui.ExpectSheet(kWizard)
        .Select(IDC_NETINFO_PROTOCOL, "LTE")
        .Do([&](CWnd& page) { EXPECT_EQ(Combo(page, IDC_NETINFO_TYPE), std::vector<CString>{"小区"}); })
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Do([&](CWnd& page) {
            // Captured on page 2 and checked after the import finishes.
            sheets = Combo(page, IDC_NETINFO_SHEET);
            headers = Column(page, 0);
            mapped = Column(page, 1);
        })
        .Finish();
    ui.ExpectFileDialog().Open().Title("选择小区数据文件").Answer(Book("de_lte.xlsx"));
    ProtocolTypeEnum protocol = PROTOCOL_NONE;
    EXPECT_EQ(m_io.ImportNetInfo(protocol), NETINFO_CELL);
    EXPECT_EQ(protocol, PROTOCOL_LTE);
    // Sheets in reverse of the workbook's order; the first is loaded.
    EXPECT_EQ(sheets, (std::vector<CString>{"Germany", "README"}));
    EXPECT_EQ(headers, (std::vector<CString>{"MCC", "MNC", "CellName", "Longitude", "Latitude",
                                             "PCI", "EARFCN", "ECellID", "Azimuth"}));
    EXPECT_EQ(mapped, headers);
    // All 37 rows of the German sheet are stored. The other counts read one value through Count's
    // first column.
    EXPECT_EQ(Count("SELECT count(*) FROM tbl_Cell_LTE"), 37);
    EXPECT_EQ(Count("SELECT PCI FROM tbl_Cell_LTE WHERE ECellID=10335745"), 131);
    EXPECT_EQ(Count("SELECT count(*) FROM tbl_Cell_LTE WHERE PCI=91"), 1);  // "091" as a number

    // The site lookup of the converter finds the cells by their identity.
    double lon = 0, lat = 0;
    // The mapper finds the imported cell by protocol and ECellID.
    ASSERT_TRUE(
        CFactory::Instance()->CreateDBMapper()->GetSitePosition(PROTOCOL_LTE, 10335745, lon, lat));
    EXPECT_DOUBLE_EQ(lon, 6.4510831);
    EXPECT_DOUBLE_EQ(lat, 51.286014);
}

TEST_F(NetInfoImportTest, FrenchGsmCellsWithACustomColumnThenTheirNeighbours) {
    platform::ui::ScriptedUi ui;
    std::vector<CString> headers, mapped, types;
    ui.ExpectSheet(kWizard)
        .Select(IDC_NETINFO_PROTOCOL, "GSM")
        .Do([&](CWnd& page) { types = Combo(page, IDC_NETINFO_TYPE); })
        .Select(IDC_NETINFO_TYPE, "小区")
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Do([&](CWnd& page) {
            EXPECT_EQ(Combo(page, IDC_NETINFO_SHEET),
                      (std::vector<CString>{"GSM", "UMTS", "UMTS-all"}));
        })
        .Select(IDC_NETINFO_LIST, "BSIC")
        .Click(IDC_NETINFO_CUSTOM)  // a column without values takes no name
        .Select(IDC_NETINFO_LIST, "Range")
        .Click(IDC_NETINFO_CUSTOM)
        .Do([&](CWnd& page) {
            headers = Column(page, 0);
            mapped = Column(page, 1);
        })
        .Finish();
    ui.ExpectFileDialog().Title("选择小区数据文件").Answer(Book("fr_cells.xlsx"));
    CString kept;
    // A six-character name is refused as it is typed, leaving the five-character one in the field.
    // Then "CI", a name already taken, is refused on OK, and the five-character name is accepted.
    ui.ExpectDialog(IDD_CUSTOM_NETINFO)
        .SetText(IDC_CUSTOM_NAME, "覆盖半径五")
        .SetText(IDC_CUSTOM_NAME, "覆盖半径五六")
        .Do([&](CWnd& dlg) { kept = dlg.GetDlgItem(IDC_CUSTOM_NAME)->GetWindowText(); })
        .SetText(IDC_CUSTOM_NAME, "CI")
        .Ok()  // a name in use
        .SetText(IDC_CUSTOM_NAME, "覆盖半径五")
        .Ok();
    // Messages are expected in the order the dialog raises them.
    ui.ExpectMessage("名称字符数不能超过10，请缩减名称！").Icon(MB_ICONINFORMATION);
    ui.ExpectMessage("名称重复，请修改名称！").Icon(MB_ICONINFORMATION);
    ProtocolTypeEnum protocol = PROTOCOL_NONE;
    EXPECT_EQ(m_io.ImportNetInfo(protocol), NETINFO_CELL);
    EXPECT_EQ(protocol, PROTOCOL_GSM);
    EXPECT_EQ(types, (std::vector<CString>{"GSM邻区", "小区"}));
    EXPECT_EQ(kept, "覆盖半径五");
    // Mapped columns first, the rest after them in reverse column order.
    EXPECT_EQ(headers, (std::vector<CString>{"MCC", "MNC", "LAC", "CI", "Longitude", "Latitude",
                                             "CellName", "SiteName", "BCCH", "BSIC", "Range"}));
    EXPECT_EQ(mapped.back(), "覆盖半径五");
    EXPECT_EQ(Count("SELECT count(*) FROM tbl_Cell_GSM"), 40);
    // The custom column is stored under its chosen name, and a cell's Range value comes back
    // through it.
    EXPECT_EQ(Count("SELECT \"覆盖半径五\" FROM tbl_Cell_GSM WHERE CI=17939"), 8732);

    // Now the GSM neighbours of those cells.
    ui.ExpectSheet(kWizard)
        .Select(IDC_NETINFO_PROTOCOL, "GSM")
        .Select(IDC_NETINFO_TYPE, "GSM邻区")
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Finish();
    // The neighbours go into the same project, so the GSM cells stored above are present.
    ui.ExpectFileDialog().Answer(Book("fr_gsm_nbr.xlsx"));
    EXPECT_EQ(m_io.ImportNetInfo(protocol), NETINFO_GSM_NEIGHBOUR);
    EXPECT_EQ(Count("SELECT count(*) FROM tbl_NborCell_GSM"), 39);
}

TEST_F(NetInfoImportTest, FirstPageRefusalsAndTheProtocolSwitch) {
    testsupport::TempDir files{"netinfo-files"};
    // Two empty files: one with an upper-case spreadsheet extension and one plain text file.
    const std::string upper = files.Path("cells.XLS"), text = files.Path("cells.txt");
    std::FILE* f = std::fopen(upper.c_str(), "w");
    std::fclose(f);
    f = std::fopen(text.c_str(), "w");
    std::fclose(f);

    platform::ui::ScriptedUi ui;
    // Starts non-zero, so the check shows the wizard opens with no buttons enabled.
    DWORD buttons = 1;
    CString selectedType;
    ui.ExpectSheet(kWizard)
        .Do([&](CWnd& page) { buttons = Sheet(page).GetWizardButtons(); })
        .Select(IDC_NETINFO_PROTOCOL, "GSM")
        .Select(IDC_NETINFO_PROTOCOL, "TD-SCDMA")
        .Do([&](CWnd& page) {
            // Switching protocol refills the type list and selects its first entry.
            auto* box = static_cast<CComboBox*>(page.GetDlgItem(IDC_NETINFO_TYPE));
            selectedType = box->GetLBText(box->GetCurSel());
            EXPECT_EQ(Combo(page, IDC_NETINFO_TYPE),
                      (std::vector<CString>{"自定义扰码组", "GSM邻区", "TD邻区", "小区"}));
        })
        .Select(IDC_NETINFO_TYPE, "小区")
        .Click(IDC_NETINFO_BROWSE)
        .Next()  // upper-case extension
        .Click(IDC_NETINFO_BROWSE)
        .Next()  // a spreadsheet: page 2
        .Back()
        .Click(IDC_NETINFO_BROWSE)
        .Next()  // a text file passes page 1, not page 2
        .Do([&](CWnd& page) { EXPECT_EQ(Sheet(page).GetActiveIndex(), 0); })
        .Select(IDC_NETINFO_TYPE, "TD邻区")
        .Click(IDC_NETINFO_BROWSE)
        .Next()  // no TD cells yet
        .Do([&](CWnd& page) { EXPECT_EQ(Sheet(page).GetActiveIndex(), 0); })
        .Cancel();
    ui.ExpectFileDialog().Answer(upper.c_str());
    ui.ExpectMessage("文件类型错误,请重选!").Icon(MB_ICONWARNING);
    ui.ExpectFileDialog().Answer(Book("de_lte.xlsx"));
    ui.ExpectFileDialog().Answer(text.c_str());
    // The text file is refused only on reaching page 2, with no icon, and the sheet is back on
    // page 0.
    ui.ExpectMessage(kFormatError).Icon(0);
    // The title is the cell one because cells were the type in effect at the last Next.
    ui.ExpectFileDialog().Title("选择小区数据文件").Answer(Book("de_lte.xlsx"));
    ui.ExpectMessage("在导入TD邻区数据前,请先导入TD小区数据!").Icon(MB_ICONWARNING);
    ProtocolTypeEnum protocol = PROTOCOL_LTE;
    EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
    EXPECT_EQ(buttons, 0u);
    EXPECT_EQ(selectedType, "自定义扰码组");
    EXPECT_EQ(protocol, PROTOCOL_NONE);  // no wizard was ever finished
}

TEST_F(NetInfoImportTest, MappingByHandReplacesAndRefusesTakenParameters) {
    platform::ui::ScriptedUi ui;
    std::vector<CString> mapped;
    // Clear empties BSIC's mapping, so Finish is refused and the page stays. Double-clicking Range
    // opens the parameter dialog, and Map opens it again so TCH replaces BSIC.
    ui.ExpectSheet(kWizard)
        .Select(IDC_NETINFO_PROTOCOL, "GSM")
        .Select(IDC_NETINFO_TYPE, "小区")
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Select(IDC_NETINFO_LIST, "BSIC")
        .Click(IDC_NETINFO_CLEAR)
        .Finish()  // BSIC missing
        .Select(IDC_NETINFO_LIST, "Range")
        .DoubleClick(IDC_NETINFO_LIST, "Range")  // BSIC for the Range column
        .Click(IDC_NETINFO_MAP)                 // then TCH instead
        .Do([&](CWnd& page) { mapped = Column(page, 1); })
        .Cancel();
    ui.ExpectFileDialog().Answer(Book("fr_cells.xlsx"));
    ui.ExpectMessage("请选择BSIC映射参数！").Icon(MB_ICONWARNING);
    // The OK with CI is refused as already matched; the dialog stays open for the BSIC choice.
    ui.ExpectDialog(IDD_PARAM_DIALOG)
        .Select(IDC_PARAM_TREE, "GSM 小区/CI")
        .Ok()
        .Select(IDC_PARAM_TREE, "GSM 小区/BSIC")
        .Ok();
    ui.ExpectMessage("该参数已经被匹配！").Icon(MB_ICONEXCLAMATION);
    ui.ExpectDialog(IDD_PARAM_DIALOG).Select(IDC_PARAM_TREE, "GSM 小区/TCH").Ok();
    ProtocolTypeEnum protocol = PROTOCOL_NONE;
    EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
    ASSERT_EQ(mapped.size(), 11u);
    EXPECT_EQ(mapped[9], " ...... ");  // BSIC cleared
    EXPECT_EQ(mapped[10], "TCH");      // Range: BSIC, then TCH
}

TEST_F(NetInfoImportTest, TextInACellIdentityAndDamagedWorkbooksStoreNothing) {
    platform::ui::ScriptedUi ui;
    // With no selection the wizard imports TD-SCDMA cells into tbl_Cell, as the last test shows.
    ui.ExpectSheet(kWizard).Click(IDC_NETINFO_BROWSE).Next().Finish();
    ui.ExpectFileDialog().Answer(Book("td_text_ci.xlsx"));
    // Text as the CI in row 4 stops the import with a stop icon before any table is made.
    ui.ExpectMessage("第4行的CI不是整数，请核查后重新导入！").Icon(MB_ICONSTOP);
    ProtocolTypeEnum protocol = PROTOCOL_NONE;
    EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
    EXPECT_FALSE(CFactory::Instance()->CreateDBMapper()->HasTable("tbl_Cell"));

    // The UMTS list as TD-SCDMA cells: its real duplicates are refused.
    ui.ExpectSheet(kWizard)
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Select(IDC_NETINFO_SHEET, "UMTS-all")
        .Finish();
    ui.ExpectFileDialog().Answer(Book("fr_cells.xlsx"));
    ui.ExpectMessage("小区数据非法, 有重复小区, 请核查小区表!").Icon(MB_ICONSTOP);
    EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
    EXPECT_FALSE(CFactory::Instance()->CreateDBMapper()->HasTable("tbl_Cell"));

    // Each damaged book is refused at Next with the format message, and the wizard is then
    // cancelled.
    for (const char* book : {"notbook.xlsx", "truncated.xlsx", "bomb.xlsx", "deep.xlsx"}) {
        SCOPED_TRACE(book);
        ui.ExpectSheet(kWizard).Click(IDC_NETINFO_BROWSE).Next().Cancel();
        ui.ExpectFileDialog().Answer(Book(book));
        ui.ExpectMessage(kFormatError);
        EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
    }
}

// Refusals of a whole import, each with its message and icon: neighbours
// before the cells they need (the wizard stays on its first page), and
// scrambling-code groups the check refuses (nothing is stored).
TEST_F(NetInfoImportTest, NeighboursBeforeTheirCellsAndBadGroupsAreRefused) {
    // Under TD-SCDMA, GSM neighbours ask for TD cells first and then GSM cells. Under GSM, TD
    // cells don't satisfy the need for GSM cells.
    const struct {
        const char* protocol;
        const char* type;
        const char* book;
        bool tdCells;  // the project holds TD-SCDMA cells already
        const char* message;
        UINT icon;
    } cases[] = {
        {"TD-SCDMA", "TD邻区", "fr_gsm_nbr.xlsx", false, "在导入TD邻区数据前,请先导入TD小区数据!",
         MB_ICONWARNING},
        {"GSM", "GSM邻区", "fr_gsm_nbr.xlsx", true, "在导入GSM邻区数据前,请先导入GSM小区数据!",
         MB_ICONWARNING},
        {"TD-SCDMA", "GSM邻区", "fr_gsm_nbr.xlsx", false, "在导入邻区数据前,请先导入TD小区数据!",
         MB_ICONWARNING},
        {"TD-SCDMA", "GSM邻区", "fr_gsm_nbr.xlsx", true, "在导入邻区数据前,请先导入GSM小区数据!",
         MB_ICONWARNING},
        {"TD-SCDMA", "自定义扰码组", "cpi_range.xlsx", false,
         "自定义扰码组数据非法,扰码必须为0-127之间的整数,扰码组编号必须为大于0的整数!",
         MB_ICONSTOP},
        {"TD-SCDMA", "自定义扰码组", "cpi_twice.xlsx", false,
         "自定义扰码组数据非法,一个扰码对应了多个扰码组!", MB_ICONSTOP},
        {"TD-SCDMA", "自定义扰码组", "cpi_incomplete.xlsx", false,
         "自定义扰码组数据不完整,扰码或扰码组对应的值不能为空!!", MB_ICONSTOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        g_project.Close();
        // Each case starts from a new empty project, so tables left by one case can't satisfy the
        // next.
        testsupport::TempDir dir{"netinfo-refusal"};
        ASSERT_TRUE(g_project.Create(dir.Path("proj").c_str()));
        // A bare tbl_Cell is enough to pass the check for TD cells. It is also left out of the
        // final count.
        if (c.tdCells) {
            ASSERT_EQ(sqlite3_exec(g_project.GetDatabase(), "CREATE TABLE tbl_Cell(CI INTEGER)",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        // Group refusals come after Finish with a stop icon. Neighbour refusals come at Next with
        // a warning, leaving the sheet on page 0.
        const bool check = c.icon == MB_ICONSTOP;  // refused after the wizard
        int page = -1;
        platform::ui::ScriptedUi ui;
        auto& script = ui.ExpectSheet(kWizard)
                           .Select(IDC_NETINFO_PROTOCOL, c.protocol)
                           .Select(IDC_NETINFO_TYPE, c.type)
                           .Click(IDC_NETINFO_BROWSE)
                           .Next();
        if (check)
            script.Finish();
        else
            script.Do([&](CWnd& p) { page = Sheet(p).GetActiveIndex(); }).Cancel();
        ui.ExpectFileDialog().Answer(Book(c.book));
        ui.ExpectMessage(c.message).Icon(c.icon).Caption("Corvane Zivo");
        ProtocolTypeEnum protocol = PROTOCOL_NONE;
        EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
        if (!check) {
            EXPECT_EQ(page, 0);
        }
        // After any refusal no table but the hand-made tbl_Cell may exist.
        EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'tbl_%' AND "
                        "name <> 'tbl_Cell'"),
                  0);
    }
}

TEST_F(NetInfoImportTest, ScramblingCodeGroupsAndTdNeighboursAfterTdCells) {
    platform::ui::ScriptedUi ui;
    ui.ExpectSheet(kWizard)
        .Select(IDC_NETINFO_TYPE, "自定义扰码组")
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Finish();
    // The title follows the kind derived at the last Next: none yet.
    ui.ExpectFileDialog().Title("选择小区数据文件").Answer(Book("cpi.xlsx"));
    ProtocolTypeEnum protocol = PROTOCOL_NONE;
    EXPECT_EQ(m_io.ImportNetInfo(protocol), NETINFO_CUSTOM_CPI_GROUP);
    EXPECT_EQ(Count("SELECT count(*) FROM tbl_CustomCPIGroup"), 4);  // the blank line left out

    // The deduplicated UMTS sheet as TD-SCDMA cells; then TD neighbours may come.
    ui.ExpectSheet(kWizard)
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Select(IDC_NETINFO_SHEET, "UMTS")
        .Finish();
    ui.ExpectFileDialog().Answer(Book("fr_cells.xlsx"));
    EXPECT_EQ(m_io.ImportNetInfo(protocol), NETINFO_CELL);
    EXPECT_EQ(protocol, PROTOCOL_TDSCDMA);
    double lon = 0, lat = 0;
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    ASSERT_TRUE(mapper->HasTable("tbl_Cell"));  // what a log import takes as site data present
    ASSERT_TRUE(mapper->GetSitePosition(PROTOCOL_TDSCDMA, 8653445, lon, lat));
    EXPECT_DOUBLE_EQ(lon, 2.2721099853516);
    // A fix 0.01 degrees east of the site: the converter's distance to the serving cell.
    ConverterUnit unit;
    unit.SetMapper(mapper);
    ImportStreamState stream;
    // DistanceToSite looks the cell up through the mapper and matches CalDistance between the fix
    // and the site.
    EXPECT_NEAR(unit.DistanceToSite(8653445, lon + 0.01, lat, stream),
                CalDistance(lon + 0.01, lat, lon, lat), 1e-6);
    EXPECT_GT(unit.DistanceToSite(8653445, lon + 0.01, lat, stream), 700);

    bool onSecondPage = false;
    // Now that TD cells exist, Next reaches page 2, index 1, for TD neighbours.
    ui.ExpectSheet(kWizard)
        .Select(IDC_NETINFO_TYPE, "TD邻区")
        .Click(IDC_NETINFO_BROWSE)
        .Next()
        .Do([&](CWnd& page) { onSecondPage = Sheet(page).GetActiveIndex() == 1; })
        .Cancel();
    ui.ExpectFileDialog().Answer(Book("fr_gsm_nbr.xlsx"));
    EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
    EXPECT_TRUE(onSecondPage);
}

}  // namespace
