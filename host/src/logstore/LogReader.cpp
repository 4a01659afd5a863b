/*
 * Reads a log as a run of checked frames, each with a head holding a sync word, a length and a
 * CRC-32C of the length and payload. CLogReader keeps the unread part of a file window in m_buf
 * between m_begin and m_end, where m_bufOffset is the file offset of the buffer's first byte;
 * Refill slides that window forward and tops it up with pread. NextPayload hands out payloads that
 * point into the buffer, and it records bytes that form no checking frame as damage runs. Next
 * decodes the payloads into records, while ReadLastPayload searches backwards from the file's end
 * on its own descriptor.
 */
#include "host/logstore/LogReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Crc32c.h"
#include "host/logstore/RecordCodec.h"
#include "platform/FileOpen.h"

namespace logstore {
namespace {

// Reading ahead in stretches that stay in the processor's cache while their
// frames are checked and read; the buffer grows for a larger frame.
constexpr size_t kBufferSize = 256u << 10;

uint32_t Get32(const unsigned char* p) { return logstore::Get<uint32_t>(p); }

// The checksum covers the length field and the payload, which follow each other.
bool FrameChecks(const unsigned char* frame, uint32_t len) {
    // A 100-byte payload gives a checksum over 104 bytes.
    return Get32(frame + kFrameCrcAt) ==
           Crc32c(frame + kFrameLengthAt, 4 + static_cast<size_t>(len));
}

}  // namespace

CLogReader::~CLogReader() { Close(); }

bool CLogReader::Open(const CString& path, CString* error) {
    Close();
    const platform::OpenResult opened = platform::OpenForReading(path);
    if (!opened) {
        if (error) *error = opened.reason;
        return false;
    }
    const int fd = opened.fd;
    struct stat st {};
    unsigned char bytes[kHeaderSize];
    if (fstat(fd, &st) != 0 ||
        ::pread(fd, bytes, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize) ||
        !DecodeHeader(bytes, kHeaderSize, m_header)) {
        ::close(fd);
        if (error) *error = "not a drive-test log";
        return false;
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(st.st_size);
    // A small log needs no more room than it has bytes.
    m_buf.resize(static_cast<size_t>(
        std::min<uint64_t>(kBufferSize, std::max<uint64_t>(m_size, kFrameHead))));
    m_begin = m_end = 0;
    // Frame reading starts right after the header.
    m_bufOffset = kHeaderSize;
    m_eof = false;
    m_inDamage = false;
    m_damageStarts = 0;
    m_skipped = 0;
    m_damage = LogDamage();
    // Only a hint that the file is read front to back.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

void CLogReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_buf.clear();
    m_buf.shrink_to_fit();
    m_begin = m_end = 0;
}

double CLogReader::Percent() const {
    if (m_fd < 0) return 0;
    // A file holding only its header reports itself as fully read.
    if (m_size <= kHeaderSize) return 1;
    // The file offset of m_begin past the header, over the bytes after the header.
    const double done = static_cast<double>(m_bufOffset + m_begin - kHeaderSize) /
                        static_cast<double>(m_size - kHeaderSize);
    return std::min(1.0, done);
}

bool CLogReader::Refill(size_t need) {
    // Grows the buffer for a larger frame, up to the largest possible frame; it never shrinks
    // here.
    if (need > m_buf.size()) m_buf.resize(std::min<size_t>(need, kFrameHead + kMaxPayload));
    // Moves the unread bytes to the front so the rest of the buffer can be filled.
    if (m_begin > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_bufOffset += m_begin;
        m_begin = 0;
    }
    while (!m_eof && m_end < need) {
        const ssize_t got = ::pread(m_fd, m_buf.data() + m_end, m_buf.size() - m_end,
                                    static_cast<off_t>(m_bufOffset + m_end));
        // Sets m_eof when pread returns 0 or -1. The result tells whether need bytes are now
        // available.
        if (got <= 0) {
            m_eof = true;  // end of file, or a read error: what is there is all there is
            break;
        }
        m_end += static_cast<size_t>(got);
    }
    return m_end - m_begin >= need;
}

// Only the first call of a run records where it starts.
void CLogReader::BeginDamage() {
    if (m_inDamage) return;
    m_inDamage = true;
    m_damageFrom = Position();
}

void CLogReader::EndDamage() {
    if (!m_inDamage) return;
    // A run counts as the number of false frame starts inside it, at least 1; bytes with no sync
    // word at all count once.
    const uint64_t count = std::max<uint64_t>(1, m_damageStarts);
    m_skipped += count;
    m_damage.Add(count, m_damageFrom, Position());
    m_inDamage = false;
    m_damageStarts = 0;
}

bool CLogReader::NextPayload(const unsigned char*& payload, uint32_t& len) {
    if (m_fd < 0) return false;
    for (;;) {
        if (!Fill(kFrameHead)) {
            // A frame head cut off at the end of the file becomes damage, and the run is closed
            // before returning.
            if (m_end > m_begin) BeginDamage();  // a cut-off frame head at the end
            m_begin = m_end;
            EndDamage();
            return false;
        }
        const unsigned char* p = m_buf.data() + m_begin;
        if (Get32(p) == kFrameSync) {
            const uint32_t n = Get32(p + kFrameLengthAt);
            // A zero or oversized length, or a frame cut off by the end of the file, is treated as
            // a false sync.
            if (n > 0 && n <= kMaxPayload && Fill(kFrameHead + n)) {
                // Fill may have moved or resized the buffer, so p is taken again.
                p = m_buf.data() + m_begin;
                if (FrameChecks(p, n)) {
                    EndDamage();
                    payload = p + kFrameHead;
                    len = n;
                    m_begin += kFrameHead + n;
                    return true;
                }
            }
            BeginDamage();
            ++m_damageStarts;
            // Steps one byte, so a sync word inside a false frame is still found.
            ++m_begin;
            continue;
        }
        // Damage: look for the next possible frame start.
        BeginDamage();
        // Candidates are bytes equal to the sync word's low byte, searched from m_begin + 1; the
        // next pass checks the full word there.
        const void* next =
            std::memchr(m_buf.data() + m_begin + 1, kFrameSync & 0xFF, m_end - m_begin - 1);
        m_begin = next ? static_cast<size_t>(static_cast<const unsigned char*>(next) - m_buf.data())
                       : m_end;
    }
}

// A frame that checks but fails to decode counts as one skipped record. Its damage range spans the
// whole frame, since Position() is already past it.
bool CLogReader::Next(CTestdataBase& record) {
    const unsigned char* payload = nullptr;
    uint32_t len = 0;
    while (NextPayload(payload, len)) {
        if (CRecordCodec::Read(payload, len, record)) return true;
        ++m_skipped;
        m_damage.Add(1, Position() - kFrameHead - len, Position());
    }
    return false;
}

bool ReadLastPayload(const CString& path, std::vector<unsigned char>& payload) {
    const platform::OpenResult opened = platform::OpenForReading(path);
    if (!opened) return false;
    const int fd = opened.fd;
    struct stat st {};
    LogHeader header;
    unsigned char head[kHeaderSize];
    if (fstat(fd, &st) != 0 ||
        ::pread(fd, head, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize) ||
        !DecodeHeader(head, kHeaderSize, header)) {
        ::close(fd);
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Look at a window at the end; widen it until a frame checks or the
    // window holds the whole log.
    uint64_t window = std::min<uint64_t>(size - kHeaderSize, 64u << 10);
    std::vector<unsigned char> bytes;
    bool found = false;
    for (;;) {
        // start never falls below kHeaderSize, because window never exceeds size - kHeaderSize.
        const uint64_t start = size - window;
        bytes.resize(static_cast<size_t>(window));
        if (::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(start)) !=
            static_cast<ssize_t>(bytes.size()))
            break;
        // Scans backwards from the last offset where a frame head fits, so the last frame that
        // checks is the one taken.
        for (size_t at = bytes.size() >= kFrameHead ? bytes.size() - kFrameHead + 1 : 0;
             at-- > 0;) {
            if (Get32(bytes.data() + at) != kFrameSync) continue;
            const uint32_t n = Get32(bytes.data() + at + kFrameLengthAt);
            // Skips candidates whose payload would run past the window's end.
            if (n == 0 || n > kMaxPayload || bytes.size() - at - kFrameHead < n) continue;
            if (!FrameChecks(bytes.data() + at, n)) continue;
            payload.assign(bytes.data() + at + kFrameHead, bytes.data() + at + kFrameHead + n);
            found = true;
            break;
        }
        // Stops once a frame is found or the window reaches the header.
        if (found || start <= kHeaderSize) break;
        // The last frame may straddle the window's start: overlap by a frame.
        window = std::min<uint64_t>(size - kHeaderSize, window * 2 + kFrameHead + kMaxPayload);
    }
    ::close(fd);
    return found;
}

}  // namespace logstore
