// Helpers the subcommands share.
#include <filesystem>
#include <string>
#include <system_error>

#include "Commands.h"
#include "platform/CString.h"
#include "platform/FileOpen.h"

CString Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? CString(path.c_str()) : CString(full.lexically_normal().string().c_str());
}

void RequireReadable(const CString& path) {
    CString reason;
    if (!platform::CanRead(path, &reason))
        Fail(std::string(path.GetString()) + ": " + reason.GetString());
}
