// IE selection templates (IMPSETTING) through the selection page's reader:
// whatever it keeps has a leaf name and an element name the project knows,
// and every entry it leaves out is named by a line of the file.
#include <cstdint>
#include <string>

#include "logio/exchange/SelImportDialog.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ImportTemplateRead read;
    if (!CSelImportDialog::ParseTemplate(CString(text), read)) {
        if (read.error.IsEmpty() || read.isTemplate || !read.selection.empty()) __builtin_trap();
        return 0;
    }
    if (!read.isTemplate && (!read.selection.empty() || !read.skipped.empty())) __builtin_trap();
    for (const auto& [leaf, element] : read.selection)
        if (leaf.IsEmpty() || g_sysProject.GetIEID(element) == kNoValue) __builtin_trap();
    for (const CString& skipped : read.skipped)
        if (skipped.Left(3) != "第") __builtin_trap();
    return 0;
}
