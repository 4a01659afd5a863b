// The system configuration kept across runs: the recent-log list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logio/host/Project.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

// The one instance that keeps the recent-log list in memory between calls.
CSystemConfig g_systemConfig;

CString CSystemConfig::GetFilePath() const {
    // The explicit variable wins, then the XDG folder, then the home folder; an unset or empty
    // variable falls through to the next choice.
    if (const char* p = std::getenv("LOGIO_SYSTEM_CONFIG"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return platform::PathJoin(x, "logio/system.conf");
    if (const char* h = std::getenv("HOME"); h && *h)
        return platform::PathJoin(h, ".config/logio/system.conf");
    // With none of the three set the path is empty, and SaveList then refuses to write.
    return CString();
}

void CSystemConfig::LoadIfNeeded() {
    if (m_loaded) return;
    // Set before reading, so a missing or unreadable file is not retried on every call and the
    // list just stays empty.
    m_loaded = true;
    m_recent.clear();
    platform::CTextFileReader r;
    if (!r.Open(GetFilePath())) return;
    CString line;
    // Reading stops once kRecentCount entries are kept; lines without the "recent=" prefix, or
    // with nothing after it, are skipped.
    while (r.ReadLine(line) && static_cast<int>(m_recent.size()) < kRecentCount) {
        if (line.Left(7) == "recent=" && line.GetLength() > 7) m_recent.push_back(line.Mid(7));
    }
}

bool CSystemConfig::SaveList() const {
    const CString path = GetFilePath();
    if (path.IsEmpty()) return false;
    const CString folder = platform::PathDirectory(path);
    // The result of creating the folders is not checked; a folder that cannot be made shows up as
    // the temporary file failing to open.
    if (!folder.IsEmpty()) platform::MakeDirectories(platform::PathWithoutTrailingSeparator(folder));
    // Write beside and rename, so a crash keeps the old list.
    const CString temp = path + ".tmp";
    platform::CTextFileWriter w;
    if (!w.Open(temp)) return false;
    for (const CString& p : m_recent) w.Write("recent=" + p + "\n");
    if (!w.Close()) return false;
    return std::rename(temp, path) == 0;
}

CString CSystemConfig::GetRecentLogFile(int index) {
    LoadIfNeeded();
    if (index < 0 || index >= static_cast<int>(m_recent.size())) return CString();
    return m_recent[static_cast<size_t>(index)];
}

void CSystemConfig::SetRecentLogFile(const CString& path) {
    if (path.IsEmpty()) return;
    LoadIfNeeded();
    // Every equal entry is removed before the push, so an existing path moves to the top instead
    // of appearing twice: [a, b, c] given b becomes [b, a, c].
    std::erase(m_recent, path);
    m_recent.push_front(path);
    while (static_cast<int>(m_recent.size()) > kRecentCount) m_recent.pop_back();
    SaveList();
}

void CSystemConfig::RemoveRecentLogFile(const CString& path) {
    LoadIfNeeded();
    // The file is rewritten only when something was actually removed.
    if (std::erase(m_recent, path)) SaveList();
}
