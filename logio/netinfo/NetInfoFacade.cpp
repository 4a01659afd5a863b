// The IO manager's network-element entry and the importer's registration.
#include "logio/facade/IOManager.h"
#include "logio/netinfo/NetInfoImporter.h"

namespace {

// Registers the creator as a side effect of initialising this namespace-scope constant, during
// static initialisation of this file rather than on first use.
[[maybe_unused]] const bool g_registered = [] {
    CIOManager::SetImporterCreator(IMPORTER_NETINFO,
                                   []() -> IImporter* { return new CNetInfoImporter; });
    return true;
}();

}  // namespace

int CIOManager::ImportNetInfo(ProtocolTypeEnum& protocol) {
    auto* importer = dynamic_cast<CNetInfoImporter*>(GetImporterByType(IMPORTER_NETINFO));
    if (!importer) return 0;
    // Import runs the whole wizard; the protocol is read back from the importer once Import
    // returns.
    const int result = importer->Import("", nullptr);
    protocol = static_cast<ProtocolTypeEnum>(importer->GetProtocolType());
    return result;
}
