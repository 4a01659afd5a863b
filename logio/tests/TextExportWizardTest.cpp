/*
 * Runs the text-export wizard end to end through a scripted UI and checks what its three pages
 * show, the wizard buttons at each step, and the file that gets written. The fixture writes a
 * small parameter tree to a temp folder and points LOGIO_CONFIG_DIR at it. It registers two log
 * files with four streams and gives the GSM stream three rows one second apart. Each test queues
 * the sheet's steps and the dialogs and messages they raise before calling ExportTxt, which
 * returns 1 after a written file and 0 after a cancel or failure in these tests. The page state
 * captured by Do steps is checked afterwards, and SelExportDialogTest runs the limit dialog on its
 * own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "logio/exchange/SelExportDialog.h"
#include "logio/exchange/TextExportWizPage2.h"
#include "logio/exchange/TextExportWizPage3.h"
#include "logio/facade/IOManager.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/LogioResources.h"
#include "logio/res/TextExportResources.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

using platform::ui::DialogScript;

namespace {

// The caption the scripted UI expects on the wizard sheet; kDone and kFailed are the messages
// shown after a written and after a failed export.
constexpr const char* kWizard = "文本文件导出向导";
constexpr const char* kDone = "导出文本文件成功!";
constexpr const char* kFailed = "导出文本文件失败!";

// A small tree: a stream level inside a protocol, a text IE and the fixed
// columns in groups, events hiding a parameter, another protocol.
constexpr const char* kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<ORRERY type="ORRERYSTREAM">
  <PROTOCOL type="ORRERYPROTOCOL" value="TD-SCDMA">
    <TD_Serving type="ORRERYPARAMROOT"><PCCPCH_RSCP type="ORRERYPARAMITEM"/></TD_Serving>
  </PROTOCOL>
  <PROTOCOL type="ORRERYPROTOCOL" value="GSM">
    <GSM_Serving_Cell type="ORRERYPARAMROOT">
      <Cell_Identity type="ORRERYPARAMTYPE">
        <GSM_LAC type="ORRERYPARAMITEM"/><GSM_CI type="ORRERYPARAMITEM"/><BSIC type="ORRERYPARAMITEM"/>
      </Cell_Identity>
      <Radio type="ORRERYPARAMTYPE">
        <RxLev type="ORRERYPARAMITEM"/><RxQual type="ORRERYPARAMITEM"/><TA type="ORRERYPARAMITEM"/>
      </Radio>
      <Messages type="ORRERYPARAMTYPE"><MsgName type="ORRERYPARAMITEM"/></Messages>
      <Position type="ORRERYPARAMTYPE">
        <RecordTime type="ORRERYPARAMITEM"/><Longitude type="ORRERYPARAMITEM"/>
        <Latitude type="ORRERYPARAMITEM"/>
      </Position>
      <Hidden type="ORRERYEVENTSROOT"><PathLoss type="ORRERYPARAMITEM"/></Hidden>
    </GSM_Serving_Cell>
    <Lifted type="ORRERYSTREAM"><Extra type="ORRERYPARAMTYPE"><GSM_MCC type="ORRERYPARAMITEM"/></Extra></Lifted>
  </PROTOCOL>
  <Independent type="ORRERYPARAMROOT">
    <Time_Position type="ORRERYPARAMTYPE"><Distance type="ORRERYPARAMITEM"/></Time_Position>
  </Independent>
</ORRERY>
)";

// 2021-03-05 08:16:55 UTC
constexpr double kT0 = 1614932215.0;

// Texts and images of the items under parent, nested in brackets.
std::string Dump(const CTreeCtrl& tree, HTREEITEM parent) {
    // Each sibling under parent adds text:image, with its children dumped in brackets after it, so
    // a whole tree compares as one string, e.g. a.log:3[UE1_GSM:4 UE1_TD:4].
    std::string out;
    for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
        if (!out.empty()) out += ' ';
        int image = 0, selected = 0;
        // Only the normal image is dumped; the selected image is read and dropped.
        tree.GetItemImage(i, image, selected);
        out += tree.GetItemText(i).str() + ":" + std::to_string(image);
        if (tree.ItemHasChildren(i)) out += "[" + Dump(tree, i) + "]";
    }
    return out;
}

std::string TreeOf(CWnd& page) {
    auto* tree = static_cast<CTreeCtrl*>(page.GetDlgItem(IDC_EXPORT_TREE));
    return Dump(*tree, TVI_ROOT);
}

// Rows of the chosen list, "name min max" each.
std::vector<std::string> Chosen(CWnd& page) {
    // Columns 1 and 2 are empty for a parameter with no limit, so such a row is the name followed
    // by two spaces, as in RxLev  .
    auto* list = static_cast<CListCtrl*>(page.GetDlgItem(IDC_EXPORT_CHOSEN));
    std::vector<std::string> rows;
    for (int r = 0; r < list->GetItemCount(); ++r)
        rows.push_back(list->GetItemText(r, 0).str() + " " + list->GetItemText(r, 1).str() + " " +
                       list->GetItemText(r, 2).str());
    return rows;
}

DWORD Buttons(CWnd& page) {
    // The flags are read from the parent sheet when the Do step runs, so each capture shows the
    // buttons at that point of the script.
    return static_cast<CPropertySheet*>(page.GetParent())->GetWizardButtons();
}

class TextExportWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The IE tables come from the configuration the build made, the
        // tree from the test's own folder.
        ASSERT_NE(g_project.GetIEID("RxLev"), kNoValue);
        testsupport::WriteFile(m_dir.Path("Orrery.xml"), kTree);
        m_env.emplace("LOGIO_CONFIG_DIR", m_dir.path());
        IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
        ILogfile* a = manager->CreateLogfile("/drive/a.log");
        // a.log gets three streams and b.log one; only the GSM stream gets rows.
        m_gsm = Stream(a, "UE1_GSM", "GSM");
        Stream(a, "UE1_TD", "TD-SCDMA");
        Stream(a, "UE1_DP", "DOUBLEPROTOCOL");
        Stream(manager->CreateLogfile("/drive/b.log"), "Scanner", "TD-SCDMA");
        for (int i = 0; i < 3; ++i) {
            auto* row = new CMemDataRow;
            row->SetRecordTime(kT0 + i);
            // Row i has time kT0 + i, RxLev -60, -90 and -120, RxQual 0 to 2, and LAC 4660 in
            // every row.
            row->AddIE(g_project.GetIEID("RxLev"), ShortFieldValue(static_cast<int16_t>(-60 - i * 30)));
            row->AddIE(g_project.GetIEID("RxQual"), ShortFieldValue(static_cast<int16_t>(i)));
            row->AddIE(g_project.GetIEID("GSM_LAC"), IntFieldValue(4660));
            // Rows are keyed from 1.
            m_gsm->GetRows()[i + 1] = row;
        }
        // These names are what the stream carries. The second page shows only carried parameters,
        // so GSM_MCC appears although no row holds a value for it.
        for (const char* ie : {"RxLev", "RxQual", "GSM_LAC", "GSM_MCC", "MsgName", "Longitude"})
            m_gsm->AddIEName(ie);
    }
    void TearDown() override {
        // Both log files made in SetUp are removed by path.
        IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
        manager->RemoveLogfile("/drive/a.log");
        manager->RemoveLogfile("/drive/b.log");
    }
    // Makes a stream, sets its protocol and adds it to the log; the protocol decides which part of
    // the tree the second page offers.
    static IDataStream* Stream(ILogfile* log, const char* name, const char* protocol) {
        IDataStream* s = CStreamManagerCreator::CreateStreamManager()->CreateStream(name, 1);
        s->SetProtocol(protocol);
        log->AddStream(s);
        return s;
    }
    std::string Out() { return m_dir.Path("out.txt"); }

    // Record times are formatted in UTC, so the expected files do not depend on the machine's
    // zone.
    testsupport::ScopedTimeZone m_tz{"UTC0"};
    testsupport::TempDir m_dir{"textexportwizard"};
    // Set in SetUp once the temp folder holds the tree.
    std::optional<testsupport::ScopedEnv> m_env;
    IDataStream* m_gsm = nullptr;
    CIOManager m_io;
};

}  // namespace

TEST_F(TextExportWizardTest, ExportsTheChosenStreamThroughTheThreeSteps) {
    // The sheet script walks the three pages in order; the file dialog and message expectations
    // are set up before ExportTxt runs the wizard.
    platform::ui::ScriptedUi ui;
    std::string streams, params, chosen;
    DWORD before = 0, onStream = 0, onLog = 0, second = 0, third = 0;
    std::vector<std::string> list;
    ui.ExpectSheet(kWizard)
        .Do([&](CWnd& page) {
            streams = TreeOf(page);
            before = Buttons(page);
        })
        .Select(IDC_EXPORT_TREE, "日志文件/a.log")
        .Do([&](CWnd& page) { onLog = Buttons(page); })
        .Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM")
        .Do([&](CWnd& page) { onStream = Buttons(page); })
        .Next()
        .Do([&](CWnd& page) {
            params = TreeOf(page);
            second = Buttons(page);
        })
        .Select(IDC_EXPORT_TREE, "UE1_GSM/GSM/GSM_Serving_Cell/Radio/RxLev")
        .Click(IDC_EXPORT_ADD)
        // A group adds what the stream carries and is not chosen yet.
        .Select(IDC_EXPORT_TREE, "UE1_GSM/GSM/GSM_Serving_Cell/Radio")
        .SelectAlso(IDC_EXPORT_TREE, "UE1_GSM/GSM/GSM_Serving_Cell/Cell_Identity")
        .Click(IDC_EXPORT_ADD)
        .Do([&](CWnd& page) { list = Chosen(page); })
        .Next()
        .Do([&](CWnd& page) { third = Buttons(page); })
        .Click(IDC_EXPORT_SEP_COMMA)
        .Click(IDC_EXPORT_BROWSE)
        .Finish();
    // Browse opens a save dialog with its own title, answered with the output path; the success
    // message follows Finish.
    ui.ExpectFileDialog().Save().Title("新建文本文件").Answer(Out().c_str());
    ui.ExpectMessage(kDone).Icon(MB_ICONINFORMATION);
    EXPECT_EQ(m_io.ExportTxt(), 1);

    // No double-protocol stream is offered; a stream must be chosen.
    EXPECT_EQ(streams, "日志文件:5[a.log:3[UE1_GSM:4 UE1_TD:4] b.log:3[Scanner:4]]");
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(onLog, 0u);
    // The buttons stay off on the root and on a log file; only a stream enables Next.
    EXPECT_EQ(onStream, static_cast<DWORD>(PSWIZB_NEXT));
    // Only the stream's protocol, only what it carries, no text IE and no
    // fixed column; stream levels dissolve, events hide what they hold.
    EXPECT_EQ(params,
              "UE1_GSM:4[GSM:0[GSM_Serving_Cell:1[Cell_Identity:1[GSM_LAC:2] "
              "Radio:1[RxLev:2 RxQual:2]] Extra:1[GSM_MCC:2]]]");
    EXPECT_EQ(second, static_cast<DWORD>(PSWIZB_BACK));
    // The group adds GSM_LAC and RxQual in tree order, Cell_Identity before Radio, and skips
    // RxLev, which is already chosen.
    EXPECT_EQ(list, (std::vector<std::string>{"RxLev  ", "GSM_LAC  ", "RxQual  "}));
    // Finish is disabled on the third page until a file is named; these flags were read before
    // Browse.
    EXPECT_EQ(third, static_cast<DWORD>(PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
    // Comma separators: the fixed columns RecordTime, Longitude and Latitude lead the header and
    // Distance and TimeStamp close it, with a space for each empty value.
    EXPECT_EQ(testsupport::ReadFile(Out()),
              "RecordTime,Longitude,Latitude,RxLev,GSM_LAC,RxQual,Distance,TimeStamp\r\n"
              "2021-03-05 08:16:55.000, , ,-60,4660,0, , \r\n"
              "2021-03-05 08:16:56.000, , ,-90,4660,1, , \r\n"
              "2021-03-05 08:16:57.000, , ,-120,4660,2, , \r\n");
}

TEST_F(TextExportWizardTest, ChosenListButtonsAndLimits) {
    // Adding the whole stream chooses every carried parameter that is neither text nor fixed, in
    // tree order; the list edits that follow are checked through snapshots.
    platform::ui::ScriptedUi ui;
    std::vector<std::string> added, removed, up, down, limited;
    DWORD cleared = 0;
    LRESULT refused = 0;
    ui.ExpectSheet(kWizard)
        .Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM")
        .Next()
        // Next is disabled with nothing chosen; behind it the step refuses too.
        .Do([&](CWnd& page) { refused = static_cast<CTextExportWizPage2&>(page).OnWizardNext(); })
        .Select(IDC_EXPORT_TREE, "UE1_GSM")
        .Click(IDC_EXPORT_ADD)
        .Do([&](CWnd& page) { added = Chosen(page); })
        .Click(IDC_EXPORT_CLEAR)
        .Do([&](CWnd& page) { cleared = Buttons(page); })
        .Click(IDC_EXPORT_ADD)
        .Select(IDC_EXPORT_CHOSEN, "GSM_LAC")
        .Click(IDC_EXPORT_REMOVE)
        .Do([&](CWnd& page) { removed = Chosen(page); })
        .Click(IDC_EXPORT_ADD)  // GSM_LAC again, at the end
        // Two rows up: the first stays, the block keeps its order.
        .Select(IDC_EXPORT_CHOSEN, "RxLev")
        .SelectAlso(IDC_EXPORT_CHOSEN, "RxQual")
        .Click(IDC_EXPORT_UP)
        .Do([&](CWnd& page) { up = Chosen(page); })
        .Select(IDC_EXPORT_CHOSEN, "GSM_MCC")
        .Click(IDC_EXPORT_DOWN)
        .Click(IDC_EXPORT_DOWN)  // already last
        .Do([&](CWnd& page) { down = Chosen(page); })
        .DoubleClick(IDC_EXPORT_CHOSEN, "RxLev")
        .DoubleClick(IDC_EXPORT_CHOSEN, "GSM_MCC")  // cancelled: no limit
        .Do([&](CWnd& page) { limited = Chosen(page); })
        .Next()
        .Click(IDC_EXPORT_BROWSE)
        .Finish();
    // The messages and dialogs come in the order the script raises them: the refusal, the limit
    // for RxLev, the cancelled limit for GSM_MCC, Browse, then success.
    ui.ExpectMessage("请选择要导出的参数！").Icon(MB_ICONEXCLAMATION);
    ui.ExpectDialog(IDD_SEL_EXPORT).SetText(IDC_SEL_MIN, "-100").SetText(IDC_SEL_MAX, "-70").Ok();
    ui.ExpectDialog(IDD_SEL_EXPORT).Cancel();
    ui.ExpectFileDialog().Answer(Out().c_str());
    ui.ExpectMessage(kDone);
    // The separator is left at its default, so the file below is tab-separated, and RxLev values
    // outside the limit are written as -255.
    EXPECT_EQ(m_io.ExportTxt(), 1);

    // OnWizardNext returns -1 to stay on the page.
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(added, (std::vector<std::string>{"GSM_LAC  ", "RxLev  ", "RxQual  ", "GSM_MCC  "}));
    EXPECT_EQ(cleared, static_cast<DWORD>(PSWIZB_BACK));
    EXPECT_EQ(removed, (std::vector<std::string>{"RxLev  ", "RxQual  ", "GSM_MCC  "}));
    // RxLev is already first, so moving it and RxQual up leaves the order as it was.
    EXPECT_EQ(up, (std::vector<std::string>{"RxLev  ", "RxQual  ", "GSM_MCC  ", "GSM_LAC  "}));
    // Moving GSM_MCC down once swaps it with GSM_LAC; the second press changes nothing.
    EXPECT_EQ(down, (std::vector<std::string>{"RxLev  ", "RxQual  ", "GSM_LAC  ", "GSM_MCC  "}));
    EXPECT_EQ(limited, (std::vector<std::string>{"RxLev -100.00 -70.00", "RxQual  ", "GSM_LAC  ",
                                                 "GSM_MCC  "}));
    // -60 lies above the limit, -120 below.
    EXPECT_EQ(testsupport::ReadFile(Out()),
              "RecordTime\tLongitude\tLatitude\tRxLev\tRxQual\tGSM_LAC\tGSM_MCC\tDistance\tTimeStamp\r\n"
              "2021-03-05 08:16:55.000\t \t \t-255\t0\t4660\t \t \t \r\n"
              "2021-03-05 08:16:56.000\t \t \t-90\t1\t4660\t \t \t \r\n"
              "2021-03-05 08:16:57.000\t \t \t-255\t2\t4660\t \t \t \r\n");
}

TEST(SelExportDialogTest, BoundsMustLieInsideTheValidRange) {
    CLogioResourceGuard guard;
    // Each case fills both bounds and presses Ok; lo and hi are the limit expected when the case
    // is accepted.
    const struct {
        const char* min;
        const char* max;
        bool accepted;
        double lo, hi;
    } cases[] = {
        {"", "", true, -110, -47},  // empty bounds are the valid ones
        {"-100", "-70", true, -100, -70},
        {"-110", "-110", true, -110, -110},
        {"-111", "", false, 0, 0},  // below the valid minimum
        {"", "-40", false, 0, 0},   // above the valid maximum
        {"-60", "-80", false, 0, 0},
        {"abc", "", false, 0, 0},
        {"-90x", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh script for each case, so no expectation carries over.
        platform::ui::ScriptedUi ui;
        CString shownMin, shownValid;
        // The Do step reads the fields before they are overwritten: the minimum is empty for an
        // unset limit, and the valid minimum is shown with six decimals.
        DialogScript& script = ui.ExpectDialog(IDD_SEL_EXPORT)
                                   .Do([&](CWnd& dlg) {
                                       shownMin = dlg.GetDlgItem(IDC_SEL_MIN)->GetWindowText();
                                       shownValid =
                                           dlg.GetDlgItem(IDC_SEL_VALID_MIN)->GetWindowText();
                                   })
                                   .SetText(IDC_SEL_MIN, c.min)
                                   .SetText(IDC_SEL_MAX, c.max)
                                   .Ok();
        if (!c.accepted) {
            // A refused Ok keeps the dialog open with an error message, so Cancel closes it and
            // DoModal returns IDCANCEL.
            script.Cancel();
            ui.ExpectMessage("门限值设置错误，请重设！").Icon(MB_ICONEXCLAMATION);
        }
        // Valid range -110 to -47 and no limit yet; empty bounds then take the valid range, as the
        // first case shows.
        CSelExportDialog dialog("RxLev", -110, -47, {"RxLev", kNoValueD, kNoValueD});
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.min << " " << c.max;
        EXPECT_EQ(shownMin, "");
        EXPECT_EQ(shownValid, "-110.000000");
        if (c.accepted) {
            EXPECT_EQ(dialog.GetLimit().strName, "RxLev");
            EXPECT_EQ(dialog.GetLimit().dMin, c.lo);
            EXPECT_EQ(dialog.GetLimit().dMax, c.hi);
        }
    }
}

TEST_F(TextExportWizardTest, ThirdStepSeparatorsTitleAndUnits) {
    platform::ui::ScriptedUi ui;
    // The initial values are the opposite of the expected ones, so the checks fail if a Do step
    // never ran.
    bool unitsEnabled = true, unitsChecked = true, unitsBack = false;
    ui.ExpectSheet(kWizard)
        .Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM")
        .Next()
        .Select(IDC_EXPORT_TREE, "UE1_GSM/GSM/GSM_Serving_Cell/Radio/RxLev")
        .Click(IDC_EXPORT_ADD)
        .Next()
        .Click(IDC_EXPORT_BROWSE)
        .Check(IDC_EXPORT_UNITS)
        .Check(IDC_EXPORT_TITLE, false)
        .Do([&](CWnd& page) {
            // Unchecking the title disables the units box and clears it; checking the title again
            // enables it.
            unitsEnabled = page.GetDlgItem(IDC_EXPORT_UNITS)->IsWindowEnabled();
            unitsChecked = page.IsDlgButtonChecked(IDC_EXPORT_UNITS);
        })
        .Check(IDC_EXPORT_TITLE)
        .Do([&](CWnd& page) { unitsBack = page.GetDlgItem(IDC_EXPORT_UNITS)->IsWindowEnabled(); })
        .Check(IDC_EXPORT_TITLE, false)
        .Click(IDC_EXPORT_SEP_CUSTOM)
        .Finish()  // the custom edit is empty
        .SetText(IDC_EXPORT_CUSTOM_SEP, "a")
        .SetText(IDC_EXPORT_CUSTOM_SEP, "-")
        .Check(IDC_EXPORT_FILL)
        .Finish();
    ui.ExpectFileDialog().Answer(Out().c_str());
    // The first message follows Finish with the custom separator empty, the second follows the
    // custom edit receiving a; the dash is accepted.
    ui.ExpectMessage("请设定文本分隔符！").Icon(0);
    ui.ExpectMessage("请输入一个符号").Icon(0);
    ui.ExpectMessage(kDone);
    EXPECT_EQ(m_io.ExportTxt(), 1);
    EXPECT_FALSE(unitsEnabled);
    EXPECT_FALSE(unitsChecked);
    EXPECT_TRUE(unitsBack);
    // The title box ends unchecked, so there is no header row, and the dash separates the fields.
    EXPECT_EQ(testsupport::ReadFile(Out()),
              "2021-03-05 08:16:55.000-  -  - -60-  -  \r\n"
              "2021-03-05 08:16:56.000-  -  - -90-  -  \r\n"
              "2021-03-05 08:16:57.000-  -  - -120-  -  \r\n");
}

// What Finish of the third step refuses, each with its text. Without a file
// named Finish is disabled as well; the page refuses it all the same.
TEST_F(TextExportWizardTest, ThirdStepFinishRefusals) {
    const struct {
        const char* what;
        bool browse;      // a file is named
        bool noSep;       // the custom separator chosen and left empty
        bool finishable;  // the Finish button is enabled
        const char* message;
    } cases[] = {
        {"no file named", false, false, false, "请指定输出的文本文件名称！"},
        {"no file named nor separator", false, true, false, "请指定输出的文本文件名称！"},
        {"no separator", true, true, true, "请设定文本分隔符！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ui::ScriptedUi ui;
        BOOL finished = TRUE;
        // Starting from the opposite of the expected value proves that the Do step set it.
        bool finishable = !c.finishable;
        DialogScript& script =
            ui.ExpectSheet(kWizard)
                .Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM")
                .Next()
                .Select(IDC_EXPORT_TREE, "UE1_GSM/GSM/GSM_Serving_Cell/Radio/RxLev")
                .Click(IDC_EXPORT_ADD)
                .Next();
        // Browse and the custom separator are clicked only where the case asks for them.
        if (c.browse) script.Click(IDC_EXPORT_BROWSE);
        if (c.noSep) script.Click(IDC_EXPORT_SEP_CUSTOM);
        script
            .Do([&](CWnd& page) {
                auto& sheet = *static_cast<CPropertySheet*>(page.GetParent());
                finishable = (sheet.GetWizardButtons() & PSWIZB_FINISH) != 0;
                // Finish is called on the page directly because the button may be disabled; the
                // page must refuse in every case.
                finished = static_cast<CTextExportWizPage3&>(page).OnWizardFinish();
            })
            .Cancel();
        if (c.browse) ui.ExpectFileDialog().Answer(Out().c_str());
        // Where both the file and the separator are missing, only the file message is expected.
        ui.ExpectMessage(c.message).Icon(0);
        EXPECT_EQ(m_io.ExportTxt(), 0);
        EXPECT_FALSE(finished);
        EXPECT_EQ(finishable, c.finishable);
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

TEST_F(TextExportWizardTest, FailuresAndCancel) {
    // The output folder goes away before Finish: a failure, not a success.
    {
        platform::ui::ScriptedUi ui;
        // The folder exists when Browse is answered but is removed before Finish, so the write
        // fails, a stop message is shown and ExportTxt returns 0.
        const std::string folder = m_dir.Path("gone");
        std::filesystem::create_directory(folder);
        ui.ExpectSheet(kWizard)
            .Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM")
            .Next()
            .Select(IDC_EXPORT_TREE, "UE1_GSM")
            .Click(IDC_EXPORT_ADD)
            .Next()
            .Click(IDC_EXPORT_BROWSE)
            .Do([&](CWnd&) { std::filesystem::remove(folder); })
            .Finish();
        ui.ExpectFileDialog().Answer((folder + "/out.txt").c_str());
        ui.ExpectMessage(kFailed).Icon(MB_ICONSTOP);
        EXPECT_EQ(m_io.ExportTxt(), 0);
    }
    // Cancel writes nothing and says nothing.
    {
        platform::ui::ScriptedUi ui;
        // No messages are expected after Cancel.
        ui.ExpectSheet(kWizard).Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM").Next().Cancel();
        EXPECT_EQ(m_io.ExportTxt(), 0);
    }
    // No tree file: the second step cannot show the parameters.
    {
        // The tree file is removed before the sheet opens, so moving to the second page shows the
        // load failure.
        std::remove(m_dir.Path("Orrery.xml").c_str());
        platform::ui::ScriptedUi ui;
        ui.ExpectSheet(kWizard).Select(IDC_EXPORT_TREE, "日志文件/a.log/UE1_GSM").Next();
        ui.ExpectMessage("加载参数配置文件失败！不能正常显示参数").Icon(MB_ICONSTOP);
        EXPECT_EQ(m_io.ExportTxt(), 0);
    }
}
