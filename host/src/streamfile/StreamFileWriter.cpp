#include "host/streamfile/StreamFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/streamfile/StreamExtras.h"
#include "host/tables/IETable.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamFileLayout.h"
#include "logio/host/StreamManager.h"
#include "platform/Encoding.h"
#include "platform/Path.h"

namespace streamfile {
namespace {

void SetError(CString* error, const CString& text) {
    if (error) *error = text;
}

void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutDouble(unsigned char* p, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    Put64(p, v);
}
void Append32(std::string& out, uint32_t v) {
    unsigned char b[4];
    Put32(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
}

// UTF-16 text into a zero-terminated field of size bytes; the rest of the
// field stays as it is. False when the text does not fit.
bool PutUtf16(unsigned char* field, size_t size, const CString& text) {
    const std::u16string u = platform::Utf8ToUtf16(text.GetString());
    if ((u.size() + 1) * 2 > size) return false;
    for (size_t i = 0; i < u.size(); ++i) Put16(field + 2 * i, static_cast<uint16_t>(u[i]));
    Put16(field + 2 * u.size(), 0);
    return true;
}

// A file written front to back through a buffer, its header fields patched
// in place at the end. Rows are encoded straight into the buffer: Room gives
// space for a row, Advance keeps what was written there.
class OutFile {
public:
    OutFile() : m_buffer(new unsigned char[kBufferSize]) {}
    ~OutFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Open(const CString& path) {
        m_fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return m_fd >= 0;
    }
    uint64_t Position() const { return m_written + m_used; }
    // At least size bytes (at most kBufferSize) free at the position.
    unsigned char* Room(size_t size) {
        if (kBufferSize - m_used < size) Flush();
        return m_buffer.get() + m_used;
    }
    void Advance(size_t size) { m_used += size; }
    void Append(const void* data, size_t size) {
        if (size == 0) return;  // an empty list may have no storage at all
        if (size > kBufferSize - m_used) {
            Flush();
            // A large block goes out as it is.
            if (size >= kBufferSize) {
                WriteOut(static_cast<const unsigned char*>(data), size);
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, data, size);
        m_used += size;
    }
    bool Flush() {
        WriteOut(m_buffer.get(), m_used);
        m_used = 0;
        return m_ok;
    }
    bool Patch(uint64_t offset, const void* data, size_t size) {
        if (!Flush()) return false;
        const ssize_t n = ::pwrite(m_fd, data, size, static_cast<off_t>(offset));
        if (n != static_cast<ssize_t>(size)) {
            m_ok = false;
            m_errno = n < 0 ? errno : ENOSPC;
        }
        return m_ok;
    }
    bool Finish() {
        if (!Flush()) return false;
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            m_ok = false;
            m_errno = errno;
        }
        m_fd = -1;
        return m_ok;
    }
    int Errno() const { return m_errno; }

    static constexpr size_t kBufferSize = 4 << 20;

private:
    // Counts what was written even after a failure, so that positions stay right.
    void WriteOut(const unsigned char* data, size_t size) {
        size_t done = 0;
        while (m_ok && done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_ok = false;
                m_errno = n < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<size_t>(n);
        }
        m_written += size;
    }

    int m_fd = -1;
    bool m_ok = true;
    int m_errno = 0;
    uint64_t m_written = 0;
    size_t m_used = 0;
    std::unique_ptr<unsigned char[]> m_buffer;
};

class Writer {
public:
    Writer(OutFile& out, WriteStats& stats) : m_out(out), m_stats(stats) {}

    // One stream block at the current position; its offset into blockOffset.
    bool WriteStream(IDataStream& stream, const CString& shortName, uint32_t& blockOffset,
                     CString* error);

private:
    // A row's items at out + start (after the two leading values of a
    // double-protocol row); the row's length.
    size_t EncodeItems(const CMemDataRow& row, unsigned char* out, size_t start);
    // A text item at base + at, shortened to the longest item; the new position.
    size_t EncodeText(int ie, const uniFieldValue& value, unsigned char* base, size_t at);

    // An item is stored as descriptor and a whole value word even when the
    // value is shorter: the bytes past its end are overwritten by the next
    // item or lie past the row.
    static constexpr size_t kSlack = 4;

    OutFile& m_out;
    WriteStats& m_stats;
    std::vector<unsigned char> m_index;
};

// By memory type: the descriptor bits past the IE number, and the value
// length of a usual value, stored as its descriptor and its word (whole
// numbers, and IEs the table gives no type, as ints). Texts and bools have no
// usual length: they take the checked step.
constexpr uint32_t kTypeBits[8] = {
    ItemDescriptor(0, kItemInt, 4),   ItemDescriptor(0, kItemBool, 1),  // none, bool
    0,                                ItemDescriptor(0, kItemShort, 2), // text, short
    ItemDescriptor(0, kItemInt, 4),   ItemDescriptor(0, kItemFloat, 4), // int, float
    ItemDescriptor(0, kItemInt, 4),   ItemDescriptor(0, kItemInt, 4),
};
constexpr uint8_t kUsualLength[8] = {4, 0, 0, 2, 4, 4, 4, 4};
constexpr uint32_t kBoolLength = 1;

static_assert(std::endian::native == std::endian::little,
              "items are stored as words of a little-endian machine");
inline void Store32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

size_t Writer::EncodeText(int ie, const uniFieldValue& value, unsigned char* base, size_t at) {
    // A missing text reads as the no-value text everywhere; keep that.
    const char* text = value.pText ? value.pText : kNoValueText;
    size_t length = std::strlen(text);
    if (length > kMaxItemLength) {
        length = kMaxItemLength;
        // Never cut a UTF-8 character in two.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
        ++m_stats.textsShortened;
    }
    if (ie < 0 || static_cast<uint32_t>(ie) > kMaxItemIE || at + 4 + length > kMaxRowLength) {
        ++m_stats.valuesDropped;
        return at;
    }
    Store32(base + at, ItemDescriptor(static_cast<uint32_t>(ie), kItemText,
                                      static_cast<uint32_t>(length)));
    std::memcpy(base + at + 4, text, length);
    return at + 4 + length;
}

// The usual values of the row from index i on into items at `at`, while
// there is room for a whole descriptor and word; the index of the first value
// that is not usual, or count. Nothing here calls out, and items is memory
// of the caller's own that no store here can reach the row through, so the
// row's fields stay in registers.
inline int EncodeUsual(const CMemDataRow& row, int i, int count, unsigned char* items, size_t& at) {
    size_t to = at;
    for (; i < count; ++i) {
        const int ie = row.GetParamID(i);
        const unsigned type = static_cast<unsigned>(row.GetParamType(i)) & 7;
        const uint32_t length = kUsualLength[type];
        if (length == 0 || static_cast<uint32_t>(ie) > kMaxItemIE || to + 8 > kMaxRowLength) break;
        // The value's bytes are the low bytes of its word, after the descriptor.
        const uint64_t word = static_cast<uint32_t>(row.GetParamValue(i).raw);
        Store64(items + to, (static_cast<uint32_t>(ie) << 14 | kTypeBits[type]) | word << 32);
        to += 4 + length;
    }
    at = to;
    return i;
}

size_t Writer::EncodeItems(const CMemDataRow& row, unsigned char* out, size_t start) {
    const int count = row.GetIECount();
    m_stats.values += static_cast<uint64_t>(count);
    // The items are put together here and copied out at the end.
    alignas(8) unsigned char items[kMaxRowLength + kSlack];
    size_t at = start;
    for (int i = EncodeUsual(row, 0, count, items, at); i < count;
         i = EncodeUsual(row, i + 1, count, items, at)) {
        // A text, a bool, an IE number the descriptor cannot hold, or a row
        // nearly full.
        const int ie = row.GetParamID(i);
        const MemTableFieldTypeEnum type = row.GetParamType(i);
        const uniFieldValue value = row.GetParamValue(i);
        if (type == MEMTABLE_FIELD_TEXT) {
            at = EncodeText(ie, value, items, at);
            continue;
        }
        const unsigned t = static_cast<unsigned>(type) & 7;
        const uint32_t length = type == MEMTABLE_FIELD_BOOL ? kBoolLength : kUsualLength[t];
        if (static_cast<uint32_t>(ie) > kMaxItemIE || at + 4 + length > kMaxRowLength) {
            ++m_stats.valuesDropped;
            continue;
        }
        const uint64_t word = type == MEMTABLE_FIELD_BOOL ? (value.bValue ? 1u : 0u)
                                                          : static_cast<uint32_t>(value.raw);
        Store64(items + at, (static_cast<uint32_t>(ie) << 14 | kTypeBits[t]) | word << 32);
        at += 4 + length;
    }
    std::memcpy(out + start, items + start, at - start);
    return at;
}

bool Writer::WriteStream(IDataStream& stream, const CString& shortName, uint32_t& blockOffset,
                         CString* error) {
    const uint64_t start = m_out.Position();
    if (start > UINT32_MAX) {
        SetError(error, CString::Formatted("日志中间文件超过 4 GB: %s", stream.GetName()));
        return false;
    }
    blockOffset = static_cast<uint32_t>(start);
    const bool dual = stream.GetProtocol() == kDoubleProtocol;

    unsigned char head[kBlockWordsOffset] = {};
    Put32(head, blockOffset);
    head[4] = 1;
    unsigned char* h = head + kBlockHeadSize;
    PutDouble(h + 0, stream.GetStartTime());
    PutDouble(h + 8, stream.GetEndTime());
    PutDouble(h + 16, stream.GetMaxLongitude());
    PutDouble(h + 24, stream.GetMinLongitude());
    PutDouble(h + 32, stream.GetMaxLatitude());
    PutDouble(h + 40, stream.GetMinLatitude());
    Put32(h + 68, static_cast<uint32_t>(stream.GetUENumber()));
    Put32(h + kHdrStreamType, static_cast<uint32_t>(stream.GetType()));
    Put32(h + 76, static_cast<uint32_t>(stream.GetDeviceClass()));
    Put32(h + 80, stream.IsPositionMissing() ? 0u : 1u);
    Put32(h + kHdrSkipCount, 0);
    if (!PutUtf16(h + kHdrName, kHdrNameSize, shortName)) {
        SetError(error, CString::Formatted("数据流名称太长: %s", stream.GetName()));
        return false;
    }
    // Device name and filter operator follow the name's terminator, as
    // zero-terminated UTF-8, when they fit.
    {
        const size_t used = (platform::Utf8ToUtf16(shortName.GetString()).size() + 1) * 2;
        const std::string device = stream.GetDeviceName().GetString();
        const std::string filter = stream.GetFilterOperator().GetString();
        if (used + device.size() + filter.size() + 2 <= kHdrNameSize) {
            unsigned char* p = h + kHdrName + used;
            std::memcpy(p, device.c_str(), device.size() + 1);
            std::memcpy(p + device.size() + 1, filter.c_str(), filter.size() + 1);
        }
    }
    if (!PutUtf16(h + kHdrTypeText, kHdrTypeTextSize, stream.GetProtocol())) {
        SetError(error, CString::Formatted("数据流协议名称太长: %s", stream.GetName()));
        return false;
    }

    // IE numbers and event numbers; names the tables do not know are not kept.
    std::string words;
    uint32_t ies = 0, events = 0;
    for (const CString& name : stream.GetIENames()) {
        const int ie = g_project.GetIEID(name);
        if (ie == kNoValue || ie < 0) continue;
        Append32(words, static_cast<uint32_t>(ie));
        ++ies;
    }
    const CEventTable* table = g_project.GetEventTable();
    for (const CString& name : stream.GetEventNames()) {
        const EventInfo* e = table ? table->FindByName(name) : nullptr;
        if (!e) continue;
        Append32(words, static_cast<uint32_t>(e->number));
        ++events;
    }
    Put32(h + kHdrIECount, ies);
    Put32(h + kHdrEventCount, events);

    // Rows back to back after the numbers, then the index; offsets are
    // relative to the block's start + 8, where the stream header begins.
    m_out.Append(head, sizeof head);
    m_out.Append(words.data(), words.size());
    const uint64_t dataStart = start + kBlockHeadSize;
    const auto* merged = dynamic_cast<const IStreamFileExtras*>(&stream);
    m_index.resize(stream.GetRows().size() * kIndexEntrySize);
    unsigned char* entry = m_index.data();
    for (const auto& [number, row] : stream.GetRows()) {
        if (!row) continue;
        unsigned char* const base = m_out.Room(kMaxRowLength);
        size_t length = 0;
        if (dual) {
            int32_t first = 0, second = 0;
            if (merged) merged->GetMergedRowValues(number, first, second);
            Put32(base, static_cast<uint32_t>(first));
            Put32(base + 4, static_cast<uint32_t>(second));
            length = 8;
        }
        length = EncodeItems(*row, base, length);
        const uint64_t relative = m_out.Position() - dataStart;
        if (relative > UINT32_MAX) {
            SetError(error, CString::Formatted("日志中间文件超过 4 GB: %s", stream.GetName()));
            return false;
        }
        m_out.Advance(length);
        std::memset(entry, 0, kIndexEntrySize);
        PutDouble(entry, row->GetRecordTime());
        Put32(entry + 8, static_cast<uint32_t>(number));
        Put32(entry + 12, static_cast<uint32_t>(relative));
        Put16(entry + 16, static_cast<uint16_t>(length));
        entry += kIndexEntrySize;
        ++m_stats.rows;
    }
    const size_t indexed = static_cast<size_t>(entry - m_index.data()) / kIndexEntrySize;
    const uint64_t indexRelative = m_out.Position() - dataStart;
    if (indexRelative > UINT32_MAX) {
        SetError(error, CString::Formatted("日志中间文件超过 4 GB: %s", stream.GetName()));
        return false;
    }
    m_out.Append(m_index.data(), indexed * kIndexEntrySize);
    const uint64_t dataSize = m_out.Position() - dataStart;
    unsigned char fields[16];
    PutDouble(fields, static_cast<double>(dataSize));
    Put32(fields + 8, static_cast<uint32_t>(indexed));
    Put32(fields + 12, static_cast<uint32_t>(indexRelative));
    return m_out.Patch(dataStart + kHdrDataSize, fields, sizeof fields);
}

}  // namespace

bool WriteStreamFile(const CString& path, ILogfile& log, CString* error, WriteStats* stats) {
    WriteStats local;
    WriteStats& st = stats ? *stats : local;
    st = WriteStats{};
    const CString fileName = platform::PathFileName(path);
    if (fileName.GetLength() <= 4) {
        SetError(error, CString::Formatted("日志中间文件名无效: %s", path));
        return false;
    }
    const CString title = fileName.Left(fileName.GetLength() - 4);
    auto& streams = log.GetStreams();
    if (streams.size() > kMaxStreams) {
        SetError(error, CString::Formatted("日志 %s 有 %d 个数据流，日志中间文件最多容纳 %d 个",
                                           log.GetName(), static_cast<int>(streams.size()),
                                           static_cast<int>(kMaxStreams)));
        return false;
    }
    std::vector<std::pair<IDataStream*, CString>> order;
    const CString prefix = title + "_";
    for (const auto& [name, stream] : streams) {
        if (!stream) continue;
        const CString full = stream->GetName();
        // A device without a name of its own leaves nothing after the prefix.
        if (full.GetLength() < prefix.GetLength() || full.Left(prefix.GetLength()) != prefix) {
            SetError(error, CString::Formatted("数据流 %s 的名称不以 %s 开头", full, prefix));
            return false;
        }
        order.emplace_back(stream, full.Mid(prefix.GetLength()));
    }

    const CString temp = path + ".part";
    OutFile out;
    if (!out.Open(temp)) {
        SetError(error, CString::Formatted("无法写入日志中间文件 %s: %s", temp, std::strerror(errno)));
        return false;
    }
    unsigned char preamble[kPreambleSize] = {};
    std::memcpy(preamble, kMagic, kMagicSize);
    unsigned char* fh = preamble + kFileHeaderOffset;
    Put32(fh + 0, static_cast<uint32_t>(kFileHeaderSize));
    Put32(fh + 4, static_cast<uint32_t>(log.GetSourceKind()));
    Put32(preamble + kVersionOffset, kVersion);
    Put32(fh + 12, static_cast<uint32_t>(log.GetVersion()));
    Put32(fh + 16, static_cast<uint32_t>(log.GetFacType()));
    Put32(fh + 20, static_cast<uint32_t>(log.IsOutdoor()));
    Put32(fh + 24, static_cast<uint32_t>(log.GetRowCount()));
    PutDouble(fh + 32, log.GetMaxLongitude());
    PutDouble(fh + 40, log.GetMinLongitude());
    PutDouble(fh + 48, log.GetMaxLatitude());
    PutDouble(fh + 56, log.GetMinLatitude());
    // The source path, when it fits.
    const std::string source = log.GetPath().GetString();
    constexpr size_t kSourceField = 64, kSourceMax = kFileHeaderSize - kSourceField - 2;
    if (source.size() <= kSourceMax) {
        Put16(fh + kSourceField, static_cast<uint16_t>(source.size()));
        std::memcpy(fh + kSourceField + 2, source.data(), source.size());
    }
    Put16(preamble + kStreamCountOffset, static_cast<uint16_t>(order.size()));
    out.Append(preamble, sizeof preamble);

    Writer writer(out, st);
    bool ok = true;
    for (size_t i = 0; ok && i < order.size(); ++i) {
        uint32_t offset = 0;
        ok = writer.WriteStream(*order[i].first, order[i].second, offset, error);
        unsigned char word[4];
        Put32(word, offset);
        ok = ok && out.Patch(kStreamOffsetsOffset + 4 * i, word, 4);
    }
    unsigned char total[4];
    Put32(total, static_cast<uint32_t>(st.rows));
    ok = ok && out.Patch(kStreamTableOffset, total, 4) && out.Finish();
    if (ok && ::rename(temp, path) != 0) {
        SetError(error, CString::Formatted("无法写入日志中间文件 %s: %s", path, std::strerror(errno)));
        ::unlink(temp);
        return false;
    }
    if (!ok) {
        if (out.Errno() != 0)
            SetError(error, CString::Formatted("无法写入日志中间文件 %s: %s", path,
                                               std::strerror(out.Errno())));
        ::unlink(temp);
        return false;
    }
    return true;
}

}  // namespace streamfile
