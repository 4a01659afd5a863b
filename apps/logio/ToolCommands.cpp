// logio merge, logio cut: the log merge and log cut dialogs, answered from
// the command line by the console driver, so that every check and every
// message of the dialogs reaches the user.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "logio/host/DataStore.h"
#include "logio/res/LogioResources.h"
#include "logio/res/ToolResources.h"
#include "logio/tools/CombineFileDialog.h"
#include "logio/tools/LogfilePartitionDlg.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/MessageBox.h"

using platform::ui::DialogScript;

namespace {

struct MergeArgs {
    std::string out;
    std::string kind = "stored";
    bool overwrite = false;
    std::vector<std::string> logs;
};

struct CutArgs {
    std::string log;
    std::string from;
    std::string to;
    std::string out;
    bool overwrite = false;
    bool createFolder = false;
};

// "YYYY-MM-DD HH:MM:SS", a real local time.
COleDateTime ParseTime(const std::string& option, const std::string& text) {
    // The fixed shape (19 characters, separators in place) is checked first, and %n confirms that
    // sscanf consumed all 19 characters.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    const bool shaped = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
                        text[13] == ':' && text[16] == ':';
    if (shaped &&
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) ==
            6 &&
        used == 19) {
        const COleDateTime t(y, mo, d, h, mi, s);
        // COleDateTime marks impossible values such as a 31st day of a 30-day month or hour 25 as
        // invalid; those fall through to the failure.
        if (t.GetStatus() == COleDateTime::valid) return t;
    }
    Fail(option + " must be a time \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"");
}

// The question a save dialog asks before it names an existing file.
void AnswerOverwrite(const CString& path, bool overwrite) {
    // Without --overwrite nothing is preset, so the replace question is left to the driver's own
    // answer.
    if (overwrite)
        ConsoleUi().PresetAnswer(
            CString::Formatted("%s 已存在。\n要替换它吗?", platform::PathFileName(path)), IDYES);
}

// Takes steps of the user's on the open dialog: false, with the reason in
// refusal, when one cannot be taken.
bool Steps(CWnd& dialog, const DialogScript& steps, std::string& refusal) {
    // An empty reason means every step was taken; otherwise the reason replaces refusal.
    const CString why = steps.Run(dialog);
    if (why.IsEmpty()) return true;
    refusal = std::string("the dialog refused a step: ") + why.GetString();
    return false;
}

// The log a save dialog names: a name without extension gets ".log".
CString WithLogExtension(const CString& path, bool always) {
    // With always set, only a ".log" ending counts, so "a.txt" becomes "a.txt.log"; without it,
    // any extension is kept and only "a" becomes "a.log".
    const bool has = always ? path.Right(4) == ".log" : !platform::PathExtension(path).IsEmpty();
    return has ? path : path + ".log";
}

// An existing target is replaced only on request.
void RequireWritable(const CString& target, bool overwrite) {
    // The check is done on the name the dialog will actually write, extension included.
    if (!overwrite && platform::PathExists(target))
        Fail(std::string(target.GetString()) + " exists (--overwrite replaces it)");
}

// What was written, in the words of log info.
void Merge(const MergeArgs& a) {
    // "stored" selects KIND_LTE and "autotest" selects KIND_CS; any other value is an option
    // error.
    int kind = CCombineFileDialog::KIND_LTE;
    if (a.kind == "autotest")
        kind = CCombineFileDialog::KIND_CS;
    else if (a.kind != "stored")
        FailOption("--kind must be stored or autotest, not \"" + a.kind + "\"");
    const CString out = Absolute(a.out);
    std::vector<CString> logs;
    // Duplicates count once: "a b a" has two distinct logs and is accepted, though the dialog gets
    // three Add clicks.
    std::set<CString> distinct;
    for (const std::string& log : a.logs) {
        logs.push_back(Absolute(log));
        RequireReadable(logs.back());
        distinct.insert(logs.back());
    }
    if (distinct.size() < 2) Fail("name at least two different logs to merge");

    // The save dialog adds the default extension to a name without one.
    const CString target = WithLogExtension(out, false);
    // The extension-completed name is what the dialog writes and what is summarised at the end.
    RequireWritable(target, a.overwrite);

    platform::ui::ConsoleDriver& ui = ConsoleUi();
    ui.PresetFiles("新建日志文件", {out});
    AnswerOverwrite(target, a.overwrite);
    // One log a selection: a selection holds the files of one folder.
    for (const CString& log : logs) ui.PresetFiles("选择日志文件", {log});

    CLogioResourceGuard resources;
    CCombineFileDialog dialog;
    std::string refusal;
    ui.PresetDialog(IDD_COMBINE_FILE).Do([&](CWnd& w) {
        // The kind is selected before Browse, so the new log is named under that kind.
        if (Steps(w, DialogScript().Select(IDC_COMBINE_KIND, kind).Click(IDC_COMBINE_BROWSE),
                  refusal)) {
            // An empty new path means the browse did not take the preset name.
            if (dialog.GetNewPath().IsEmpty()) refusal = "no new log was named";
            // One Add click per entry of logs, each consuming that log's preset selection in
            // order.
            for (size_t i = 0; refusal.empty() && i < logs.size(); ++i)
                Steps(w, DialogScript().Click(IDC_COMBINE_ADD), refusal);
            // Fewer listed than distinct means the dialog turned some away; with 3 distinct and 2
            // listed the message reads "1 of 3 logs refused".
            const size_t listed = dialog.GetPaths(kind).size();
            if (refusal.empty() && listed < distinct.size())
                refusal = std::to_string(distinct.size() - listed) + " of " +
                          std::to_string(distinct.size()) + " logs refused; nothing merged";
            if (refusal.empty()) Steps(w, DialogScript().Click(IDOK), refusal);
        }
        // Cancel is clicked in every case to close a dialog that is still open; its own refusal is
        // ignored.
        std::string ignored;
        Steps(w, DialogScript().Click(IDCANCEL), ignored);
    });
    // The script registered above runs when this dialog appears.
    dialog.DoModal();
    if (!refusal.empty()) Fail(refusal);
    const int result = dialog.GetMergeResult();
    if (result == MERGE_OK) return PrintLogSummary(target, false);
    // Logs that are too old were skipped, but the new log was still written, so it is summarised
    // before failing.
    if (result == MERGE_TOO_OLD) {
        PrintLogSummary(target, false);
        Fail("logs of version 130 or below were left out");
    }
    // For other results the likely causes are checked in turn: a missing folder, then a target
    // that is one of the inputs; a generic failure is reported last.
    if (!platform::PathIsDirectory(platform::PathDirectory(target)))
        Fail(std::string("the folder of ") + target.GetString() + " does not exist");
    for (const CString& log : logs) {
        // equivalent is given an error_code so that paths that do not exist report false instead
        // of throwing.
        std::error_code ec;
        if (std::filesystem::equivalent(log.GetString(), target.GetString(), ec))
            Fail(std::string(target.GetString()) + " is one of the logs to merge");
    }
    Fail("nothing merged");
}

void Cut(const CutArgs& a) {
    // Both times are parsed before any file is checked, so a typing error fails first.
    const COleDateTime from = ParseTime("--from", a.from);
    const COleDateTime to = ParseTime("--to", a.to);
    const CString source = Absolute(a.log);
    const CString out = Absolute(a.out);
    RequireReadable(source);

    // The dialog adds ".log" to a target that does not end in it.
    RequireWritable(WithLogExtension(out, true), a.overwrite);

    platform::ui::ConsoleDriver& ui = ConsoleUi();
    // The open dialog is answered with the source and the save dialog with --out as typed; the
    // dialog adds ".log" itself.
    ui.PresetFiles("打开", {source});
    ui.PresetFiles("另存为", {out});
    AnswerOverwrite(out, a.overwrite);
    // The dialog offers to create a missing folder of the target (one level).
    if (a.createFolder)
        ui.PresetAnswer(
            CString::Formatted("文件夹\"%s\"不存在，是否创建？", platform::PathDirectory(out)),
            IDYES);

    CLogioResourceGuard resources;
    CLogfilePartitionDlg dialog;
    std::string refusal;
    ui.PresetDialog(IDD_LOG_PARTITION).Do([&](CWnd& w) {
        // Each branch stops at the first failed step; the empty branches leave the reason Steps
        // already put in refusal.
        if (!Steps(w, DialogScript().Click(IDC_PARTITION_BROWSE_SOURCE), refusal)) {
        } else if (dialog.GetSourcePath().IsEmpty()) {
            // An empty source path means the dialog did not accept the file as a log.
            refusal = a.log + " is no log to cut";
        } else if (!Steps(w, DialogScript().Click(IDC_PARTITION_BROWSE_TARGET), refusal)) {
        } else if (dialog.GetTargetPath().IsEmpty()) {
            refusal = "no target was named";
        } else {
            // The date and time controls of each bound are both set from the same value.
            Steps(w,
                  DialogScript()
                      .SetDate(IDC_PARTITION_START_DATE, from)
                      .SetDate(IDC_PARTITION_START_TIME, from)
                      .SetDate(IDC_PARTITION_END_DATE, to)
                      .SetDate(IDC_PARTITION_END_TIME, to)
                      .Ok(),
                  refusal);
        }
        // Cancel only a dialog that OK left open, so that DoModal returns.
        if (!w.IsModalEnded()) {
            std::string ignored;
            Steps(w, DialogScript().Cancel(), ignored);
        }
    });
    // On failure the messages the driver collected are searched for the dialog's range complaints
    // and turned into English guidance.
    if (dialog.DoModal() != IDOK) {
        // The dialog's own message is shown; say in English what to change.
        for (const CString& message : ui.Messages()) {
            // This message means the range lies outside the log, so the log's own start and end
            // are quoted.
            if (message.Find("超过源文件的起止时间") >= 0)
                Fail("nothing cut: the range is not inside the log, which runs from " +
                     std::string(dialog.GetSourceStart().Format().GetString()) + " to " +
                     dialog.GetSourceEnd().Format().GetString() +
                     " (give --from and --to within it)");
            if (message.Find("结束时间必须大于起始时间") >= 0)
                Fail("nothing cut: --to must be later than --from");
        }
        // A missing folder is blamed only when no step was refused and --create-folder was not
        // given.
        const CString folder = platform::PathDirectory(out);
        if (refusal.empty() && !a.createFolder && !folder.IsEmpty() &&
            !platform::PathIsDirectory(folder))
            Fail(std::string("nothing cut: the folder of ") + out.GetString() +
                 " does not exist (--create-folder creates it)");
        Fail(refusal.empty() ? "nothing cut" : refusal);
    }
    // The dialog's target path is summarised, which includes any ".log" the dialog added.
    PrintLogSummary(dialog.GetTargetPath(), false);
}

}  // namespace

