/*
 * Guards a project directory with open-file-description locks on one lock file inside it: byte 0
 * is held exclusively by a single writer, and byte 1 is shared by readers. A writer that gets byte
 * 0 writes its pid and command line into the file, so a refused writer can name it through Holder.
 * TryExcludeReaders and ShareReaders switch byte 1 between exclusive and shared-or-unlocked on the
 * same descriptor, so OpenFile must have succeeded first. Release clears the holder line and
 * closes the descriptor, which drops every range at once.
 */
#include "host/model/ProjectLock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Path.h"

namespace {

// The writer byte is taken exclusively, so only one writer holds it at a time.
constexpr off_t kWriterByte = 0;
// Readers hold this byte shared; an exclusive lock on it waits for or refuses every reader.
constexpr off_t kReadersByte = 1;

// An open-file-description lock on one byte: type F_RDLCK, F_WRLCK or F_UNLCK.
bool LockByte(int fd, off_t byte, short type, bool wait) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        // F_OFD locks belong to the open file description, so two CProjectLock objects in one
        // process conflict with each other as two processes would. A signal interrupting a wait
        // (EINTR) retries instead of failing.
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

double Now() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock keeps a writer's deadline unaffected by changes to the wall clock.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Who we are, for a second writer's message: "pid command".
std::string Identity() {
    std::string command;
    // /proc/self/cmdline separates arguments with NUL bytes; each one becomes a space, trailing
    // spaces are trimmed, and at most 511 bytes are read.
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        char buf[512];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        for (size_t i = 0; i < n; ++i) command += buf[i] ? buf[i] : ' ';
        while (!command.empty() && command.back() == ' ') command.pop_back();
    }
    return std::to_string(::getpid()) + (command.empty() ? "" : " " + command);
}

}  // namespace

bool CProjectLock::OpenFile(const CString& dir, bool create) {
    // Calling again reuses the descriptor already open, so a reader and a writer lock share one
    // description.
    if (m_fd >= 0) return true;
    const CString path = platform::PathJoin(platform::PathWithoutTrailingSeparator(dir), kFileName);
    m_fd = ::open(path, (create ? O_RDWR | O_CREAT : O_RDWR) | O_CLOEXEC | O_NOFOLLOW, 0666);
    // Without create, a read-only descriptor is enough for the shared read lock that readers take.
    if (m_fd < 0 && !create) m_fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return m_fd >= 0;
}

bool CProjectLock::AcquireWriter(const CString& dir, double waitSeconds, CString* error) {
    if (m_writer) return true;
    if (!OpenFile(dir, true)) {
        if (error)
            *error = CString::Formatted("cannot lock the project %s for changes: %s", dir,
                                        std::strerror(errno));
        return false;
    }
    // A zero or negative wait gives a single attempt; with waitSeconds 2 the loop retries every 50
    // ms for about two seconds.
    const double deadline = Now() + (waitSeconds > 0 ? waitSeconds : 0);
    bool told = false;
    // The attempt does not block, so the deadline can be checked and the holder reported between
    // tries.
    while (!LockByte(m_fd, kWriterByte, F_WRLCK, false)) {
        if (errno != EAGAIN && errno != EACCES) {
            if (error)
                *error = CString::Formatted("cannot lock the project %s for changes: %s", dir,
                                            std::strerror(errno));
            return false;
        }
        // Reads the line the current writer stored; an empty result falls back to a generic name.
        CString holder = Holder(dir);
        if (holder.IsEmpty()) holder = "another process";
        else holder = "process " + holder;
        if (Now() >= deadline) {
            if (error)
                *error = CString::Formatted(
                    "the project %s is being changed by %s; try again when it has finished, "
                    "or give --wait SECONDS",
                    dir, holder);
            return false;
        }
        // The waiting message is printed once per acquisition, not on every 50 ms retry.
        if (!told)
            std::fprintf(stderr, "logio: waiting for %s to finish changing the project\n",
                         holder.GetString());
        told = true;
        ::usleep(50 * 1000);
    }
    m_writer = true;
    // Whoever is refused reads the holder from the file.
    const std::string me = Identity() + "\n";
    if (::ftruncate(m_fd, 0) != 0 ||
        ::pwrite(m_fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size())) {
        // Only the message of a refused writer suffers.
    }
    return true;
}

bool CProjectLock::AcquireReader(const CString& dir) {
    if (m_reader) return true;
    // When the lock file cannot be opened at all, reading goes on without a lock and m_reader
    // stays false.
    if (!OpenFile(dir, true) && !OpenFile(dir, false)) return true;
    // Blocks while another description holds the readers byte exclusively.
    m_reader = LockByte(m_fd, kReadersByte, F_RDLCK, true);
    return m_reader;
}

bool CProjectLock::TryExcludeReaders() {
    if (m_fd < 0) return false;
    // Does not block; fails while any other description holds the readers byte shared.
    return LockByte(m_fd, kReadersByte, F_WRLCK, false);
}

void CProjectLock::ShareReaders() {
    if (m_fd < 0) return;
    // Goes back to a shared lock if this object was a reader, otherwise unlocks the byte; m_reader
    // ends false if relocking fails.
    m_reader = LockByte(m_fd, kReadersByte, m_reader ? F_RDLCK : F_UNLCK, true) && m_reader;
}

void CProjectLock::Release() {
    if (m_fd < 0) return;
    // Only a writer wrote the holder line, so only a writer clears it.
    if (m_writer && ::ftruncate(m_fd, 0) != 0) {
        // A stale holder line is harmless: it is read only while the lock is held.
    }
    ::close(m_fd);  // lets go of every range
    m_fd = -1;
    m_writer = m_reader = false;
}

CString CProjectLock::Holder(const CString& dir) {
    const CString path = platform::PathJoin(platform::PathWithoutTrailingSeparator(dir), kFileName);
    // A separate descriptor is used; closing it does not drop this object's OFD locks, which stay
    // tied to their own description.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return CString();
    char buf[600];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    if (n <= 0) return CString();
    std::string text(buf, static_cast<size_t>(n));
    // Keeps the first line only and turns control characters into spaces, so the holder fits in a
    // one-line message.
    text = text.substr(0, text.find('\n'));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return CString(text.c_str());
}
