// CIOManager::OpenImmediateLogFile: log intermediate files back into the host.
#include <set>

#include "logio/facade/IOManager.h"
#include "logio/facade/Message.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/StreamFileImporter.h"
#include "logio/res/LogioResources.h"
#include "platform/Path.h"

namespace {

// A file name up to, not including, its last dot.
CString TitleOf(const CString& path) {
    // Unlike a title that is empty for a dotless name, here a name without a dot is its own title.
    const CString name = platform::PathFileName(path);
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

}  // namespace

// Skips files whose title the stream manager already holds. Each other file gets a fresh
// CStreamFileImporter on the communicator, and 1 is returned whatever those imports give.
int CIOManager::OpenImmediateLogFile(std::vector<CString>& files) {
    CLogioResourceGuard resources;
    std::set<CString> loaded;
    for (const auto& [path, log] : CStreamManagerCreator::CreateStreamManager()->GetLogfileNames())
        loaded.insert(TitleOf(path));
    for (const CString& path : files) {
        const CString title = TitleOf(path);
        if (loaded.count(title)) {
            LogioMessageBox(CString::Formatted("已导入同名日志文件:%s !", title), MB_ICONWARNING);
            continue;
        }
        CStreamFileImporter importer(m_communicator);
        importer.Import(path, nullptr);
    }
    return 1;
}
