// Chooses the workbook reader by the file's first bytes, not by its name.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "host/netinfo/SheetBook.h"

namespace netinfo {

// The stat check turns away missing paths, directories and other non-regular files before anything
// is opened. A file that opens but gives too few bytes matches neither signature and is reported
// as not a workbook.
std::unique_ptr<ISheetBook> OpenSheetBook(const CString& path, CString& error,
                                          const SheetLimits& limits) {
    struct stat st{};
    if (::stat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a readable file";
        return nullptr;
    }
    unsigned char magic[8] = {};
    std::FILE* f = std::fopen(path.GetString(), "rb");
    const size_t got = f ? std::fread(magic, 1, sizeof magic, f) : 0;
    if (f) std::fclose(f);
    static const unsigned char kZip[] = {'P', 'K', 3, 4};
    static const unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Only a prefix is compared for the zip case. The .xls reader gets no limits, since its
    // overload takes none.
    if (got >= sizeof kZip && std::memcmp(magic, kZip, sizeof kZip) == 0)
        return OpenXlsxBook(path, error, limits);
    if (got == sizeof kCompound && std::memcmp(magic, kCompound, sizeof kCompound) == 0)
        return OpenXlsBook(path, error);
    error = "not a workbook";
    return nullptr;
}

}  // namespace netinfo
