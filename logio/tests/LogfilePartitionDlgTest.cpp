// The log cut dialog: reading the source's range for both kinds, naming the
// target, the folder question, the range checks and the cut itself.
#include "logio/tools/LogfilePartitionDlg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "logio/facade/IOManager.h"
#include "logio/res/LogioResources.h"
#include "logio/res/ToolResources.h"
#include "platform/Path.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

using namespace testsupport;
using platform::ui::DialogScript;
using platform::ui::ScriptedUi;

namespace {

// The three error texts are matched exactly against the message box the dialog shows, so a change
// to the dialog's wording has to be repeated here.
constexpr const char* kRangeError = "目标文件截取时间不能超过源文件的起止时间！请重新设置。";
constexpr const char* kOrderError = "目标文件截取设置中结束时间必须大于起始时间！请重新设置。";
constexpr const char* kBadSource = "源文件已损坏或格式无法识别！请选择有效的日志。";

// Every test log is dated March 2024, so only the day varies; At(5, 10, 0, 5) is 10:00:05 on the
// 5th, the date the logs carry.
COleDateTime At(int day, int h, int m, int s) { return COleDateTime(2024, 3, day, h, m, s); }

class PartitionTest : public ::testing::Test {
protected:
    // Paths lie in the fixture's temporary folder, so each test starts with no leftover target or
    // folder.
    CString Path(const char* name) const { return dir.Path(name); }
    // A log of 2024-03-05 with records 0, 1, 2 ... at the given times.
    CString Log(const char* name, std::vector<uint32_t> times,
                uint8_t kind = logstore::LOG_KIND_STORED) {
        const CString path = Path(name);
        // Records are numbered in the order of the given times, and SeqNos reads those numbers
        // back to show which records a cut kept.
        WriteLog(path, LogHeaderOf(160, 1, kind), times);
        return path;
    }
    // The dialog opens, the user picks source and target, sets the range and
    // presses OK; the caller adds what follows (messages, Cancel).
    DialogScript& ScriptCut(ScriptedUi& ui, const CString& source, const CString& target,
                            const COleDateTime& start, const COleDateTime& end) {
        // Each end of the range is split over a date picker and a time picker, so the same value
        // is set on both; the two browse clicks consume the file-dialog expectations queued below,
        // Open first for the source and then Save for the target.
        DialogScript& script = ui.ExpectDialog(IDD_LOG_PARTITION)
                                   .Click(IDC_PARTITION_BROWSE_SOURCE)
                                   .Click(IDC_PARTITION_BROWSE_TARGET)
                                   .SetDate(IDC_PARTITION_START_DATE, start)
                                   .SetDate(IDC_PARTITION_START_TIME, start)
                                   .SetDate(IDC_PARTITION_END_DATE, end)
                                   .SetDate(IDC_PARTITION_END_TIME, end)
                                   .Ok();
        ui.ExpectFileDialog().Open().Answer(source);
        ui.ExpectFileDialog().Save().Answer(target);
        return script;
    }
    // The resource guard is held across the modal loop so the dialog's template and strings come
    // from logio's resources; the facade test checks the same through CIOManager.
    INT_PTR Run(CLogfilePartitionDlg& dialog) {
        CLogioResourceGuard resources;
        return dialog.DoModal();
    }

    // The zone is pinned so the times written into the logs read back as the same wall-clock
    // values on any machine.
    ScopedTimeZone zone{"CST-8"};
    TempDir dir{"partition"};
};

}  // namespace

// Both ends of the range are inclusive: 10:00:05 to 10:00:10 keeps records 1 and 2 and drops
// record 0 at 10:00:00.
TEST_F(PartitionTest, CutsTheRecordsOfTheRangeAndCloses) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5), Ms(10, 0, 10)});
    ScriptedUi ui;
    ScriptCut(ui, source, Path("cut.log"), At(5, 10, 0, 5), At(5, 10, 0, 10));
    // The success message carries no icon, and the dialog closes with IDOK after it.
    ui.ExpectMessage("日志截取成功！").Caption("Corvane Zivo").Icon(0);
    CLogfilePartitionDlg dialog;
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_EQ(dialog.GetSourceKind(), CLogfilePartitionDlg::SOURCE_STORED);
    // The source's range runs from its first record to its last, 10:00:00 to 10:00:10.
    EXPECT_EQ(dialog.GetSourceStart(), At(5, 10, 0, 0));
    EXPECT_EQ(dialog.GetSourceEnd(), At(5, 10, 0, 10));
    EXPECT_EQ(SeqNos(Path("cut.log")), (std::vector<int>{1, 2}));
    // The cut only reads the source; all three records stay in it.
    EXPECT_EQ(SeqNos(source), (std::vector<int>{0, 1, 2}));
}

