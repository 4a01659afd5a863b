// Helpers the subcommands share.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Commands.h"
#include "logio/exchange/TextImportWizPage2.h"
#include "platform/ui/DialogScript.h"
#include "platform/CString.h"
#include "platform/FileOpen.h"

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// On a filesystem error the path is returned as typed. Otherwise it is made absolute and lexically
// normalised without touching the disk, so "a/../b" becomes the working directory followed by
// "/b".
CString Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? CString(path.c_str()) : CString(full.lexically_normal().string().c_str());
}

// CanRead fills reason, which follows the path in the message.
void RequireReadable(const CString& path) {
    CString reason;
    if (!platform::CanRead(path, &reason))
        Fail(std::string(path.GetString()) + ": " + reason.GetString());
}

// The three words are accepted first. Otherwise sep must be exactly one byte that IsSeparatorChar
// accepts, so a multibyte character is refused by its size.
void CheckSeparatorOption(const std::string& sep) {
    if (sep == "tab" || sep == "comma" || sep == "semicolon") return;
    if (sep.size() != 1 ||
        !CTextImportWizPage2::IsSeparatorChar(static_cast<unsigned char>(sep[0])))
        FailOption("--sep must be tab, comma, semicolon or one symbol (not a letter or digit), not \"" +
             sep + "\"");
}

// Expects a sep already checked by CheckSeparatorOption; anything that is not one of the three
// words goes to the custom button and its edit.
void ChooseSeparator(platform::ui::DialogScript& script, const std::string& sep,
                     const SeparatorControls& c) {
    if (sep == "tab")
        script.Click(c.tab);
    else if (sep == "comma")
        script.Click(c.comma);
    else if (sep == "semicolon")
        script.Click(c.semicolon);
    else
        script.Click(c.custom).SetText(c.customText, sep.c_str());
}

// Limits the wait to 0 to 86400 seconds, a single day.
void AddWaitOption(CLI::App& cmd, double& seconds) {
    cmd.add_option("--wait", seconds,
                   "Seconds to wait while another command is changing the project (default: "
                   "refuse at once)")
        ->check(Within(0.0, 86400.0));
}
