/*
 * Wraps a file descriptor for memory-mapped access: Open or Create sets m_fd and m_writable,
 * MapView maps a page-aligned range shared with the file, and Write copies bytes in through a
 * temporary mapping. Size is read from the file on each call, so it follows growth by ftruncate.
 * Views are not tracked, so each MapView needs a matching UnmapView with the same size.
 */
#include "platform/FileMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace platform {

size_t GetAllocationGranularity() {
    // sysconf is called once; the page size is cached in a function-local static.
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

CFileMapping::~CFileMapping() { Close(); }

bool CFileMapping::Open(const CString& path, bool writable, bool create, uint64_t minSize) {
    Close();
    int flags = writable ? O_RDWR : O_RDONLY;
    if (create) flags |= O_CREAT;
    m_fd = ::open(path, flags | O_CLOEXEC, 0644);
    if (m_fd < 0) return false;
    m_writable = writable;
    // A file shorter than minSize is grown with ftruncate, which needs write access, so a
    // read-only open of a file that short fails and closes the descriptor.
    if (minSize > Size() && (!writable || ::ftruncate(m_fd, static_cast<off_t>(minSize)) != 0)) {
        Close();
        return false;
    }
    return true;
}

bool CFileMapping::Create(const CString& path, uint64_t size) {
    Close();
    if (size == 0) return false;
    // O_TRUNC empties any existing file before it is resized to exactly size bytes.
    m_fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) return false;
    m_writable = true;
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        Close();
        return false;
    }
    return true;
}

void CFileMapping::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

uint64_t CFileMapping::Size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

void* CFileMapping::MapView(uint64_t offset, size_t size) {
    // mmap needs a page-aligned offset, and the range must lie within the current file size,
    // tested as size > total - offset so the sum cannot overflow.
    if (m_fd < 0 || size == 0 || offset % GetAllocationGranularity() != 0) return nullptr;
    const uint64_t total = Size();
    if (offset > total || size > total - offset) return nullptr;
    void* p = ::mmap(nullptr, size, m_writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                     m_fd, static_cast<off_t>(offset));
    return p == MAP_FAILED ? nullptr : p;
}

void CFileMapping::UnmapView(void* view, size_t size) {
    if (view) ::munmap(view, size);
}

bool CFileMapping::Write(uint64_t offset, const void* data, size_t size) {
    if (!m_writable || !data || size == 0) return false;
    // The view starts at the page that holds offset.
    const uint64_t delta = offset % GetAllocationGranularity();
    // The check keeps delta + size within size_t. With a 4096-byte page, offset 5000 gives delta
    // 904, so the view maps from 4096 for 904 + size bytes and the data lands at view + 904.
    if (delta > SIZE_MAX - size) return false;
    void* view = MapView(offset - delta, static_cast<size_t>(delta) + size);
    if (!view) return false;
    std::memcpy(static_cast<char*>(view) + delta, data, size);
    UnmapView(view, static_cast<size_t>(delta) + size);
    return true;
}

}  // namespace platform
