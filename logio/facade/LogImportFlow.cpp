// The road of drive-test logs into the project: the log file dialog, the
// checks of each log against the project and the node, the importer of its
// kind, and the registration of what it imported.
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "logio/facade/IOManager.h"
#include "logio/facade/ImportFileDialog.h"
#include "logio/facade/Message.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/HandsetTypeFix.h"
#include "logio/importer/LogImporter.h"
#include "logio/importer/LogRecordRows.h"
#include "logio/res/LogioResources.h"
#include "platform/Path.h"

namespace {

// Runs at static initialisation only to register the four importer creators. CS and CMCC importers
// each get their own CLogRecordRows to turn records into rows.
const bool g_registered = [] {
    CIOManager::SetImporterCreator(IMPORTER_OUTDOOR_LOG,
                                   []() -> IImporter* { return new COutdoorLogImporter; });
    CIOManager::SetImporterCreator(IMPORTER_INDOOR_LOG,
                                   []() -> IImporter* { return new CIndoorLogImporter; });
    // The host reads these logs; their records become rows through logio.
    CIOManager::SetImporterCreator(IMPORTER_CS_LOG, []() -> IImporter* {
        return CCSLogImportWrap::CreateImporter(std::make_unique<CLogRecordRows>());
    });
    CIOManager::SetImporterCreator(IMPORTER_CMCC_LOG, []() -> IImporter* {
        return CCMCCLogImportWrap::CreateImporter(std::make_unique<CLogRecordRows>());
    });
    return true;
}();

// What the per-log results of a run of imports add up to.
struct ImportTally {
    bool success = false;
    bool incomplete = false;  // a cancel, a duplicate or an interruption

    // Only 1 counts as success. -1 and -2 mark the run incomplete, and 0 or any other value
    // changes neither.
    void Add(int result) {
        if (result == 1) success = true;
        if (result == -1 || result == -2) incomplete = true;
    }
    // For example, results {1, -2} give 2, {1, 1} give 1, and {0, -1} give 0 because nothing was
    // imported.
    int Result() const { return !success ? 0 : incomplete ? 2 : 1; }
};

// The node kind of the running import goes back to 0 on every exit.
class NodeScope {
public:
    NodeScope(ImporterTypeEnum& node, ImporterTypeEnum value) : m_node(node) { m_node = value; }
    ~NodeScope() { m_node = IMPORTER_NONE; }
    NodeScope(const NodeScope&) = delete;
    NodeScope& operator=(const NodeScope&) = delete;

private:
    // Refers to the manager's m_nodeType, so a scope must not outlive the manager.
    ImporterTypeEnum& m_node;
};

}  // namespace

// Strips the last extension; "a.b.log" gives "a.b". A name without a dot gives an empty title, so
// all such names compare equal as duplicates.
CString CIOManager::LogTitle(const CString& path) {
    const CString name = platform::PathFileName(path);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Left(dot);
}

// Keeps the chosen paths in order up to the first one that no longer exists. That one is reported,
// and it and every later path are dropped; for example, [a, missing, c] gives [a].
std::vector<CString> CIOManager::CollectExistingLogs(const std::vector<CString>& chosen) {
    std::vector<CString> found;
    for (const CString& path : chosen) {
        if (!platform::PathExists(path)) {
            LogioMessageBox("无法找到日志文件:" + path, MB_OK);
            break;
        }
        found.push_back(path);
    }
    return found;
}

int CIOManager::ImportLog(ImporterTypeEnum node) {
    CLogioResourceGuard resources;
    CImportFileDialog dialog(GetLogFilter(node));
    // A recent entry that is itself a folder is used as is; otherwise its folder is used, without
    // the trailing separator.
    const CString recent = g_systemConfig.GetRecentLogFile(0);
    // The folder of the latest log is where the next ones usually lie.
    if (!recent.IsEmpty())
        dialog.SetInitialDirectory(platform::PathIsDirectory(recent)
                                       ? recent
                                       : platform::PathWithoutTrailingSeparator(
                                             platform::PathDirectory(recent)));
    std::vector<CString> paths;
    ImpIESettingMap selection;
    struct_BinningSetting binning;
    // The dialog reopens only when it failed because the names overflowed its buffer. Any other
    // cancel or error leaves paths empty, so the import returns 0.
    for (;;) {
        if (dialog.DoModal() == IDOK) {
            paths = CollectExistingLogs(dialog.GetPathNames());
            // Copied out because the settings sheet stores its choices in the dialog's members,
            // and the dialog is not used after this.
            selection = dialog.m_selection;
            binning = dialog.m_binning;
            break;
        }
        if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) break;
        LogioMessageBox("选择文件个数过多，请减少文件个数后重试!", MB_ICONWARNING);
    }
    if (paths.empty()) return 0;

    ImportTally tally;
    try {
        ResetHandsetTypeFix();
        CImportSetting importSetting;
        std::set<CString> loaded;
        // Titles already held by the stream manager. The set is not updated during the batch, so
        // two chosen logs with the same title both reach OpenLogFile.
        for (const auto& [path, log] : CStreamManagerCreator::CreateStreamManager()->GetLogfileNames())
            loaded.insert(LogTitle(path));
        for (const CString& path : paths) {
            const CString title = LogTitle(path);
            if (loaded.count(title)) {
                LogioMessageBox(CString::Formatted("已导入同名日志文件:%s !", title),
                                MB_ICONWARNING);
                continue;
            }
            int result = 0;
            {
                NodeScope scope(m_nodeType, node);
                // strictNode is true, so a CMCC log cannot switch the node and is refused under
                // any other node.
                result = OpenLogFile(path, selection, binning, true);
            }
            // Only a full success becomes the recent log and joins the import setting.
            if (result == 1) {
                g_systemConfig.SetRecentLogFile(path);
                importSetting.AddLogFile(path);
            }
            tally.Add(result);
        }
        // The import setting goes to the project only when IEs were chosen and at least one log
        // imported.
        if (!selection.empty() && importSetting.GetLogFileNum() > 0) {
            importSetting.SetParamSetting(selection);
            g_project.AddImpSetting(importSetting);
        }
    } catch (...) {
        // An exception ends the batch. Logs imported before it keep success set, so the result is
        // then 2.
        tally.incomplete = true;
    }
    return tally.Result();
}

