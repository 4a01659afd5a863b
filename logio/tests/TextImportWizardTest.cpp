/*
 * Drives the text import wizard through the scripted UI. Each test queues the sheet's script along
 * with the file, message, progress and parameter dialogs that CIOManager's ImportTxt or OpenTxt
 * will meet. It then checks the result code and the state left in the global project and stream
 * manager. The fixture writes a small comma-separated file with a time column and three value
 * columns. TearDown removes both the loaded logfile and the project record for that path, since
 * both are shared globals. Tests cover the proposed column map, page checks, preview highlighting,
 * refusals, saved configurations and reopening a recorded file.
 */
#include <gtest/gtest.h>

#include "logio/exchange/TextImportWizPage2.h"
#include "logio/exchange/TextPreview.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Factory.h"
#include "logio/host/Project.h"
#include "logio/host/ProjectRecords.h"
#include "logio/host/StreamManager.h"
#include "logio/res/ExchangeResources.h"
#include "platform/Path.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

using platform::ui::DialogScript;

namespace {

// Window and message texts are compared exactly as the program shows them.
constexpr const char* kWizard = "文本文件导入向导";
constexpr const char* kNeedTime = "导入设置无效！请导入时间(RecordTime)。";

class TextWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The milliseconds follow a colon, which matches the date format the wizard records; the
        // two rows are one second apart.
        m_file = m_dir.Path("drive.txt");
        testsupport::WriteFile(m_file,
                               "RecordTime,RxLev(dBm),Lat,Lon\n"
                               "2021-03-05 08:16:55:250,-70,39.9,116.3\n"
                               "2021-03-05 08:16:56:250,-71,39.9,116.4\n");
    }
    void TearDown() override {
        // Clears both shared holders of this path so each test starts without the file loaded or
        // recorded.
        CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(m_file.c_str());
        g_project.RemoveTxtFile(m_file.c_str());
    }
    // The first page's browse answered with the file.
    DialogScript& Start(platform::ui::ScriptedUi& ui) {
        // Clicking browse raises a file dialog, which the caller must still queue and answer with
        // ExpectFileDialog.
        DialogScript& script = ui.ExpectSheet(kWizard).Click(IDC_TEXT_BROWSE);
        return script;
    }
    static CString Mapped(CWnd& page, int row) {
        // Column 1 of the mapping list holds the IE name proposed or chosen for that file column.
        return static_cast<CListCtrl*>(page.GetDlgItem(IDC_TEXT_MAPPING))->GetItemText(row, 1);
    }

    testsupport::ScopedTimeZone m_tz{"UTC0"};
    testsupport::TempDir m_dir{"textwizard"};
    std::string m_file;
    CIOManager m_io;
};

}  // namespace

// Walks the wizard with a comma separator and the default map, captures the proposal on the third
// page, and finishes.
TEST_F(TextWizardTest, ImportsWithTheProposalAndRecordsTheFile) {
    platform::ui::ScriptedUi ui;
    std::vector<CString> proposal;
    Start(ui)
        .Next()
        .Click(IDC_TEXT_SEP_COMMA)
        .Next()
        .Do([&](CWnd& page) {
            // Four mapping rows, one per file column.
            for (int i = 0; i < 4; ++i) proposal.push_back(Mapped(page, i));
        })
        .Finish();
    ui.ExpectFileDialog().Open().Title("选择文本文件").Answer(m_file.c_str());
    ui.ExpectProgress().Title("导入文本文件进度");
    EXPECT_EQ(m_io.ImportTxt(), 1);
    // "RxLev(dBm)" is RxLev; Lat and Lon are no IE names.
    EXPECT_EQ(proposal, (std::vector<CString>{"RecordTime", "RxLev", " ...... ", " ...... "}));

    // The import leaves a project record of separator, date format and map; unmapped file columns
    // are absent from the map.
    const CProjectTxtFile* record = g_project.GetProjectTxtFileByName(m_file.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetSeparate(), ",");
    EXPECT_EQ(record->GetDataFormat(), "yyyy-mm-dd hh:nn:ss:ms");
    EXPECT_EQ(record->GetColumnMapIE(), (std::map<int, CString>{{0, "RecordTime"}, {1, "RxLev"}}));
    // The stream key joins the file's base name with the stream name, here the default
    // UnknownDevice; stream type and protocol are stored as strings.
    const CProjectStream& stream = record->GetStreams().at("drive_UnknownDevice");
    EXPECT_EQ(stream.GetStreamType(), "1");
    EXPECT_EQ(stream.GetProtocol(), "GSM");
    ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(m_file.c_str());
    ASSERT_NE(log, nullptr);
    IDataStream* s = log->GetStreams().at("drive_UnknownDevice");
    EXPECT_EQ(s->GetRowCount(), 2);
    // The first row's fraction :250 gives a start time ending in .25.
    EXPECT_DOUBLE_EQ(s->GetStartTime(), 1614932215.25);

    // The same file again is refused before anything is read.
    DialogScript& again = Start(ui);
    // A second import of the same path is refused with a message and returns 0, and no progress
    // dialog is queued for it.
    again.Next().Click(IDC_TEXT_SEP_COMMA).Next().Finish();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    ui.ExpectMessage("已有同名文本文件:drive.txt !").Icon(MB_ICONEXCLAMATION);
    EXPECT_EQ(m_io.ImportTxt(), 0);
}