TEST_F(PartitionTest, RangeChecks) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5), Ms(10, 0, 10)});
    struct Case {
        const char* what;
        COleDateTime start, end;
        const char* message;  // null: the cut is written
    };
    // The source's exact range passes, while one second outside either end or another day gives
    // the range error; an empty or reversed range gives the order error instead.
    const Case cases[] = {
        {"the source's own range", At(5, 10, 0, 0), At(5, 10, 0, 10), nullptr},
        {"a second before the source", At(5, 9, 59, 59), At(5, 10, 0, 10), kRangeError},
        {"a second after the source", At(5, 10, 0, 0), At(5, 10, 0, 11), kRangeError},
        {"another day", At(6, 10, 0, 0), At(6, 10, 0, 5), kRangeError},
        {"start equal to end", At(5, 10, 0, 5), At(5, 10, 0, 5), kOrderError},
        {"end before start", At(5, 10, 0, 6), At(5, 10, 0, 5), kOrderError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString target = Path("cut.log");
        // The target is removed on each pass so PathExists shows whether this case wrote it.
        std::filesystem::remove(target.GetString());
        ScriptedUi ui;
        DialogScript& script = ScriptCut(ui, source, target, c.start, c.end);
        if (c.message) {
            ui.ExpectMessage(c.message).Caption("Corvane Zivo").Icon(MB_ICONERROR);
            // After an error the dialog stays open, so the script must cancel it; a successful cut
            // closes the dialog itself.
            script.Cancel();
        } else {
            ui.ExpectMessage("日志截取成功！");
        }
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(Run(dialog), c.message ? IDCANCEL : IDOK);
        EXPECT_EQ(platform::PathExists(target), c.message == nullptr);
        // A refused cut keeps the user's entries.
        EXPECT_EQ(dialog.GetTargetPath(), target);
    }
}

TEST_F(PartitionTest, EmptyPathsAreRefused) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5)});
    ScriptedUi ui;
    // The first OK, with nothing chosen, reports the empty source; after a source is picked, the
    // second OK reports the empty target; the dialog stays open until Cancel, so the source is
    // checked before the target.
    ui.ExpectDialog(IDD_LOG_PARTITION).Ok().Click(IDC_PARTITION_BROWSE_SOURCE).Ok().Cancel();
    ui.ExpectMessage("源文件路径为空！请选择要截取的源文件。").Icon(MB_ICONERROR);
    ui.ExpectFileDialog().Open().Answer(source);
    ui.ExpectMessage("目标文件路径为空！请输入目标文件路径。").Icon(MB_ICONERROR);
    CLogfilePartitionDlg dialog;
    EXPECT_EQ(Run(dialog), IDCANCEL);
}

TEST_F(PartitionTest, TheTargetEndsInDotLog) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5)});
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"cut", "cut.log"}, {"cut.LOG", "cut.LOG.log"}, {"cut.log", "cut.log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh folder for each case, so no earlier target exists for the save dialog to ask
        // about.
        TempDir out{"partition-target"};
        ScriptedUi ui;
        ScriptCut(ui, source, out.Path(c.typed).c_str(), At(5, 10, 0, 0), At(5, 10, 0, 5));
        ui.ExpectMessage("日志截取成功！");
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(Run(dialog), IDOK);
        EXPECT_EQ(dialog.GetTargetPath(), CString(out.Path(c.written).c_str()));
        // 10:00:00 to 10:00:05 covers both records of the source.
        EXPECT_EQ(SeqNos(out.Path(c.written).c_str()), (std::vector<int>{0, 1}));
    }
}

