// logio import and logio log open: drive-test logs into a project through
// the facade's import flow, with the log file dialog answered from the
// command line; every message of the flow reaches the user.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/facade/IOManager.h"
#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/ImportResources.h"
#include "platform/Path.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/DialogScript.h"

namespace {

struct ImportArgs {
    std::string project;
    std::vector<std::string> logs;
    std::string node = "outdoor";
    // Selected in the handset dialog when a log reports no handset type; left empty, that dialog
    // is accepted with its own selection.
    std::string handset;  // the correction dialog's entry for logs that report none
    ImportSettingsArgs settings;
    double wait = 0;
};

// kNoValueD marks a missing time and prints as "none".
CString SpanText(double seconds) {
    return seconds == kNoValueD ? CString("none") : CDTTime(seconds).ToString();
}

// The streams a log has in the stream manager, as the import left them.
void PrintStreams(const CString& path) {
    // Prints nothing when the stream manager holds no log under this path.
    ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(path);
    if (!log) return;
    // Damaged records were skipped and the rest imported: say where, as log dump does.
    const LogDamage& damage = log->GetDamage();
    for (const DamagedStretch& d : damage.stretches)
        std::fprintf(stderr, "logio: %s: %llu damaged record(s) skipped between byte %llu and byte %llu\n",
                     path.GetString(), static_cast<unsigned long long>(d.records),
                     static_cast<unsigned long long>(d.from), static_cast<unsigned long long>(d.to));
    // stretchCount can exceed the stretches listed, and the rest are given only as a count.
    if (damage.stretchCount > damage.stretches.size())
        std::fprintf(stderr, "logio: %s: and %llu more damaged stretches\n", path.GetString(),
                     static_cast<unsigned long long>(damage.stretchCount - damage.stretches.size()));
    std::printf("log:        %s (%d rows, %zu streams", path.GetString(), log->GetRowCount(),
                log->GetStreams().size());
    if (!damage.Empty())
        std::printf(", %llu damaged records skipped",
                    static_cast<unsigned long long>(damage.records));
    std::printf(")\n");
    for (const auto& [name, stream] : log->GetStreams()) {
        std::printf("stream:     %s (%s, type %d)\n", name.GetString(),
                    stream->GetProtocol().IsEmpty() ? "no protocol"
                                                    : stream->GetProtocol().GetString(),
                    stream->GetType());
        std::printf("  rows:      %zu\n", stream->GetRows().size());
        std::printf("  time span: %s - %s\n", SpanText(stream->GetStartTime()).GetString(),
                    SpanText(stream->GetEndTime()).GetString());
        if (stream->GetMinLongitude() == kNoValueD)
            std::printf("  extent:    none\n");
        else
            std::printf("  extent:    longitude %.6f to %.6f, latitude %.6f to %.6f\n",
                        stream->GetMinLongitude(), stream->GetMaxLongitude(),
                        stream->GetMinLatitude(), stream->GetMaxLatitude());
        const std::list<CString> ies = stream->GetIENames();
        // The first names only: a scanner stream uses hundreds (logio streams and
        // logio rows --ies show them all).
        constexpr size_t kShownIEs = 12;
        std::printf("  IEs used:  %zu:", ies.size());
        size_t shown = 0;
        for (const CString& ie : ies) {
            // The test comes before the increment, so exactly the first 12 are printed. With 15
            // IEs the line ends "... (3 more)".
            if (shown++ == kShownIEs) break;
            std::printf(" %s", ie.GetString());
        }
        if (ies.size() > kShownIEs) std::printf(" ... (%zu more)", ies.size() - kShownIEs);
        std::printf("\n");
    }
}

void SaveProject() {
    CString error;
    if (!g_project.Save(&error)) FailProject(g_project.GetPath().GetString(), error);
}

// Why the import flow refused a log, in English with what to change, from
// the first of its messages that tells; "" when none does.
std::string RefusalReason(const std::vector<CString>& messages) {
    // Scanned message by message, and within a message in table order. The first text contained in
    // any message decides the reason, so the general "导入日志文件" entry is tried last.
    static const std::pair<const char*, const char*> kReasons[] = {
        {"室外日志节点下不能导入室内日志",
         "an indoor log does not go under the outdoor node (give --node indoor)"},
        {"室内日志节点下不能导入室外日志",
         "an outdoor log does not go under the indoor node (give --node outdoor)"},
        {"中国移动日志节点下不能导入非中国移动日志",
         "only China Mobile logs go under the cmcc node (give --node outdoor or --node indoor)"},
        {"该节点下不能导入中国移动日志",
         "a China Mobile log goes under the cmcc node only (give --node cmcc)"},
        {"已导入同名日志文件",
         "the project already has a log of that name (logio project show; take it out with "
         "logio project remove-log, or rename the file)"},
        {"已有同名日志文件",
         "the project already has a log of that name (logio project show; take it out with "
         "logio project remove-log, or rename the file)"},
        {"无法获取日志文件",
         "the file is not a stored drive-test log (logio log info FILE tells what it holds)"},
        {"测试类型不正确", "the log's test type is not one logio imports (logio log info FILE)"},
        {"版本不正确", "the log's version is not one logio imports (logio log info FILE)"},
        {"找不到日志文件", "the log file is not there (check the path)"},
        {"选择文件个数过多", "too many logs at once (import them in smaller groups)"},
        {"导入日志文件", "the log could not be read (logio log info FILE tells what it holds)"},
    };
    for (const CString& message : messages)
        for (const auto& [text, reason] : kReasons)
            if (message.Find(text) >= 0) return reason;
    return "";
}

// Checks the node, the files and the settings before the writer lock is taken. It then imports
// folder by folder, saves if anything came in, and prints what each log now holds.
void ImportLogs(const ImportArgs& a) {
    static const std::map<std::string, ImporterTypeEnum> kNodes{
        {"outdoor", IMPORTER_OUTDOOR_LOG},
        {"indoor", IMPORTER_INDOOR_LOG},
        {"cmcc", IMPORTER_CMCC_LOG}};
    const auto node = kNodes.find(a.node);
    if (node == kNodes.end()) FailOption("--node must be outdoor, indoor or cmcc, not \"" + a.node + "\"");
    std::vector<CString> logs;
    for (const std::string& log : a.logs) {
        logs.push_back(Absolute(log));
        RequireReadable(logs.back());
    }
    CheckImportSettings(a.settings);
    OpenProjectForWriting(a.project, a.wait);
    // Closes the project on every exit, including when Fail throws after this point.
    struct Closer {
        ~Closer() { g_project.Close(); }
    } closer;

    // One file dialog chooses logs of one folder: logs of several folders
    // are imported folder by folder, in the order given.
    std::vector<std::vector<CString>> groups;
    // Only the last group is compared, so logs in folders a, b, a form three groups, kept in the
    // order given.
    for (const CString& log : logs) {
        if (groups.empty() ||
            platform::PathDirectory(groups.back().front()) != platform::PathDirectory(log))
            groups.emplace_back();
        groups.back().push_back(log);
    }
    // One set of answers per file dialog, since each group opens its own dialog.
    PresetImportSettings(a.settings, groups.size());
    const bool settings = !a.settings.ies.empty() || !a.settings.ieTemplate.empty() ||
                          !a.settings.binning.empty();
    // A log that reports no handset type asks for one.
    auto& fix = ConsoleUi().PresetDialog(IDD_FIX_UE_FAC);
    // Without --handset only OK is scripted, which accepts the dialog's current selection.
    if (!a.handset.empty()) fix.Select(IDC_FIX_UE_FAC_LIST, CString(a.handset.c_str()));
    fix.Ok();
    CIOManager io;
    bool imported = false, incomplete = false;
    for (const auto& group : groups) {
        if (settings)
            ConsoleUi().PresetFiles("选择日志文件", group, ImportSettingsClicks());
        else
            ConsoleUi().PresetFiles("选择日志文件", group);
        // 0 means nothing came in from this group and 1 means all of it did; any other value
        // counts as imported but incomplete.
        const int result = io.ImportLog(node->second);
        imported = imported || result != 0;
        incomplete = incomplete || result != 1;
    }
    // Reads the messages of every group, so the reason may come from any folder.
    const std::string why = RefusalReason(ConsoleUi().Messages());
    // Nothing is saved on this path; the closer closes the project.
    if (!imported) Fail(why.empty() ? "nothing imported" : "nothing imported: " + why);
    // What was imported is told once it is saved.
    SaveProject();
    for (const CString& log : logs) PrintStreams(log);
    // A partial import is saved and printed first, and only then ends with status 1.
    if (incomplete) Fail(why.empty() ? "not every log was imported" : "not every log was imported: " + why);
}

// Re-reads one log the project already lists, under the writer lock, saves the project, and prints
// the log's streams.
void OpenProjectLog(const std::string& project, const std::string& logArg, double wait) {
    const CString log = Absolute(logArg);
    OpenProjectForWriting(project, wait);
    struct Closer {
        ~Closer() { g_project.Close(); }
    } closer;
    // Only logs the project lists can be opened again.
    if (!g_project.GetNTLog().GetProjectLogFileByPath(log))
        Fail(std::string(log.GetString()) + ": the project has no such log (logio project show)");
    // The log is opened again, as a host opens the logs of a project it opens.
    CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(log);
    CIOManager io;
    // A result of -1 is reported as a cancel and any other value but 1 as a failure, both only
    // after the save and the printout.
    const int result = io.OpenLog(log, false);
    // A log that no longer imports has left the project.
    SaveProject();
    PrintStreams(log);
    if (result == -1) Fail("cancelled");
    if (result != 1) Fail(std::string(log.GetString()) + ": the log was not opened");
}

}  // namespace