// Imports one named log under the indoor node, with no IE selection, default binning and no
// dialog; an empty path returns 0 at once.
int CIOManager::ImportLogByName(const CString& path) {
    if (path.IsEmpty()) return 0;
    CLogioResourceGuard resources;
    ImportTally tally;
    try {
        CImportSetting importSetting;
        struct_BinningSetting binning;
        int result = 0;
        {
            NodeScope scope(m_nodeType, IMPORTER_INDOOR_LOG);
            result = OpenLogFile(path, ImpIESettingMap(), binning, true);
        }
        if (result == 1) {
            g_systemConfig.SetRecentLogFile(path);
            importSetting.AddLogFile(path);
        }
        tally.Add(result);
    } catch (...) {
        tally.incomplete = true;
    }
    return tally.Result();
}

// Reopens a log the project already holds, with the project's IE selection and binning for that
// path.
int CIOManager::OpenLog(const CString& path, bool strictNode) {
    CLogioResourceGuard resources;
    try {
        const ImpIESettingMap selection = g_project.GetImpSettingByLogFile(path);
        struct_BinningSetting binning;
        g_project.GetBinningSetting(path, binning);
        int result = 0;
        {
            // Under IMPORTER_NONE only the CMCC checks of OpenLogFile can refuse. With strictNode
            // true a CMCC log is refused; with false it is accepted.
            NodeScope scope(m_nodeType, IMPORTER_NONE);
            result = OpenLogFile(path, selection, binning, strictNode);
        }
        // A failed log (0, -1 or any other value but 1 and -2) leaves the project; a duplicate
        // (-2) stays.
        if (result != 1 && result != -2) {
            g_project.RemoveLogFile(path);
            g_project.m_bModified = true;
        }
        return result;
    } catch (...) {
        return 0;
    }
}