// Checks the input checks and button states across pages, then a Finish that is refused for lack
// of a time column.
TEST_F(TextWizardTest, PageChecksAndButtons) {
    platform::ui::ScriptedUi ui;
    DWORD firstButtons = 0, thirdButtons = 0;
    CString nameAfterBack;
    ui.ExpectSheet(kWizard)
        .Do([&](CWnd& page) {
            // Buttons on the first page before the file is taken; expected 0, with no flags set.
            firstButtons = static_cast<CPropertySheet*>(page.GetParent())->GetWizardButtons();
        })
        .Click(IDC_TEXT_BROWSE)
        .Next()
        .Click(IDC_TEXT_SEP_CUSTOM)
        .SetText(IDC_TEXT_CUSTOM_SEP, "a")     // a letter is refused
        .SetText(IDC_TEXT_CUSTOM_SEP, "\xB1")  // so is a byte past ASCII
        .SetText(IDC_TEXT_CUSTOM_SEP, ",")
        .SetText(IDC_TEXT_STREAM_NAME, "Phone")
        .Next()
        .Click(IDC_TEXT_CLEAR_ALL)
        .Do([&](CWnd& page) {
            // With the map cleared, the third page offers Back and a disabled Finish.
            thirdButtons = static_cast<CPropertySheet*>(page.GetParent())->GetWizardButtons();
        })
        .Select(IDC_TEXT_MAPPING, 1)
        .Click(IDC_TEXT_MAP)
        .Finish()  // RxLev alone: no time
        .Back()
        .Do([&](CWnd& page) {
            // Back lands on the second page, whose stream name field reads UnknownDevice, not the
            // Phone typed before.
            nameAfterBack = page.GetDlgItem(IDC_TEXT_STREAM_NAME)->GetWindowText();
        })
        .Cancel();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    // The two refused separators each bring the same message; only the first has its icon checked.
    ui.ExpectMessage("请输入一个符号").Icon(0);
    ui.ExpectMessage("请输入一个符号");
    // Mapping row 1 through the map button opens the parameter dialog, where RxLev is picked from
    // the tree.
    ui.ExpectDialog(IDD_PARAM_DIALOG)
        .Select(IDC_PARAM_TREE, "GSM/GSM_Serving_Cell/Radio/RxLev")
        .Ok();
    // The Finish with RxLev alone is refused for lack of RecordTime; after Back and Cancel,
    // ImportTxt returns 0.
    ui.ExpectMessage(kNeedTime).Icon(MB_ICONINFORMATION);
    EXPECT_EQ(m_io.ImportTxt(), 0);
    EXPECT_EQ(firstButtons, 0u);
    EXPECT_EQ(thirdButtons, PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    EXPECT_EQ(nameAfterBack, "UnknownDevice");
    // Punctuation such as '|' and '#' is accepted, while a digit and 127 are not.
    EXPECT_TRUE(CTextImportWizPage2::IsSeparatorChar('|'));
    EXPECT_TRUE(CTextImportWizPage2::IsSeparatorChar('#'));
    EXPECT_FALSE(CTextImportWizPage2::IsSeparatorChar('7'));
    EXPECT_FALSE(CTextImportWizPage2::IsSeparatorChar(127));
}

// The selected column is painted in the highlight colours, from a mapping row
// or from the preview's column header.
TEST_F(TextWizardTest, TheSelectedColumnIsHighlightedInThePreview) {
    platform::ui::ScriptedUi ui;
    struct Cell {
        COLORREF text = 0, back = 0;
    };
    std::vector<Cell> afterRow, afterHeader;
    int rowAfterHeader = -1;
    // Reads preview row 1 for the four file columns; a fifth column does not exist and must report
    // false.
    const auto paint = [](CWnd& page, std::vector<Cell>& cells) {
        auto* preview = static_cast<CListCtrl*>(page.GetDlgItem(IDC_TEXT_PREVIEW3));
        for (int column = 0; column < 4; ++column) {
            Cell c;
            EXPECT_TRUE(preview->GetCellColours(1, column, c.text, c.back));
            cells.push_back(c);
        }
        COLORREF t, b;
        EXPECT_FALSE(preview->GetCellColours(1, 4, t, b));
    };
    Start(ui)
        .Next()
        .Click(IDC_TEXT_SEP_COMMA)
        .Next()
        .Select(IDC_TEXT_MAPPING, 2)
        .Do([&](CWnd& page) { paint(page, afterRow); })
        .Do([&](CWnd& page) {
            auto* preview = static_cast<CListCtrl*>(page.GetDlgItem(IDC_TEXT_PREVIEW3));
            // A header click on column 3 moves both the highlight and the mapping list's selection
            // to that column.
            ASSERT_TRUE(preview->UserClickHeader(3));
            paint(page, afterHeader);
            auto* mapping = static_cast<CListCtrl*>(page.GetDlgItem(IDC_TEXT_MAPPING));
            rowAfterHeader = mapping->GetNextItem(-1, LVNI_SELECTED);
        })
        .Cancel();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    EXPECT_EQ(m_io.ImportTxt(), 0);
    ASSERT_EQ(afterRow.size(), 4u);
    ASSERT_EQ(afterHeader.size(), 4u);
    // Unselected cells are black on white and selected ones use the system highlight colours. The
    // highlight is checked to differ from white so that the two cases can be told apart.
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    for (int column = 0; column < 4; ++column) {
        const bool rowSelected = column == 2, headerSelected = column == 3;
        EXPECT_EQ(afterRow[column].text, rowSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : black);
        EXPECT_EQ(afterRow[column].back, rowSelected ? GetSysColor(COLOR_HIGHLIGHT) : white);
        EXPECT_EQ(afterHeader[column].back, headerSelected ? GetSysColor(COLOR_HIGHLIGHT) : white);
    }
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), white);
    EXPECT_EQ(rowAfterHeader, 3);
}