void AddImportCommands(CLI::App& app) {
    // Static because the callbacks read the options after parsing has finished.
    static ImportArgs a;
    auto* cmd = app.add_subcommand(
        "import", "Import drive-test logs into a project through the log import flow");
    cmd->add_option("PROJECT", a.project, "Project folder")->required();
    cmd->add_option("LOG", a.logs, "Stored drive-test logs")->required();
    cmd->add_option("--node", a.node, "Project node: outdoor (default), indoor or cmcc");
    cmd->add_option("--handset", a.handset,
                    "Handset type of logs that report none: \"Warbly 8110\", \"Warbly 8120\", "
                    "\"Warbly 8130\" (default), \"Warbly 8142\", \"LC 5130\", \"DINGXING 188\" "
                    "or \"CYIT TCN860DT\"")
        ->check(CLI::IsMember({"Warbly 8110", "Warbly 8120", "Warbly 8130", "Warbly 8142",
                               "LC 5130", "DINGXING 188", "CYIT TCN860DT"}).description(""));
    cmd->add_option("--ies,--params,--ie", a.settings.ies,
                    "IEs to import, comma-separated: items of the IE selection tree (logio "
                    "template show lists a template's); every other IE is left out")
        ->delimiter(',');
    cmd->add_option("--ie-template", a.settings.ieTemplate,
                    "IE selection template to load on the selection page (logio template save)")
        ->excludes("--ies");
    cmd->add_option("--binning", a.settings.binning,
                    "Merge-averaging: time=SECONDS, distance=METRES or grid=WIDTHxHEIGHT");
    // The 64 accepted --scanner values: Cell_BCH_RP_1 to Cell_BCH_RP_32 and Cell_BCH_RQ_1 to
    // Cell_BCH_RQ_32.
    std::vector<std::string> scannerParams;
    for (const char* kind : {"Cell_BCH_RP_", "Cell_BCH_RQ_"})
        for (int i = 1; i <= 32; ++i) scannerParams.push_back(kind + std::to_string(i));
    cmd->add_option("--ue", a.settings.ue, "UE measurement the merge follows: PBCH_RSRP or PBCH_RSRQ")
        ->check(CLI::IsMember({"PBCH_RSRP", "PBCH_RSRQ"}).description(""));
    cmd->add_option("--scanner", a.settings.scanner,
                    "Scanner measurement the merge follows: Cell_BCH_RP_1..32 or Cell_BCH_RQ_1..32")
        ->check(CLI::IsMember(scannerParams).description(""));
    AddWaitOption(*cmd, a.wait);
    cmd->callback([] { ImportLogs(a); });

    // Static for the open callback, like a above.
    static std::string project, log;
    static double wait = 0;
    // CLI11 throws when no "log" subcommand exists, so AddLogCommands must run before this.
    CLI::App* logCommand = app.get_subcommand("log");
    auto* open = logCommand->add_subcommand(
        "open", "Open a log of a project again with the settings the project saved for it");
    open->add_option("PROJECT", project, "Project folder")->required();
    open->add_option("LOG", log, "A log the project lists")->required();
    AddWaitOption(*open, wait);
    open->callback([] { OpenProjectLog(project, log, wait); });
}