// The three blocks share the fixture's folder; the third depends on the first having left "new"
// absent.
TEST_F(PartitionTest, AMissingFolderIsMadeOnlyWhenAskedAndOnlyOneLevel) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5)});
    const COleDateTime start = At(5, 10, 0, 0), end = At(5, 10, 0, 5);
    {
        SCOPED_TRACE("No");
        ScriptedUi ui;
        ScriptCut(ui, source, Path("new/cut.log"), start, end).Cancel();
        // The question names the missing folder with a trailing separator.
        ui.ExpectMessage(
              CString::Formatted("文件夹\"%s\"不存在，是否创建？", Path("new/").GetString()))
            .Buttons(MB_YESNO)
            .Answer(IDNO);
        // Declining the question ends in the target-path error, and no folder is made.
        ui.ExpectMessage("目标文件路径不存在！请选择有效的目标文件。").Icon(MB_ICONERROR);
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(Run(dialog), IDCANCEL);
        EXPECT_FALSE(platform::PathExists(Path("new").GetString()));
    }
    {
        SCOPED_TRACE("two levels missing");
        ScriptedUi ui;
        ScriptCut(ui, source, Path("a/b/cut.log"), start, end).Cancel();
        // Only the last folder level is created, so with "a" missing as well the creation fails
        // after Yes and nothing is left behind.
        ui.ExpectMessage(
              CString::Formatted("文件夹\"%s\"不存在，是否创建？", Path("a/b/").GetString()))
            .Answer(IDYES);
        ui.ExpectMessage("目标文件夹创建失败！请确认路径是否有效。").Icon(MB_ICONERROR);
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(Run(dialog), IDCANCEL);
        EXPECT_FALSE(platform::PathExists(Path("a").GetString()));
    }
    {
        SCOPED_TRACE("Yes, then a refused range: the folder stays");
        ScriptedUi ui;
        // Start and end are swapped here; the folder question comes before the range check, so the
        // folder is made even though the cut is then refused.
        ScriptCut(ui, source, Path("new/cut.log"), end, start).Cancel();
        ui.ExpectMessage(
              CString::Formatted("文件夹\"%s\"不存在，是否创建？", Path("new/").GetString()))
            .Answer(IDYES);
        ui.ExpectMessage(kOrderError);
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(Run(dialog), IDCANCEL);
        EXPECT_TRUE(platform::PathIsDirectory(Path("new").GetString()));
    }
}

TEST_F(PartitionTest, ADamagedSourceLeavesTheGoodOneInPlace) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5)});
    std::ofstream(Path("text.log")) << "not a log\n";
    ScriptedUi ui;
    // A second browse picks a file that is not a log; the dialog warns and keeps the earlier
    // source's path, kind and range, both in its fields and in the controls checked below.
    ui.ExpectDialog(IDD_LOG_PARTITION)
        .Click(IDC_PARTITION_BROWSE_SOURCE)
        .Click(IDC_PARTITION_BROWSE_SOURCE)
        .Do([&](CWnd& w) {
            EXPECT_EQ(w.GetDlgItem(IDC_PARTITION_SOURCE)->GetWindowText(), source);
            // The source range is shown as text in local time, formatted as year-month-day
            // hours:minutes:seconds.
            EXPECT_EQ(w.GetDlgItem(IDC_PARTITION_SOURCE_START)->GetWindowText(),
                      CString("2024-03-05 10:00:00"));
            EXPECT_EQ(w.GetDlgItem(IDC_PARTITION_SOURCE_END)->GetWindowText(),
                      CString("2024-03-05 10:00:05"));
        })
        .Cancel();
    ui.ExpectFileDialog().Open().Answer(source);
    ui.ExpectFileDialog().Open().Answer(Path("text.log"));
    ui.ExpectMessage(kBadSource).Caption("Corvane Zivo").Icon(MB_ICONWARNING);
    CLogfilePartitionDlg dialog;
    EXPECT_EQ(Run(dialog), IDCANCEL);
    EXPECT_EQ(dialog.GetSourcePath(), source);
    EXPECT_EQ(dialog.GetSourceKind(), CLogfilePartitionDlg::SOURCE_STORED);
    EXPECT_EQ(dialog.GetSourceEnd(), At(5, 10, 0, 5));
}