TEST(TextPreview, ColumnWidthsBeforeFitting) {
    // Widths per column before fitting: 80 up to 375 columns, then shrinking, with 376 giving 79,
    // 400 giving 75, 30000 giving 1 and 40000000 giving 0.
    const std::pair<int, int> cases[] = {
        {1, 80}, {375, 80}, {376, 79}, {400, 75}, {30000, 1}, {40000000, 0},
    };
    for (const auto& [columns, width] : cases)
        EXPECT_EQ(PreviewColumnWidth(columns), width) << columns;
}

TEST_F(TextWizardTest, VanishedFileKeepsTheFirstStep) {
    platform::ui::ScriptedUi ui;
    ui.ExpectSheet(kWizard)
        .Click(IDC_TEXT_BROWSE)
        .Do([&](CWnd&) { std::remove(m_file.c_str()); })
        .Next()
        .Cancel();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    ui.ExpectMessage("初始化信息失败，请重试！").Icon(MB_ICONSTOP);
    EXPECT_EQ(m_io.ImportTxt(), 0);
}

// Refusals of the third step, each with its text; the wizard stays where it is.
TEST_F(TextWizardTest, ThirdStepRefusals) {
    const struct {
        const char* what;
        const char* content;
        const char* config;  // saved from the third step to this path (below the test's folder)
        const char* message;
        // GetActiveIndex counts from 0, so 1 is the second step and 2 the third.
        int page;  // the step the wizard is on afterwards
    } cases[] = {
        {"a file without lines", "", nullptr, "数据错误，请重试！", 1},
        {"a configuration into a missing folder", "RecordTime,RxLev\n2021-03-05 08:16:55:250,-70\n",
         "none/cfg.imcf", "配置文件保存失败！", 2},
    };
    // An empty file is refused on leaving the second step, so the third is never reached. A
    // configuration aimed at a missing folder is refused on the third step and writes no file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(m_file, c.content);
        platform::ui::ScriptedUi ui;
        int page = -1;
        DialogScript& script = Start(ui).Next().Click(IDC_TEXT_SEP_COMMA).Next();
        if (c.config) script.Click(IDC_TEXT_CONFIG_BUTTON);
        script
            .Do([&](CWnd& p) {
                page = static_cast<CPropertySheet*>(p.GetParent())->GetActiveIndex();
            })
            .Cancel();
        ui.ExpectFileDialog().Answer(m_file.c_str());
        // Only built when a path is given, and always below the test folder.
        const std::string config = c.config ? m_dir.Path(c.config) : std::string();
        if (c.config) ui.ExpectFileDialog().Save().Title("保存导入配置").Answer(config.c_str());
        ui.ExpectMessage(c.message).Icon(0);
        EXPECT_EQ(m_io.ImportTxt(), 0);
        EXPECT_EQ(page, c.page);
        if (c.config) {
            EXPECT_FALSE(platform::PathExists(config.c_str()));
        }
    }
}

