// The log merge dialog: the checks of each chosen file, the order of the
// lists, moving and removing rows, and the merge with its messages.
#include "logio/tools/CombineFileDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "logio/facade/IOManager.h"
#include "logio/res/LogioResources.h"
#include "logio/res/ToolResources.h"
#include "logio/tools/LogfilePartitionDlg.h"
#include "platform/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

using namespace testsupport;
using platform::ui::DialogScript;
using platform::ui::ScriptedUi;

namespace {

// Header kind bytes. The tests show stored logs accepted in the LTE list (kind 0) and CS logs in
// the automatic-test list (kind 1); each is refused in the other list with the mismatch message.
constexpr uint8_t kStored = logstore::LOG_KIND_STORED;
constexpr uint8_t kCs = logstore::LOG_KIND_CS;

class CombineTest : public ::testing::Test {
protected:
    CString Path(const char* name) const { return dir.Path(name); }
    // A log of 2024-03-05 whose records, numbered from first on, lie at the times.
    CString Log(const char* name, std::vector<uint32_t> times, int first = 0,
                uint32_t version = 160, int testType = 1, uint8_t kind = kStored) {
        // Writes the header and one record per time. Times come from Ms(hours, minutes, seconds[,
        // ms]), and the records' sequence numbers run upward from first, which SeqNos reads back
        // after a merge or cut.
        const CString path = Path(name);
        WriteLog(path, LogHeaderOf(version, testType, kind), times, first);
        return path;
    }
    CString Log(const char* name, uint32_t version, int testType, uint8_t kind = kStored) {
        // Writes two records five seconds apart, for cases where only the header's version, test
        // type and kind matter.
        return Log(name, {Ms(8, 0, 0), Ms(8, 0, 5)}, 0, version, testType, kind);
    }
    // The user picks files in one selection of the add dialog.
    void ExpectChosen(ScriptedUi& ui, std::vector<CString> paths) {
        // The add button must open an Open dialog with this title; several paths in one answer
        // stand for a multiple selection.
        ui.ExpectFileDialog().Open().Title("选择日志文件").Answer(std::move(paths));
    }
    INT_PTR Run(CCombineFileDialog& dialog) {
        // The guard makes logio's module the resource module for the whole of DoModal, so the
        // dialog template that ToolResources.cpp adds there is found.
        CLogioResourceGuard resources;
        return dialog.DoModal();
    }
    // The cast is unchecked, so id must name a list view control.
    static CListCtrl& List(CWnd& w, UINT id) { return *static_cast<CListCtrl*>(w.GetDlgItem(id)); }
    static std::vector<CString> Column(CWnd& w, UINT id, int column) {
        std::vector<CString> out;
        CListCtrl& list = List(w, id);
        for (int row = 0; row < list.GetItemCount(); ++row)
            out.push_back(list.GetItemText(row, column));
        return out;
    }
    // IDOK is the merge button; the tests expect it disabled until Browse has set a new path.
    static bool MergeEnabled(CWnd& w) { return w.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }

    // Pins the local zone, so the start and end columns show the same text on every machine.
    ScopedTimeZone zone{"CST-8"};
    TempDir dir{"combine"};
};

}  // namespace

