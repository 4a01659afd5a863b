#include "platform/FileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

OpenResult Failed(OpenFailure failure, const char* reason) {
    OpenResult r;
    r.failure = failure;
    r.reason = reason;
    return r;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

// Opens path with flags, keeping the descriptor only for a regular file.
// O_NONBLOCK: opening a named pipe returns at once instead of waiting for the
// other end; O_NOCTTY: a terminal never becomes ours.
OpenResult OpenRegular(const CString& path, int flags, bool truncate) {
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    const int fd = ::open(path.GetString(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Failed(OpenFailure::Missing,
                          reading ? "no such file" : "its folder does not exist");
        if (error == EACCES || error == EPERM || error == EROFS)
            return Failed(OpenFailure::Denied, reading ? "cannot be read (permission denied)"
                                                       : "cannot be written (permission denied)");
        if (error == EISDIR) return Failed(OpenFailure::NotRegular, "a directory, not a file");
        // ENXIO: a socket, a device without its driver, or a pipe nobody reads
        if (error == ENXIO) return Failed(OpenFailure::NotRegular, "not a regular file");
        return Failed(OpenFailure::Other, std::strerror(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(OpenFailure::Other, std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failed(OpenFailure::NotRegular, KindOf(st.st_mode));
    }
    // Emptied only now that it is known to be a regular file; reading and
    // writing block as usual from here on.
    const int status = ::fcntl(fd, F_GETFL);
    if ((truncate && ::ftruncate(fd, 0) != 0) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(OpenFailure::Other, std::strerror(error));
    }
    OpenResult r;
    r.fd = fd;
    return r;
}

}  // namespace

OpenResult OpenForReading(const CString& path) { return OpenRegular(path, O_RDONLY, false); }

OpenResult OpenForWriting(const CString& path) {
    // Not O_TRUNC: what is there is looked at before it is emptied.
    return OpenRegular(path, O_WRONLY | O_CREAT, true);
}

std::FILE* OpenStreamForReading(const CString& path, CString* reason) {
    OpenResult r = OpenForReading(path);
    if (!r) {
        if (reason) *reason = r.reason;
        return nullptr;
    }
    std::FILE* f = ::fdopen(r.fd, "rb");
    if (!f) {
        if (reason) *reason = std::strerror(errno);
        ::close(r.fd);
    }
    return f;
}

bool CanRead(const CString& path, CString* reason) {
    const OpenResult r = OpenForReading(path);
    if (!r) {
        if (reason) *reason = r.reason;
        return false;
    }
    ::close(r.fd);
    return true;
}

}  // namespace platform