// Saves a configuration from the third step and reloads it through the DB mapper. It then finishes
// an import with it from the first step. Last, a configuration that maps columns past the file's
// width must be refused.
TEST_F(TextWizardTest, SavedConfigurationFinishesOnTheFirstStep) {
    const std::string config = m_dir.Path("cfg.IMCF");
    platform::ui::ScriptedUi ui;
    // Save from the third step (the name as chosen), then cancel.
    ui.ExpectSheet(kWizard)
        .Click(IDC_TEXT_BROWSE)
        .Next()
        .Click(IDC_TEXT_SEP_COMMA)
        .SetText(IDC_TEXT_STREAM_NAME, "Scanner 1")
        .Next()
        .Click(IDC_TEXT_CONFIG_BUTTON)
        .Cancel();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    ui.ExpectFileDialog().Save().Title("保存导入配置").Answer(config.c_str());
    ui.ExpectMessage("配置文件保存成功！").Icon(0);
    EXPECT_EQ(m_io.ImportTxt(), 0);

    CProjectTxtFile loaded;
    loaded.SetTxtPath(m_file.c_str());
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    ASSERT_TRUE(mapper->LoadTxtConfig(config.c_str(), loaded, nullptr));
    // The saved configuration keeps the stream name with its blank, the separator, and one title
    // per file column.
    EXPECT_EQ(loaded.GetTxtName(), "Scanner 1");
    EXPECT_EQ(loaded.GetSeparate(), ",");
    EXPECT_EQ(loaded.GetColumnTitle().size(), 4u);

    // Browsing twice lists it once; Finish imports with it at once.
    int listed = 0;
    // Picking the same configuration twice must leave the combo box with a count of 2.
    ui.ExpectSheet(kWizard)
        .Click(IDC_TEXT_BROWSE)
        .Click(IDC_TEXT_CONFIG_BUTTON)
        .Click(IDC_TEXT_CONFIG_BUTTON)
        .Do([&](CWnd& page) {
            listed = static_cast<CComboBox*>(page.GetDlgItem(IDC_TEXT_CONFIG_LIST))->GetCount();
        })
        .Finish();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    // One file dialog per click of the config button.
    ui.ExpectFileDialog().Title("选择导入配置文件").Answer(config.c_str());
    ui.ExpectFileDialog().Answer(config.c_str());
    ui.ExpectProgress();
    EXPECT_EQ(m_io.ImportTxt(), 1);
    EXPECT_EQ(listed, 2);
    ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(m_file.c_str());
    ASSERT_NE(log, nullptr);
    // The stream key uses the saved stream name, blank included.
    EXPECT_EQ(log->GetStreams().begin()->first, "drive_Scanner 1");

    // A configuration of more columns than the file has is refused.
    CProjectTxtFile wide = loaded;
    // Columns 10 and 11 lie past the four columns of other.txt.
    wide.SetColumnMapIE(
        {{0, "RecordTime"}, {1, "RxLev"}, {2, "Latitude"}, {10, "Longitude"}, {11, "PCI"}});
    const std::string widePath = m_dir.Path("wide.imcf");
    ASSERT_TRUE(mapper->SaveTxtConfig(widePath.c_str(), wide));
    const std::string other = m_dir.Path("other.txt");
    testsupport::WriteFile(other, "1,2,3,4\n");
    // Finish with that configuration is refused with a message, the sheet stays open, and Cancel
    // ends it.
    ui.ExpectSheet(kWizard).Click(IDC_TEXT_BROWSE).Click(IDC_TEXT_CONFIG_BUTTON).Finish().Cancel();
    ui.ExpectFileDialog().Answer(other.c_str());
    ui.ExpectFileDialog().Answer(widePath.c_str());
    ui.ExpectMessage("配置文件与文本文件不匹配，请检查您的配置文件！").Icon(MB_ICONEXCLAMATION);
    EXPECT_EQ(m_io.ImportTxt(), 0);
}

