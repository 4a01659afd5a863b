// CIOManager: the one class through which the host reaches logio.
#pragma once

#include <map>
#include <vector>

#include "logio/facade/Importer.h"
#include "logio/netinfo/NetInfoTypes.h"
#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"

class IModuleCommunicator;
class CLogFileManager;
class CProjectTxtFile;
class ILogfile;

class CIOManager {
public:
    CIOManager();
    virtual ~CIOManager();
    // Copies would share and twice destroy the cached objects.
    CIOManager(const CIOManager&) = delete;
    CIOManager& operator=(const CIOManager&) = delete;

    void RegisterModuleCommunicator(IModuleCommunicator* communicator) {
        m_communicator = communicator;
    }
    void UnregisterModuleCommunicator() { m_communicator = nullptr; }

    // The cached importer of a kind, created on first use; null for a kind
    // without importer. The facade owns it.
    IImporter* GetImporterByType(ImporterTypeEnum type);
    IExporter* GetExporterByType(ExporterTypeEnum type);

    // Drive-test logs: the interactive import into a project node of a kind
    // (1 outdoor, 2 indoor, 5 China Mobile) and the import of one log without
    // dialog: 0 nothing imported, 1 every log tried imported, 2 some imported
    // and some cancelled, refused as duplicates or interrupted.
    int ImportLog(ImporterTypeEnum node);
    int ImportLogByName(const CString& path);
    // Re-opens a log of the project with its saved settings; a log that does
    // not import again leaves the project.
    int OpenLog(const CString& path, bool strictNode);
    // Opens a log of the recent-file list.
    int OpenRecentLog(CString path);

    // The kind of the log at path (1, 2, 3 or 5), or 0 when it is refused
    // (with a message); shows the wait cursor.
    ImporterTypeEnum GetImporterType(const CString& path);
    // The version and test-type check of a stored log, with the caller's store.
    ImporterTypeEnum GetImporterType(CLogFileManager& store, CString path);
    // The stored log's version, or -255 when it does not open.
    int GetLogVersion(CString path);

    // Sets the three handset-type correction flags back to asking.
    void ResetIOFix();

    // The log merge and log cut dialogs, shown modally with logio's resources.
    void CombineLogFile();
    void PartitionLogfile();

    // Text measurement files: the import wizard, and the re-import of a text
    // file the project lists (1 imported, 0 failed, -1 cancelled, -2 loaded).
    int ImportTxt();
    int OpenTxt(const CString& name);
    // 1 when a text file the project lists still fits the record the project
    // keeps of it (the test OpenTxt makes before re-importing), else 0.
    int CheckTxtFile(const CString& name);
    // The text export wizard and the export of the chosen stream: 1 written,
    // 0 cancelled or failed.
    int ExportTxt();

    // Network-element spreadsheets: the import wizard; protocol receives the
    // protocol chosen in it. The result is the importer's (0 nothing stored).
    int ImportNetInfo(ProtocolTypeEnum& protocol);

    // File maps for writing large blocks into a file. The handle is null on failure.
    void* CreateFileMap(CString& path, unsigned long size);
    // Copies size bytes to offset of the mapped file (offset is not advanced).
    // Returns size, or 0 when nothing could be written.
    unsigned long ExportMemoryToFile(void*& map, unsigned long& offset, void* data,
                                     unsigned long size);
    void CloseFileMap(void* map);

    // The name of a log up to its last dot; "" for a name without a dot.
    static CString LogTitle(const CString& path);
    // The chosen logs up to the first that no longer exists (reported).
    static std::vector<CString> CollectExistingLogs(const std::vector<CString>& chosen);

    ImporterTypeEnum GetNodeType() const { return m_nodeType; }

    // Reloads log intermediate files through the registered module
    // communicator; a file whose title a loaded log has is refused with a
    // warning. Always 1.
    virtual int OpenImmediateLogFile(std::vector<CString>& files);

    // Creation of each kind. The product registers its importers and
    // exporters here; tests may put their own in for a while.
    using ImporterCreator = IImporter* (*)();
    using ExporterCreator = IExporter* (*)();
    static ImporterCreator SetImporterCreator(ImporterTypeEnum type, ImporterCreator creator);
    static ExporterCreator SetExporterCreator(ExporterTypeEnum type, ExporterCreator creator);

private:
    virtual void Release();
    IImporter* CreateImporterByType(ImporterTypeEnum type);
    IExporter* CreateExporterByType(ExporterTypeEnum type);
    // Filter of the log open dialog for a project node of the kind.
    CString GetLogFilter(ImporterTypeEnum node);
    // The per-log core: 1 imported, 0 failed or refused, -1 cancelled, -2 a
    // log of that name is loaded; other importer results pass unchanged.
    int OpenLogFile(const CString& path, const ImpIESettingMap& selection,
                    struct_BinningSetting& binning, bool strictNode);
    // Puts an imported log, its streams and its merge-averaging into the project.
    void RegisterLog(const CString& path, ILogfile* log, const struct_BinningSetting& binning);
    // 1 when the file's first line still has the stored columns.
    int MatchTextFiles(std::map<int, CString>& columns, CProjectTxtFile* record, CString path);

    std::map<ImporterTypeEnum, IImporter*> m_importers;
    std::map<ExporterTypeEnum, IExporter*> m_exporters;
    ImporterTypeEnum m_nodeType = IMPORTER_NONE;
    IModuleCommunicator* m_communicator = nullptr;

    friend class CIOManagerTestAccess;
};