TEST_F(CombineTest, StartsWithTheLteListAndItsColumns) {
    ScriptedUi ui;
    ui.ExpectDialog(IDD_COMBINE_FILE, "合并日志文件")
        .Do([](CWnd& w) {
            auto* kind = static_cast<CComboBox*>(w.GetDlgItem(IDC_COMBINE_KIND));
            ASSERT_EQ(kind->GetCount(), 2);
            EXPECT_EQ(kind->GetLBText(0), CString("LTE日志"));
            EXPECT_EQ(kind->GetLBText(1), CString("自动路测日志"));
            // The LTE kind is selected at start, which is why its list is the visible one.
            EXPECT_EQ(kind->GetCurSel(), 0);
            EXPECT_TRUE(w.GetDlgItem(IDC_COMBINE_LTE_LIST)->IsWindowVisible());
            EXPECT_FALSE(w.GetDlgItem(IDC_COMBINE_CS_LIST)->IsWindowVisible());
            EXPECT_FALSE(MergeEnabled(w));
            const char* headings[] = {"合并顺序", "文件名", "路径", "类型", "起始时间", "结束时间"};
            for (UINT id : {IDC_COMBINE_LTE_LIST, IDC_COMBINE_CS_LIST}) {
                CListCtrl& list = List(w, id);
                ASSERT_EQ(list.GetColumnCount(), 6);
                for (int c = 0; c < 6; ++c) {
                    EXPECT_EQ(list.GetColumnHeading(c), CString(headings[c]));
                    // Column 0 holds the merge order and is 100 wide and centred; the five other
                    // columns are 150 wide.
                    EXPECT_EQ(list.GetColumnWidth(c), c == 0 ? 100 : 150);
                }
                EXPECT_EQ(list.GetColumnFormat(0), LVCFMT_CENTER);
            }
        })
        .Cancel();
    CCombineFileDialog dialog;
    EXPECT_EQ(Run(dialog), IDCANCEL);
}

// Each file alone in a fresh dialog: accepted with its type text, or refused
// with its code's message.
TEST_F(CombineTest, ChecksOfEachFile) {
    // A file with no log header at all is refused with the same message as a wrong test type.
    std::ofstream(Path("text.log")) << "not a log\n";
    // Version 131 is accepted and 130 refused, and version 600 reads as a merged log. Test types 0
    // to 2 are accepted and 3 is refused. A CS log without records passes the kind check but fails
    // to open.
    const struct Case {
        const char* what;
        CString path;
        int kind;              // the kind selected
        const char* typeText;  // accepted: the text of column 类型
        const char* message;   // refused: the message's format (%s: the path)
        const char* caption;
    } cases[] = {
        {"version 160 outdoor", Log("a.log", 160, 1), 0, "室外测试日志", nullptr, nullptr},
        {"version 131 indoor", Log("b.log", 131, 2), 0, "室内测试日志", nullptr, nullptr},
        {"test type 0", Log("c.log", 160, 0), 0, "未知类型日志", nullptr, nullptr},
        {"merged outdoor", Log("d.log", 600, 1), 0, "合并过的室外测试日志", nullptr, nullptr},
        {"merged indoor", Log("e.log", 600, 2), 0, "合并过的室内测试日志", nullptr, nullptr},
        {"automatic-test log", Log("f.log", 160, 1, kCs), 1, "室外测试日志", nullptr, nullptr},
        {"version 130", Log("g.log", 130, 1), 0, nullptr, "%s日志文件版本过低，不能合并!",
         "版本错误"},
        {"test type 3", Log("h.log", 160, 3), 0, nullptr, "%s日志文件类型错误!", "类型错误"},
        {"not a log", Path("text.log"), 0, nullptr, "%s日志文件类型错误!", "类型错误"},
        {"automatic-test log as LTE", Log("i.log", 160, 1, kCs), 0, nullptr,
         "%s日志文件类型与选择类型不符!", "类型错误"},
        {"stored log as automatic-test", Log("j.log", 160, 1), 1, nullptr,
         "%s日志文件类型与选择类型不符!", "类型错误"},
        {"automatic-test log without records", Log("k.log", {}, 0, 160, 1, kCs), 1, nullptr,
         "%s日志文件打开异常!", "Corvane Zivo"},
    };
    // Each case runs in a fresh dialog and script, so a refused file leaves the list empty and the
    // type column yields no text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UINT listId = c.kind == 1 ? IDC_COMBINE_CS_LIST : IDC_COMBINE_LTE_LIST;
        ScriptedUi ui;
        ui.ExpectDialog(IDD_COMBINE_FILE)
            .Select(IDC_COMBINE_KIND, c.kind)
            .Click(IDC_COMBINE_ADD)
            .Do([&](CWnd& w) {
                const std::vector<CString> types = Column(w, listId, CCombineFileDialog::COL_TYPE);
                if (c.typeText) {
                    EXPECT_EQ(types, std::vector<CString>{c.typeText});
                    EXPECT_EQ(Column(w, listId, CCombineFileDialog::COL_PATH),
                              std::vector<CString>{c.path});
                } else {
                    EXPECT_TRUE(types.empty());
                }
            })
            .Cancel();
        ExpectChosen(ui, {c.path});
        // Only a refused file raises a message, and the message shows the full path in place of
        // %s.
        if (c.message)
            ui.ExpectMessage(CString::Formatted(c.message, c.path))
                .Caption(c.caption)
                .Icon(MB_ICONWARNING);
        CCombineFileDialog dialog;
        Run(dialog);
    }
}