TEST_F(PartitionTest, ASourceWithoutRecordsOrNotAFileIsRefused) {
    // A CS-kind log with a header but no records has no range to read.
    const CString empty = Log("empty.log", {}, logstore::LOG_KIND_CS);
    // A named pipe exists as a path but is not a regular file; ReadSourceRange is static, so both
    // sources are tried without opening the dialog.
    ASSERT_EQ(::mkfifo(Path("pipe.log").GetString(), 0600), 0);
    for (const CString& path : {empty, Path("pipe.log")}) {
        SCOPED_TRACE(path.GetString());
        int kind = 0;
        COleDateTime start, end;
        EXPECT_FALSE(CLogfilePartitionDlg::ReadSourceRange(path, kind, start, end));
    }
}

// Both kinds: a log whose records run past midnight ends on the next day,
// and a range across midnight is cut.
TEST_F(PartitionTest, ARangeAcrossMidnightIsCut) {
    for (uint8_t kind : {logstore::LOG_KIND_STORED, logstore::LOG_KIND_CS}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Records after midnight are dated the 6th, so the source ends at 00:00:09 on the 6th, and
        // 23:59:55 on the 5th to 00:00:05 on the 6th keeps record 1 (23:59:58) and record 2
        // (00:00:03).
        const CString source =
            Log("night.log", {Ms(23, 59, 50), Ms(23, 59, 58), Ms(0, 0, 3), Ms(0, 0, 9)}, kind);
        const CString target = Path("cut.log");
        std::filesystem::remove(target.GetString());
        ScriptedUi ui;
        ScriptCut(ui, source, target, At(5, 23, 59, 55), At(6, 0, 0, 5));
        ui.ExpectMessage("日志截取成功！");
        CLogfilePartitionDlg dialog;
        EXPECT_EQ(Run(dialog), IDOK);
        // The header's kind decides the kind the dialog reports; the cut itself gives the same
        // records for both kinds.
        EXPECT_EQ(dialog.GetSourceKind(), kind == logstore::LOG_KIND_CS
                                              ? CLogfilePartitionDlg::SOURCE_CS
                                              : CLogfilePartitionDlg::SOURCE_STORED);
        EXPECT_EQ(dialog.GetSourceStart(), At(5, 23, 59, 50));
        EXPECT_EQ(dialog.GetSourceEnd(), At(6, 0, 0, 9));
        EXPECT_EQ(SeqNos(target), (std::vector<int>{1, 2}));
    }
}

TEST_F(PartitionTest, ACutOntoItsSourceFailsAndKeepsTheSource) {
    const CString source = Log("src.log", {Ms(10, 0, 0), Ms(10, 0, 5)});
    ScriptedUi ui;
    // The save dialog asks before it lets the user name an existing file.
    ScriptCut(ui, source, source, At(5, 10, 0, 0), At(5, 10, 0, 5)).Cancel();
    ui.ExpectMessage("src.log 已存在。\n要替换它吗?").Answer(IDYES);
    // The cut then fails with an information icon, the dialog stays open, and the source still
    // holds both records.
    ui.ExpectMessage("日志截取失败！").Caption("Corvane Zivo").Icon(MB_ICONINFORMATION);
    CLogfilePartitionDlg dialog;
    EXPECT_EQ(Run(dialog), IDCANCEL);
    EXPECT_EQ(SeqNos(source), (std::vector<int>{0, 1}));
    EXPECT_EQ(dialog.GetTargetPath(), source);
}

TEST_F(PartitionTest, TheFacadeShowsTheDialogWithLogiosResources) {
    CResourceModule other("other");
    // Another resource module is made current first; during the dialog logio's resources are
    // current, and afterwards the earlier handle is current again.
    CResourceHandle current(&other);
    ScriptedUi ui;
    // The dialog is also expected to carry its title from logio's resources.
    ui.ExpectDialog(IDD_LOG_PARTITION, "截取日志文件")
        .Do([](CWnd&) { EXPECT_EQ(AfxGetResourceHandle(), &LogioResources()); })
        .Cancel();
    CIOManager io;
    io.PartitionLogfile();
    EXPECT_EQ(AfxGetResourceHandle(), &other);
}