int CIOManager::OpenRecentLog(CString path) {
    CLogioResourceGuard resources;
    try {
        // A missing file is dropped from the project before any import is tried.
        if (!platform::PathExists(path)) {
            LogioMessageBox("未找到文件，请检查文件是否存在！", MB_ICONWARNING);
            g_project.RemoveLogFile(path);
            return 0;
        }
        const CString project = g_project.GetPath();
        const CString indoor = platform::PathJoin(project, "Indoor Test");
        const CString outdoor = platform::PathJoin(project, "Outdoor Test");
        const CString dir = platform::PathWithoutTrailingSeparator(platform::PathDirectory(path));
        const CString given = path;
        // Applies when the log lies neither under the project's indoor folder nor in its outdoor
        // folder, yet its path contains "Indoor Test" past position 1.
        if (!(dir.Left(indoor.GetLength()) == indoor) && !(dir == outdoor) &&
            path.Find("Indoor Test") > 1) {
            // An indoor log from elsewhere is imported from the project's indoor folder.
            const CString copy = platform::PathJoin(indoor, platform::PathFileName(path));
            // Failures of the folder creation and copy only set ec; the import still goes on from
            // the copy's path.
            std::error_code ec;
            std::filesystem::create_directories(indoor.GetString(), ec);
            std::filesystem::copy_file(path.GetString(), copy.GetString(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            path = copy;
        }
        struct_BinningSetting binning;
        g_project.GetBinningSetting(path, binning);
        ResetHandsetTypeFix();
        int result = 0;
        {
            NodeScope scope(m_nodeType, IMPORTER_NONE);
            // strictNode false lets a CMCC log set the node to CMCC instead of being refused.
            result = OpenLogFile(path, ImpIESettingMap(), binning, false);
        }
        // Only a plain failure removes the entry, and it removes it under the path the caller
        // gave, not the copy's.
        if (result == 0) g_project.RemoveLogFile(given);
        return result;
    } catch (...) {
        return 0;
    }
}

int CIOManager::OpenLogFile(const CString& path, const ImpIESettingMap& selection,
                            struct_BinningSetting& binning, bool strictNode) {
    // Whatever happens, the next log may ask for its handset type again.
    struct AfterLog {
        // Also resets the node on every return, so m_nodeType is IMPORTER_NONE after the call even
        // before the caller's NodeScope ends.
        ImporterTypeEnum& node;
        ~AfterLog() {
            g_fixAsk = 1;
            node = IMPORTER_NONE;
        }
    } after{m_nodeType};

    if (!platform::PathExists(path)) {
        LogioMessageBox(CString::Formatted("找不到日志文件：%s ，请确认路径! \n", path),
                        MB_ICONWARNING);
        return 0;
    }
    const CString name = platform::PathFileName(path);
    // GetImporterType shows its own message when it cannot tell the kind and then returns
    // IMPORTER_NONE.
    const ImporterTypeEnum kind = GetImporterType(path);
    if (!strictNode && kind == IMPORTER_CMCC_LOG) m_nodeType = IMPORTER_CMCC_LOG;

    const char* refusal = nullptr;
    // An outdoor node refuses indoor logs, an indoor node refuses outdoor ones, a CMCC node
    // refuses anything else, and every other node refuses CMCC logs. CS logs pass under any node
    // but CMCC.
    if (m_nodeType == IMPORTER_OUTDOOR_LOG && kind == IMPORTER_INDOOR_LOG)
        refusal = "室外日志节点下不能导入室内日志:%s.";
    else if (m_nodeType == IMPORTER_INDOOR_LOG && kind == IMPORTER_OUTDOOR_LOG)
        refusal = "室内日志节点下不能导入室外日志:%s ";
    else if (m_nodeType == IMPORTER_CMCC_LOG && kind != IMPORTER_CMCC_LOG)
        refusal = "中国移动日志节点下不能导入非中国移动日志:%s";
    else if (m_nodeType != IMPORTER_CMCC_LOG && kind == IMPORTER_CMCC_LOG)
        refusal = "该节点下不能导入中国移动日志:%s";
    if (refusal) {
        LogioMessageBox(CString::Formatted(refusal, name), MB_OK);
        return 0;
    }

    IImporter* importer = GetImporterByType(kind);
    if (!importer) return 0;
    // CS and CMCC importers take the IE selection through their wrappers' static setters. Any
    // CLogImporter takes it, together with the log kind, on the instance.
    if (kind == IMPORTER_CS_LOG) {
        CCSLogImportWrap::SetImpSetting(selection);
    } else if (kind == IMPORTER_CMCC_LOG) {
        CCMCCLogImportWrap::SetImpSetting(selection);
    } else if (auto* logImporter = dynamic_cast<CLogImporter*>(importer)) {
        logImporter->SetLogKind(kind);
        logImporter->SetImpSetting(selection);
    }

    ILogfile* log = nullptr;
    // 1 registers the log when the importer handed one back. 0 and -2 are reported, and any other
    // value, such as -1, returns silently.
    const int result = importer->Import(path, &log);
    switch (result) {
        case 1:
            if (log) RegisterLog(path, log, binning);
            return 1;
        case 0:
            LogioMessageBox(CString::Formatted("导入日志文件：%s 失败! \n", path), MB_ICONERROR);
            return 0;
        case -2:
            LogioMessageBox(CString::Formatted("已有同名日志文件：%s ! \n", name), MB_ICONWARNING);
            return -2;
        default:
            return result;
    }
}

void CIOManager::RegisterLog(const CString& path, ILogfile* log,
                             const struct_BinningSetting& binning) {
    CProjectLogfile record;
    // The binning is stored under the log's own name, while the record carries both that name and
    // the path.
    record.SetLogFileName(log->GetName());
    record.SetLogFilePath(path);
    record.SetFacType(log->GetFacType());
    g_project.AddBinningSetting(log->GetName(), binning);
    std::map<CString, CProjectStream> streams;
    for (const auto& [key, stream] : log->GetStreams()) {
        // Each stream's rows and stream are completed before its filter, protocol, name and type
        // are copied.
        stream->CompleteRows();
        stream->CompleteStream();
        CProjectStream entry;
        entry.SetFilterOperator(stream->GetFilterOperator());
        entry.SetProtocol(stream->GetProtocol());
        entry.SetStreamName(stream->GetName());
        entry.SetStreamType(CString::Formatted("%d", stream->GetType()));
        // Keyed by stream name, so of two streams with one name only the later one is kept.
        streams[stream->GetName()] = entry;
    }
    record.SetStreams(streams);
    // The project takes the log in one call, once its streams are complete.
    g_project.AddProjectLogFile(record);
    g_project.m_bModified = true;
}