// Test type 0 fixes nothing, so unknown is accepted. Outdoor (1) then fixes the type, and from
// then on both unknown2 (0) and indoor (2) are refused as differing from the earlier files.
TEST_F(CombineTest, TheFirstKnownTestTypeIsFixedUntilTheListIsEmpty) {
    const CString unknown = Log("a.log", {Ms(8, 0, 0)}, 0, 160, 0);
    const CString outdoor = Log("b.log", {Ms(9, 0, 0)}, 0, 160, 1);
    const CString unknown2 = Log("c.log", {Ms(10, 0, 0)}, 0, 160, 0);
    const CString indoor = Log("d.log", {Ms(11, 0, 0)}, 0, 160, 2);
    const char* other = "%s日志文件类型与前面文件类型不一致，不能合并!";
    ScriptedUi ui;
    CCombineFileDialog dialog;
    ui.ExpectDialog(IDD_COMBINE_FILE)
        .Click(IDC_COMBINE_ADD)
        .Do([&](CWnd& w) {
            EXPECT_EQ(Column(w, IDC_COMBINE_LTE_LIST, CCombineFileDialog::COL_PATH),
                      (std::vector<CString>{unknown, outdoor}));
            EXPECT_EQ(dialog.GetFixedTestType(), 1);
        })
        // Down to one row: no merge; none: the test type is free again.
        .Select(IDC_COMBINE_LTE_LIST, "1")
        .Click(IDC_COMBINE_REMOVE)
        .Do([&](CWnd& w) {
            // The list sorts by start time, so row 1 was unknown (8:00). Once it is removed,
            // outdoor moves up and is renumbered 1, and the fixed type stays 1 while any row
            // remains.
            EXPECT_EQ(dialog.GetPaths(0), std::vector<CString>{outdoor});
            EXPECT_EQ(Column(w, IDC_COMBINE_LTE_LIST, 0), std::vector<CString>{"1"});
            EXPECT_FALSE(MergeEnabled(w));
            EXPECT_EQ(dialog.GetFixedTestType(), 1);
        })
        .Select(IDC_COMBINE_LTE_LIST, "1")
        .Click(IDC_COMBINE_REMOVE)
        .Do([&](CWnd&) { EXPECT_EQ(dialog.GetFixedTestType(), 0); })
        .Click(IDC_COMBINE_ADD)
        .Do([&](CWnd&) { EXPECT_EQ(dialog.GetPaths(0), std::vector<CString>{indoor}); })
        .Cancel();
    ExpectChosen(ui, {unknown, outdoor, unknown2, indoor});
    ui.ExpectMessage(CString::Formatted(other, unknown2)).Caption("类型错误");
    ui.ExpectMessage(CString::Formatted(other, indoor)).Caption("类型错误");
    // Each removal asks for confirmation, and IDYES lets it go ahead.
    ui.ExpectMessage("是否从列表中删除选中的日志文件？").Buttons(MB_YESNO).Answer(IDYES);
    ui.ExpectMessage("是否从列表中删除选中的日志文件？").Answer(IDYES);
    // With the list empty the type is free again, so indoor, refused before, is now accepted.
    ExpectChosen(ui, {indoor});
    Run(dialog);
}

