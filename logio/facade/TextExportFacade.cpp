// The IO manager's text export entry.
#include <exception>

#include "logio/facade/IOManager.h"
#include "logio/facade/Message.h"
#include "logio/res/LogioResources.h"

int CIOManager::ExportTxt() {
    CLogioResourceGuard resources;
    IExporter* exporter = GetExporterByType(EXPORTER_TEXT);
    if (!exporter) return 0;
    try {
        return exporter->Export();
    } catch (const std::exception&) {
        // Out of memory while writing: the file was never put in place.
        LogioMessageBox("导出文本文件失败!", MB_OK | MB_ICONSTOP);
        return 0;
    }
}