TEST_F(TextWizardTest, OpenTxtReimportsOrAsksWhenTheFileChanged) {
    platform::ui::ScriptedUi ui;
    Start(ui).Next().Click(IDC_TEXT_SEP_COMMA).Next().Finish();
    ui.ExpectFileDialog().Answer(m_file.c_str());
    ASSERT_EQ(m_io.ImportTxt(), 1);
    // Removing only the logfile leaves the project record, which OpenTxt uses to import again.
    CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(m_file.c_str());

    // Unchanged: imported again under the stored settings.
    EXPECT_EQ(m_io.OpenTxt(m_file.c_str()), 1);
    ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(m_file.c_str());
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetStreams().at("drive_UnknownDevice")->GetRowCount(), 2);
    CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(m_file.c_str());

    // The first line lost the RxLev column: the user is asked, and declines.
    testsupport::WriteFile(m_file, "RecordTime\n2021-03-05 08:16:55:250\n");
    // The changed first line makes OpenTxt ask. Answering IDCANCEL returns 0 and also removes the
    // record from the project.
    ui.ExpectMessage("系统检测出原工程中的文本文件有修改是否重新执行导入？")
        .Icon(MB_ICONEXCLAMATION)
        .Answer(IDCANCEL);
    EXPECT_EQ(m_io.OpenTxt(m_file.c_str()), 0);
    EXPECT_EQ(g_project.GetProjectTxtFileByName(m_file.c_str()), nullptr);

    // A file that is gone is dropped from the project.
    ui.ExpectMessage(
          CString::Formatted("找不到文本文件：%s ，请确认路径! \n", m_dir.Path("gone.txt").c_str()))
        .Icon(MB_ICONEXCLAMATION);
    // The message names the full missing path, and OpenTxt returns 0.
    EXPECT_EQ(m_io.OpenTxt(m_dir.Path("gone.txt").c_str()), 0);
}

// Saves a record with non-default settings into a new project folder, closes and reopens it, and
// expects an equal record under the same name.
TEST(TextFileRecord, SplitSettingsLiveInTheProject) {
    testsupport::TempDir dir("txtproject");
    const CString folder = dir.Path("p").c_str();
    ASSERT_TRUE(g_project.Create(folder));
    CProjectTxtFile record;
    record.SetTxtName("/data/a.txt");
    record.SetTxtPath("/data/a.txt");
    record.SetSeparate(";");
    record.SetDataFormat("epoch-ms");
    record.SetHeadLineIsIgnore(false);
    record.SetStreamType(2);
    record.SetColumnMapIE({{0, "RecordTime"}, {4, "RxLev"}});
    g_project.AddTxtFile(record);
    ASSERT_TRUE(g_project.Save());
    g_project.Close();
    ASSERT_TRUE(g_project.Open(folder));
    const CProjectTxtFile* back = g_project.GetProjectTxtFileByName("/data/a.txt");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, record);
    g_project.Close();
}
