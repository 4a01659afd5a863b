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

}  // namespace

OpenResult OpenForReading(const CString& path) {
    // O_NONBLOCK: opening a named pipe for reading returns at once instead of
    // waiting for a writer; O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(path.GetString(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Failed(OpenFailure::Missing, "no such file");
        if (error == EACCES || error == EPERM)
            return Failed(OpenFailure::Denied, "cannot be read (permission denied)");
        if (error == ENXIO)  // a socket, or a device without its driver
            return Failed(OpenFailure::NotRegular, "not a regular file");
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
    // Reading a regular file blocks as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(OpenFailure::Other, std::strerror(error));
    }
    OpenResult r;
    r.fd = fd;
    return r;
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
