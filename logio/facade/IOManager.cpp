/*
 * Builds and caches importers and exporters through creator functions, kept in two file-level
 * arrays indexed by kind and shared by every CIOManager. Each instance owns the objects it created
 * until Release deletes them. Lookups check the instance's map first and create only on a miss; a
 * failed creation shows a message and is not cached. File-map handles are opaque pointers to the
 * platform mapping, which CloseFileMap deletes.
 */
#include "logio/facade/IOManager.h"

#include <memory>

#include "logio/importer/HandsetTypeFix.h"
#include "platform/FileMap.h"
#include "logio/facade/Message.h"
#include "logio/res/LogioResources.h"
#include "logio/tools/CombineFileDialog.h"
#include "logio/tools/LogfilePartitionDlg.h"

namespace {

// Kinds 1..8 have a slot each; 4 and 7 stay empty.
constexpr int kImporterKinds = 9;
// Exporter kinds 1 and 2 are accepted; slot 0 is never set.
constexpr int kExporterKinds = 3;

// An empty slot means the kind has no creator, so creation returns null.
CIOManager::ImporterCreator g_importerCreators[kImporterKinds] = {};
CIOManager::ExporterCreator g_exporterCreators[kExporterKinds] = {};

}  // namespace

CIOManager::CIOManager() = default;

// Called from the destructor, Release runs this class's version, not an override.
CIOManager::~CIOManager() { Release(); }

// Pointers returned earlier dangle afterwards; the cleared maps make the next lookup create fresh
// objects.
void CIOManager::Release() {
    for (auto& [type, importer] : m_importers) delete importer;
    for (auto& [type, exporter] : m_exporters) delete exporter;
    m_importers.clear();
    m_exporters.clear();
}

CIOManager::ImporterCreator CIOManager::SetImporterCreator(ImporterTypeEnum type,
                                                           ImporterCreator creator) {
    // Kinds 4 and 7 have no importer, whoever asks.
    if (type <= IMPORTER_NONE || type >= kImporterKinds || type == 4 || type == 7) return nullptr;
    // The previous creator is returned so a caller can restore it; passing null empties the slot.
    ImporterCreator previous = g_importerCreators[type];
    g_importerCreators[type] = creator;
    return previous;
}

CIOManager::ExporterCreator CIOManager::SetExporterCreator(ExporterTypeEnum type,
                                                           ExporterCreator creator) {
    if (type <= 0 || type >= kExporterKinds) return nullptr;
    ExporterCreator previous = g_exporterCreators[type];
    g_exporterCreators[type] = creator;
    return previous;
}

IImporter* CIOManager::CreateImporterByType(ImporterTypeEnum type) {
    if (type <= IMPORTER_NONE || type >= kImporterKinds || !g_importerCreators[type])
        return nullptr;
    // A throwing creator is reported under logio's resources and yields null, which
    // GetImporterByType does not cache, so the next request tries again.
    try {
        return g_importerCreators[type]();
    } catch (...) {
        CLogioResourceGuard resources;
        LogioMessageBox("导入操作出现错误，请重试或重启系统！", MB_ICONERROR);
        return nullptr;
    }
}

IExporter* CIOManager::CreateExporterByType(ExporterTypeEnum type) {
    if (type <= 0 || type >= kExporterKinds || !g_exporterCreators[type]) return nullptr;
    try {
        return g_exporterCreators[type]();
    } catch (...) {
        CLogioResourceGuard resources;
        LogioMessageBox("导出操作出现错误，请重试或重启系统！", MB_ICONERROR);
        return nullptr;
    }
}

IImporter* CIOManager::GetImporterByType(ImporterTypeEnum type) {
    auto it = m_importers.find(type);
    if (it != m_importers.end()) return it->second;
    IImporter* importer = CreateImporterByType(type);
    if (importer) m_importers[type] = importer;
    return importer;
}

IExporter* CIOManager::GetExporterByType(ExporterTypeEnum type) {
    auto it = m_exporters.find(type);
    if (it != m_exporters.end()) return it->second;
    IExporter* exporter = CreateExporterByType(type);
    if (exporter) m_exporters[type] = exporter;
    return exporter;
}

void CIOManager::ResetIOFix() { ResetHandsetTypeFix(); }

void CIOManager::CombineLogFile() {
    // The guard is constructed before the dialog and destroyed after it, so logio's resources stay
    // in effect for the whole modal loop.
    CLogioResourceGuard resources;
    CCombineFileDialog dialog;
    dialog.DoModal();
}

void CIOManager::PartitionLogfile() {
    CLogioResourceGuard resources;
    CLogfilePartitionDlg dialog;
    dialog.DoModal();
}

// The handle CreateFileMap hands out is the platform's file mapping.
void* CIOManager::CreateFileMap(CString& path, unsigned long size) {
    // If Create fails, the unique_ptr frees the mapping; on success, release hands ownership to
    // the caller, who must give it back to CloseFileMap.
    auto mapping = std::make_unique<platform::CFileMapping>();
    // A mapping of zero bytes, or one the file cannot grow to, does not exist.
    if (!mapping->Create(path, size)) return nullptr;
    return mapping.release();
}

unsigned long CIOManager::ExportMemoryToFile(void*& map, unsigned long& offset, void* data,
                                             unsigned long size) {
    auto* mapping = static_cast<platform::CFileMapping*>(map);
    // A null handle or a failed write gives 0, otherwise the full size.
    return mapping && mapping->Write(offset, data, size) ? size : 0;
}

void CIOManager::CloseFileMap(void* map) { delete static_cast<platform::CFileMapping*>(map); }
