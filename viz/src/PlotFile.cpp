/*
 * Writes a picture into a uniquely named partial file beside the target and renames it over the
 * target only when Commit succeeds, so a failed run leaves any earlier file untouched. The calls
 * go in order: Open checks the path and creates the partial file, Write appends and remembers the
 * first error, and Commit flushes, closes and renames. The destructor removes the partial file
 * whenever Commit did not finish.
 */
#include "PlotFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace viz {

PlotFile::~PlotFile() {
    if (m_file) std::fclose(m_file);
    // m_partial is cleared when mkstemp fails, so nothing is unlinked then; after a failed Commit
    // the partial file still exists and is removed here.
    if (!m_done && !m_partial.empty()) unlink(m_partial.c_str());
}

bool PlotFile::Open(const std::string& path, std::string& error) {
    struct stat st {};
    if (path.empty() || path.back() == '/') {
        error = "--out needs a file name, not \"" + path + "\"";
        return false;
    }
    // A missing target is accepted, because the rename in Commit creates it.
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = path + " is a folder";
            return false;
        }
        // Renaming onto a pipe or a device would replace it, not write into it.
        if (!S_ISREG(st.st_mode)) {
            error = path + " is not a regular file";
            return false;
        }
    }
    m_path = path;
    m_partial = path + ".partXXXXXX";
    // mkstemp replaces the six X characters in place with a unique suffix, which is why m_partial
    // is handed over as writable data.
    const int fd = mkstemp(m_partial.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        m_partial.clear();
        return false;
    }
    // mkstemp makes the file private; a picture gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_file = fdopen(fd, "wb");
    if (!m_file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        // fdopen did not take the descriptor, so it is closed here; m_partial stays set and the
        // destructor removes the empty file.
        close(fd);
        return false;
    }
    return true;
}

void PlotFile::Write(const void* data, size_t size) {
    if (m_errno || !m_file) return;
    // Only the first error is kept and later writes are skipped, so Commit reports the original
    // cause.
    if (std::fwrite(data, 1, size, m_file) != size) m_errno = errno ? errno : EIO;
}

bool PlotFile::Commit(std::string& error) {
    if (!m_file) {
        error = "cannot write " + m_path;
        return false;
    }
    if (!m_errno && std::fflush(m_file) != 0) m_errno = errno;
    // The file is closed even after an error so the handle is released; fclose can report a
    // write-back failure that fflush did not.
    if (std::fclose(m_file) != 0 && !m_errno) m_errno = errno;
    m_file = nullptr;
    // The rename happens only when every earlier step succeeded, so a short write never replaces
    // the target.
    if (!m_errno && std::rename(m_partial.c_str(), m_path.c_str()) != 0) m_errno = errno;
    if (m_errno) {
        error = "cannot write " + m_path + ": " + std::strerror(m_errno);
        return false;
    }
    m_done = true;
    return true;
}

}  // namespace viz