TEST_F(CombineTest, RowsFollowTheStartTimeAndMoveOnRequest) {
    // c is chosen first but starts last, and rows are ordered by start time, so the list reads a,
    // b, c. c's end column comes from its last record, milliseconds included.
    const CString c = Log("c.log", {Ms(10, 0, 0), Ms(10, 30, 0, 250)});
    const CString a = Log("a.log", {Ms(8, 0, 0)});
    const CString b = Log("b.log", {Ms(9, 0, 0)});
    ScriptedUi ui;
    CCombineFileDialog dialog;
    const UINT list = IDC_COMBINE_LTE_LIST;
    ui.ExpectDialog(IDD_COMBINE_FILE)
        .Click(IDC_COMBINE_ADD)
        .Click(IDC_COMBINE_ADD)  // b again: left out without a word
        .Do([&](CWnd& w) {
            EXPECT_EQ(dialog.GetPaths(0), (std::vector<CString>{a, b, c}));
            EXPECT_EQ(Column(w, list, 0), (std::vector<CString>{"1", "2", "3"}));
            EXPECT_EQ(Column(w, list, 1), (std::vector<CString>{"a.log", "b.log", "c.log"}));
            EXPECT_EQ(Column(w, list, 4)[2], CString("2024.03.05 10:00:00.000"));
            EXPECT_EQ(Column(w, list, 5)[2], CString("2024.03.05 10:30:00.250"));
            EXPECT_EQ(List(w, list).GetItemImage(0), 3);
        })
        .Select(list, "3")
        .Click(IDC_COMBINE_UP)
        .Do([&](CWnd& w) {
            // Moving c up swaps it with b. The numbers in column 0 stay 1 to 3 because they give
            // the position, and the selection follows c to row 2 alone.
            EXPECT_EQ(dialog.GetPaths(0), (std::vector<CString>{a, c, b}));
            EXPECT_EQ(Column(w, list, 0), (std::vector<CString>{"1", "2", "3"}));
            EXPECT_EQ(Column(w, list, 2), (std::vector<CString>{a, c, b}));
            EXPECT_EQ(List(w, list).GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED),
                      LVIS_SELECTED | LVIS_FOCUSED);
            EXPECT_EQ(List(w, list).GetSelectedCount(), 1u);
        })
        .Click(IDC_COMBINE_UP)
        .Click(IDC_COMBINE_UP)  // already the first row: nothing moves
        .Do([&](CWnd&) {
            // Two moves up bring c to the top; a third move at the first row does nothing.
            EXPECT_EQ(dialog.GetPaths(0), (std::vector<CString>{c, a, b}));
        })
        .Select(list, "1")
        .SelectAlso(list, "2")
        .Click(IDC_COMBINE_DOWN)
        .Click(IDC_COMBINE_DOWN)  // the last row is selected: nothing moves
        .Do([&](CWnd& w) {
            // With c and a selected, Down moves the block past b, giving b, c, a. The second Down
            // does nothing because a, now the last row, is among the selected rows.
            EXPECT_EQ(dialog.GetPaths(0), (std::vector<CString>{b, c, a}));
            EXPECT_EQ(Column(w, list, 2), (std::vector<CString>{b, c, a}));
        })
        .Cancel();
    ExpectChosen(ui, {c, a, b});
    ExpectChosen(ui, {b});
    Run(dialog);
}