void AddToolCommands(CLI::App& app) {
    // Static, because the bound options and the callback must outlive this function.
    static MergeArgs merge;
    auto* m = app.add_subcommand(
        "merge", "Merge logs of one kind into a new log, in the order of their start times");
    m->add_option("--out", merge.out, "The new log")->required();
    // capture_default_str shows "stored" as the default in the help.
    m->add_option("--kind", merge.kind, "stored or autotest (automatic drive-test logs)")
        ->capture_default_str();
    m->add_flag("--overwrite", merge.overwrite, "Replace the new log when it exists");
    m->add_option("LOG", merge.logs, "The logs to merge (two or more)")->required();
    m->callback([] { Merge(merge); });

    static CutArgs cut;
    auto* c = app.add_subcommand("cut", "Write the records of a time range of a log to a new log");
    c->add_option("LOG", cut.log, "The log to cut")->required();
    c->add_option("--from", cut.from, "Start of the range, \"YYYY-MM-DD HH:MM:SS\" (local time)")
        ->required();
    c->add_option("--to", cut.to, "End of the range, \"YYYY-MM-DD HH:MM:SS\" (local time)")
        ->required();
    c->add_option("--out", cut.out, "The new log (\".log\" is added when it lacks it)")->required();
    c->add_flag("--overwrite", cut.overwrite, "Replace the new log when it exists");
    // Only the target's last folder level is created, by answering yes to the dialog's
    // create-folder question.
    c->add_flag("--create-folder", cut.createFolder,
                "Create the new log's folder when it is missing (its last level only)");
    c->callback([] { Cut(cut); });
}
