/*
 * Writes a log file as a header followed by frames, each holding one payload with a sync word, its
 * length and a CRC-32C. Create opens the file and writes the header, Write and WritePayload append
 * frames, and Close flushes. m_ok stays false after any failed write, so Close reports a failure
 * from anywhere in the file's life.
 */
#include "host/logstore/LogWriter.h"

#include <unistd.h>

#include <cstring>

#include "Crc32c.h"
#include "host/logstore/RecordCodec.h"
#include "platform/FileOpen.h"

namespace logstore {

// fclose flushes buffered frames here too, but its result is lost; only Close reports it.
CLogWriter::~CLogWriter() {
    if (m_file) std::fclose(m_file);
}

bool CLogWriter::Create(const CString& path, const LogHeader& header) {
    if (m_file) std::fclose(m_file);
    m_count = 0;
    // Not a plain fopen: a named pipe would keep it waiting for a reader.
    const platform::OpenResult opened = platform::OpenForWriting(path);
    if (!opened) {
        m_file = nullptr;
        return m_ok = false;
    }
    // The stream owns the descriptor only when fdopen succeeds; otherwise it must be closed here.
    m_file = ::fdopen(opened.fd, "wb");
    if (!m_file) {
        ::close(opened.fd);
        return m_ok = false;
    }
    // setvbuf must come before any other operation on the stream. The 1 MiB buffer groups many
    // small frames into few writes.
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    unsigned char bytes[kHeaderSize];
    EncodeHeader(header, bytes);
    m_ok = std::fwrite(bytes, 1, kHeaderSize, m_file) == kHeaderSize;
    return m_ok;
}

bool CLogWriter::Write(const CTestdataBase& record) {
    if (!m_file) return false;
    // The payload is encoded after room for the frame head, which is filled in afterwards so the
    // whole frame goes out in one fwrite.
    m_frame.resize(kFrameHead);
    if (!CRecordCodec::Encode(record, m_frame)) return false;
    const uint32_t len = static_cast<uint32_t>(m_frame.size() - kFrameHead);
    std::memcpy(m_frame.data(), &kFrameSync, 4);
    std::memcpy(m_frame.data() + kFrameLengthAt, &len, 4);
    // The CRC runs over the length field and the len bytes that follow it.
    const uint32_t crc = Crc32c(m_frame.data() + kFrameLengthAt, 4 + static_cast<size_t>(len));
    std::memcpy(m_frame.data() + kFrameCrcAt, &crc, 4);
    // A short write makes m_ok false for good, but the count still grows.
    if (std::fwrite(m_frame.data(), 1, m_frame.size(), m_file) != m_frame.size()) m_ok = false;
    ++m_count;
    return m_ok;
}

bool CLogWriter::WritePayload(const unsigned char* payload, uint32_t len) {
    if (!m_file || len == 0 || len > kMaxPayload) return false;
    unsigned char head[kFrameHead];
    std::memcpy(head, &kFrameSync, 4);
    std::memcpy(head + kFrameLengthAt, &len, 4);
    // The CRC is chained: the length field's CRC is the starting value for the payload's, so no
    // buffer has to join the two.
    const uint32_t crc = Crc32c(payload, len, Crc32c(head + kFrameLengthAt, 4));
    std::memcpy(head + kFrameCrcAt, &crc, 4);
    if (std::fwrite(head, 1, kFrameHead, m_file) != kFrameHead ||
        std::fwrite(payload, 1, len, m_file) != len)
        m_ok = false;
    ++m_count;
    return m_ok;
}

bool CLogWriter::Close() {
    if (!m_file) return false;
    if (std::fflush(m_file) != 0) m_ok = false;
    if (std::fclose(m_file) != 0) m_ok = false;
    m_file = nullptr;
    return m_ok;
}

// Appends ".part-" and the process id, e.g. "a.log" becomes "a.log.part-4242", so writers in
// different processes get different temporary files.
CString TemporaryPathFor(const CString& target) {
    return CString::Formatted("%s.part-%d", target, static_cast<int>(getpid()));
}

}  // namespace logstore