// The file is refused; the files chosen with it before and after stay.
TEST_F(CombineTest, ARefusedFileKeepsTheOthersOfItsSelection) {
    // For the automatic-test list the bad file is a CS log without records, and for the LTE list
    // it is a version 120 log, so each list's own refusal is exercised.
    for (const bool cs : {false, true}) {
        SCOPED_TRACE(cs ? "automatic-test logs" : "LTE logs");
        const uint8_t kind = cs ? kCs : kStored;
        const CString a = Log("a.log", {Ms(8, 0, 0)}, 0, 160, 1, kind);
        const CString bad = cs ? Log("bad.log", {}, 0, 160, 1, kCs) : Log("bad.log", 120, 1);
        const CString b = Log("b.log", {Ms(9, 0, 0)}, 0, 160, 1, kind);
        ScriptedUi ui;
        CCombineFileDialog dialog;
        ui.ExpectDialog(IDD_COMBINE_FILE)
            .Select(IDC_COMBINE_KIND, cs ? 1 : 0)
            .Click(IDC_COMBINE_ADD)
            .Cancel();
        ExpectChosen(ui, {a, bad, b});
        ui.ExpectMessage(
            CString::Formatted(cs ? "%s日志文件打开异常!" : "%s日志文件版本过低，不能合并!", bad));
        Run(dialog);
        // The dialog keeps its lists after DoModal returns, so the paths can be read once it has
        // closed.
        EXPECT_EQ(dialog.GetPaths(cs ? 1 : 0), (std::vector<CString>{a, b}));
    }
}

TEST_F(CombineTest, TooManyFilesForTheNameBufferAskAgain) {
    const CString a = Log("a.log", 160, 1);
    ScriptedUi ui;
    CCombineFileDialog dialog;
    ui.ExpectDialog(IDD_COMBINE_FILE).Click(IDC_COMBINE_ADD).Cancel();
    ui.ExpectFileDialog()
        .Open()
        .Title("选择日志文件")
        .Inspect([](const platform::ui::FileDialogRequest& r) {
            // The add dialog gets a name buffer of 65535 with multiple selection on; Overflow then
            // reports the selection as too large for it.
            EXPECT_EQ(r.bufferSize, 65535u);
            EXPECT_TRUE(r.flags & OFN_ALLOWMULTISELECT);
        })
        .Overflow();
    ui.ExpectMessage("选择文件个数过多，请减少文件个数后重试!")
        .Caption("Corvane Zivo")
        .Icon(MB_ICONWARNING);
    // After the warning, the same Add click opens the file dialog again, and this second answer is
    // what lands in the list.
    ExpectChosen(ui, {a});
    Run(dialog);
    EXPECT_EQ(dialog.GetPaths(0), std::vector<CString>{a});
}

TEST_F(CombineTest, MergesTheVisibleListInItsOrderAndClearsIt) {
    for (const bool cs : {false, true}) {
        SCOPED_TRACE(cs ? "automatic-test logs" : "LTE logs");
        const uint8_t kind = cs ? kCs : kStored;
        const CString a = Log("a.log", {Ms(8, 0, 0), Ms(8, 0, 1)}, 0, 160, 1, kind);
        // b's records are numbered from 10, so the merged log's sequence numbers show which source
        // each record came from.
        const CString b = Log("b.log", {Ms(9, 0, 0), Ms(9, 0, 1)}, 10, 160, 1, kind);
        const CString merged = Path("merged.log");
        std::filesystem::remove(merged.GetString());
        ScriptedUi ui;
        CCombineFileDialog dialog;
        ui.ExpectDialog(IDD_COMBINE_FILE)
            .Select(IDC_COMBINE_KIND, cs ? 1 : 0)
            .Click(IDC_COMBINE_ADD)
            .Do([](CWnd& w) { EXPECT_FALSE(MergeEnabled(w)); })  // no new file yet
            .Click(IDC_COMBINE_BROWSE)
            .Do([&](CWnd& w) {
                EXPECT_TRUE(MergeEnabled(w));
                EXPECT_EQ(w.GetDlgItem(IDC_COMBINE_NEW_PATH)->GetWindowText(), merged);
            })
            .Click(IDOK)
            .Do([&](CWnd& w) {
                // A full success empties the visible list and the new path field, and disables
                // merge again.
                EXPECT_TRUE(dialog.GetPaths(cs ? 1 : 0).empty());
                EXPECT_EQ(List(w, cs ? IDC_COMBINE_CS_LIST : IDC_COMBINE_LTE_LIST).GetItemCount(),
                          0);
                EXPECT_TRUE(w.GetDlgItem(IDC_COMBINE_NEW_PATH)->GetWindowText().IsEmpty());
                EXPECT_FALSE(MergeEnabled(w));
            })
            .Cancel();
        // The files are chosen as b, a but merged as a, b, giving 0, 1, 10, 11: the merge follows
        // the list, which sorts by start time.
        ExpectChosen(ui, {b, a});
        // A name typed without extension gets ".log".
        ui.ExpectFileDialog().Save().Title("新建日志文件").Answer(Path("merged"));
        // The success message names the file without its directory.
        ui.ExpectMessage("合并日志文件 merged.log 成功！").Caption("Corvane Zivo").Icon(0);
        Run(dialog);
        // 0 reports a full success.
        EXPECT_EQ(dialog.GetMergeResult(), 0);
        EXPECT_EQ(SeqNos(merged), (std::vector<int>{0, 1, 10, 11}));
    }
}

TEST_F(CombineTest, RefusedMergesKeepTheListAndTheNewPath) {
    const CString a = Log("a.log", {Ms(8, 0, 0), Ms(8, 0, 1), Ms(8, 0, 2)});
    const CString b = Log("b.log", {Ms(9, 0, 0), Ms(9, 0, 1), Ms(9, 0, 2)}, 10);
    // A damaged record in the middle of c.
    const CString c = Log("c.log", {Ms(10, 0, 0), Ms(10, 0, 1), Ms(10, 0, 2)}, 20);
    {
        std::fstream f(c.GetString(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        // tellg at the end gives the file size, and 8 bytes are overwritten starting at half of it
        // plus 8; for example, bytes 108 to 115 of a 200-byte file.
        f.seekp(static_cast<std::streamoff>(f.tellg()) / 2 + 8);
        f.write("XXXXXXXX", 8);
    }
    const CString merged = Path("merged.log");
    ScriptedUi ui;
    CCombineFileDialog dialog;
    // Checks that a refused merge left both the list and the new path field as they were.
    auto expectKept = [&](CWnd& w, std::vector<CString> paths, const CString& newPath) {
        EXPECT_EQ(dialog.GetPaths(0), paths);
        EXPECT_EQ(w.GetDlgItem(IDC_COMBINE_NEW_PATH)->GetWindowText(), newPath);
    };
    ui.ExpectDialog(IDD_COMBINE_FILE)
        // Onto one of its sources.
        .Click(IDC_COMBINE_ADD)
        .Click(IDC_COMBINE_BROWSE)
        .Click(IDOK)
        .Do([&](CWnd& w) {
            // When merging onto a, the overwrite prompt is answered yes and the merge then fails
            // with an error; afterwards a still holds its own records 0, 1, 2.
            expectKept(w, {a, b}, a);
        })
        // With a damaged log.
        .Click(IDC_COMBINE_ADD)
        .Click(IDC_COMBINE_BROWSE)
        .Click(IDOK)
        .Do([&](CWnd& w) {
            // The damaged c makes the merge fail with a file error. merged.log is never created,
            // and the list and path stay.
            expectKept(w, {a, b, c}, merged);
        })
        // The other kind's list is empty; switching back shows the files again.
        .Select(IDC_COMBINE_KIND, 1)
        .Click(IDOK)
        .Select(IDC_COMBINE_KIND, 0)
        .Do([&](CWnd& w) {
            // OK with the empty automatic-test list only warns that several files are needed, and
            // the LTE files stay meanwhile.
            expectKept(w, {a, b, c}, merged);
            EXPECT_EQ(List(w, IDC_COMBINE_LTE_LIST).GetItemCount(), 3);
        })
        .Cancel();
    ExpectChosen(ui, {a, b});
    ui.ExpectFileDialog().Save().Answer(a);
    ui.ExpectMessage("a.log 已存在。\n要替换它吗?").Answer(IDYES);
    ui.ExpectMessage("合并过程出现错误！请重试。").Caption("Corvane Zivo").Icon(MB_ICONERROR);
    ExpectChosen(ui, {c});
    ui.ExpectFileDialog().Save().Answer(merged);
    ui.ExpectMessage("文件异常，无法合并！").Icon(MB_ICONERROR);
    ui.ExpectMessage("请选择多个日志文件进行合并！").Icon(MB_ICONWARNING);
    Run(dialog);
    EXPECT_EQ(SeqNos(a), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(platform::PathExists(merged));
    EXPECT_EQ(dialog.GetMergeResult(), 3);
}

// Logs of version 130 or below are left out of an automatic-test merge: the
// others are merged, the user is told with a question whose answer changes
// nothing, and the list and the new path stay.
TEST_F(CombineTest, AMergeWithoutItsOldLogsSaysSoWhateverTheAnswer) {
    // A CS log of version 120 is accepted into the list, unlike an LTE log of that version, yet it
    // is left out of the merge: the merged sequence numbers skip old's 5.
    const CString a = Log("a.log", {Ms(8, 0, 0), Ms(8, 0, 1)}, 0, 160, 1, kCs);
    const CString old = Log("old.log", {Ms(8, 30, 0)}, 5, 120, 1, kCs);
    const CString b = Log("b.log", {Ms(9, 0, 0)}, 10, 160, 1, kCs);
    const CString merged = Path("merged.log");
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        std::filesystem::remove(merged.GetString());
        ScriptedUi ui;
        CCombineFileDialog dialog;
        std::vector<CString> kept;
        CString newPath;
        ui.ExpectDialog(IDD_COMBINE_FILE)
            .Select(IDC_COMBINE_KIND, 1)
            .Click(IDC_COMBINE_ADD)
            .Click(IDC_COMBINE_BROWSE)
            .Click(IDOK)
            .Do([&](CWnd& w) {
                // These are read while the dialog is still open after OK: a partial merge, unlike
                // a full one, keeps the list and the new path.
                kept = dialog.GetPaths(1);
                newPath = w.GetDlgItem(IDC_COMBINE_NEW_PATH)->GetWindowText();
            })
            .Cancel();
        ExpectChosen(ui, {b, old, a});
        ui.ExpectFileDialog().Save().Answer(merged);
        ui.ExpectMessage("部分文件版本过旧，未能参与合并。")
            .Caption("Corvane Zivo")
            .Icon(0)
            .Buttons(MB_YESNO)
            .Answer(answer);
        Run(dialog);
        // 2 marks the partial merge for either answer.
        EXPECT_EQ(dialog.GetMergeResult(), 2);
        EXPECT_EQ(kept, (std::vector<CString>{a, old, b}));
        EXPECT_EQ(newPath, merged);
        EXPECT_EQ(SeqNos(merged), (std::vector<int>{0, 1, 10}));
    }
}

// There is no Browse, so the new path is empty. Calling OnOK directly, as Enter would, gives a
// warning and a merge result of -1.
TEST_F(CombineTest, AMergeWithoutNewPathAsksForOne) {
    const CString a = Log("a.log", {Ms(8, 0, 0)});
    const CString b = Log("b.log", {Ms(9, 0, 0)});
    ScriptedUi ui;
    CCombineFileDialog dialog;
    // The merge button stays disabled; Enter reaches the merge all the same.
    ui.ExpectDialog(IDD_COMBINE_FILE)
        .Click(IDC_COMBINE_ADD)
        .Do([&](CWnd& w) {
            EXPECT_FALSE(MergeEnabled(w));
            dialog.OnOK();
        })
        .Cancel();
    ExpectChosen(ui, {a, b});
    ui.ExpectMessage("请指定新文件路径和名称！").Icon(MB_ICONWARNING);
    Run(dialog);
    EXPECT_EQ(dialog.GetMergeResult(), -1);
}

// A merged log cut back to each source's range holds that source's records.
TEST_F(CombineTest, AMergeCutBackGivesEachSourcesRecords) {
    const CString a = Log("a.log", {Ms(8, 0, 0), Ms(8, 0, 4), Ms(8, 0, 9)}, 0);
    const CString b = Log("b.log", {Ms(8, 0, 10), Ms(8, 30, 0)}, 10);
    const CString c = Log("c.log", {Ms(9, 0, 0), Ms(9, 0, 0, 500), Ms(9, 59, 59)}, 20);
    const CString merged = Path("merged.log");
    {
        ScriptedUi ui;
        CCombineFileDialog dialog;
        ui.ExpectDialog(IDD_COMBINE_FILE)
            .Click(IDC_COMBINE_ADD)
            .Click(IDC_COMBINE_BROWSE)
            .Click(IDOK)
            .Cancel();
        // The files are chosen as c, a, b, and the merge sorts them as a, b, c.
        ExpectChosen(ui, {c, a, b});
        ui.ExpectFileDialog().Save().Answer(merged);
        ui.ExpectMessage("合并日志文件 merged.log 成功！");
        Run(dialog);
    }
    const struct {
        CString source;
        COleDateTime from, to;
    } parts[] = {
        {a, COleDateTime(2024, 3, 5, 8, 0, 0), COleDateTime(2024, 3, 5, 8, 0, 9)},
        {b, COleDateTime(2024, 3, 5, 8, 0, 10), COleDateTime(2024, 3, 5, 8, 30, 0)},
        {c, COleDateTime(2024, 3, 5, 9, 0, 0), COleDateTime(2024, 3, 5, 9, 59, 59)},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.source.GetString());
        const CString cut = Path("cut.log");
        std::filesystem::remove(cut.GetString());
        ScriptedUi ui;
        ui.ExpectDialog(IDD_LOG_PARTITION)
            .Click(IDC_PARTITION_BROWSE_SOURCE)
            .Click(IDC_PARTITION_BROWSE_TARGET)
            .SetDate(IDC_PARTITION_START_DATE, part.from)
            .SetDate(IDC_PARTITION_START_TIME, part.from)
            .SetDate(IDC_PARTITION_END_DATE, part.to)
            .SetDate(IDC_PARTITION_END_TIME, part.to)
            .Ok();
        // The source browse opens an Open dialog and the target browse a Save dialog; they are
        // answered in the order the buttons are clicked.
        ui.ExpectFileDialog().Open().Answer(merged);
        ui.ExpectFileDialog().Save().Answer(cut);
        ui.ExpectMessage("日志截取成功！");
        // The partition dialog is shown directly rather than through the facade, so it needs the
        // guard for its template.
        CLogioResourceGuard resources;
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(SeqNos(cut), SeqNos(part.source));
    }
}

TEST_F(CombineTest, TheFacadeShowsTheDialogWithLogiosResources) {
    // Another module is made current for this scope, so the test can see the facade switch to
    // logio's module during the dialog and back to this one afterwards.
    CResourceModule other("other");
    CResourceHandle current(&other);
    ScriptedUi ui;
    ui.ExpectDialog(IDD_COMBINE_FILE, "合并日志文件")
        .Do([](CWnd&) { EXPECT_EQ(AfxGetResourceHandle(), &LogioResources()); })
        .Cancel();
    CIOManager io;
    io.CombineLogFile();
    EXPECT_EQ(AfxGetResourceHandle(), &other);
}
