/*
 * Rebuilds the host's logs, streams and rows from a stream file. CreateLogForFile finds the log's
 * source and creates the log, and the Init methods copy header fields read as little-endian
 * integers and doubles at fixed offsets. AddRows and AddMergedRows move decoded rows into a
 * stream's row map and take ownership of them. The source comes from the open project first, then
 * from the file's own header, then from the path itself. The row map holds one row per sync value,
 * and a row that repeats a number replaces the earlier one and deletes it.
 */
#include "host/streamfile/HostCommunicator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "host/streamfile/StreamExtras.h"
#include "logio/host/HostDefs.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/Project.h"
#include "logio/host/StreamFileLayout.h"
#include "logio/host/StreamManager.h"
#include "platform/Encoding.h"
#include "platform/Path.h"

using namespace streamfile;

namespace {

uint32_t Get32(const unsigned char* p) {
    // Bytes are assembled in little-endian order whatever the host uses; 01 02 00 00 gives 513.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
double GetDouble(const unsigned char* p) {
    // The low word comes first, and the 64 bits are copied into the double unchanged.
    const uint64_t v = uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

// Offsets of the host's own fields in the file header (from its start) and in
// the stream header; see FORMAT.
constexpr size_t kFhSourceKind = 4, kFhLogVersion = 12, kFhFacType = 16, kFhOutdoor = 20,
                 kFhRowCount = 24, kFhExtent = 32, kFhSource = 64;
constexpr size_t kShStart = 0, kShEnd = 8, kShExtent = 16, kShUE = 68, kShDeviceClass = 76,
                 kShPositionKnown = 80;

// The source path a file's header names; "" when it names none.
CString SourceFromHeader(const CString& path) {
    // O_NONBLOCK keeps open from waiting when the path is a FIFO.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return CString();
    unsigned char head[kStreamTableOffset];
    // Only the preamble up to the stream table is read; a shorter file fails the size test below.
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, kMagicSize) != 0 ||
        Get32(head + kVersionOffset) != kVersion)
        return CString();
    const unsigned char* fh = head + kFileHeaderOffset;
    const size_t length = Get16(fh + kFhSource);
    // A 16-bit length precedes the text. Zero, or a length that would run past the file header,
    // gives no source.
    if (length == 0 || length > kFileHeaderSize - kFhSource - 2) return CString();
    const std::string source(reinterpret_cast<const char*>(fh + kFhSource + 2), length);
    // Text that is not valid UTF-8 is rejected here, not repaired.
    return platform::IsValidUtf8(source) ? CString(source.c_str()) : CString();
}

// The log or text file the open project keeps this file for; "" when none.
CString ProjectSource(const CString& path) {
    // Without a project directory there are no project files to match.
    const CString dir = g_project.GetPath();
    if (dir.IsEmpty()) return CString();
    // Logs are checked before text files, and the first entry whose stream file, joined to the
    // project directory, equals path as a string wins. A log yields its map key, a text file its
    // text path.
    for (const auto& [source, log] : g_project.GetNTLog().GetLogFiles())
        if (!log.GetStreamFile().IsEmpty() &&
            platform::PathJoin(dir, log.GetStreamFile()) == path)
            return source;
    for (const auto& [name, txt] : g_project.GetTxtFiles())
        if (!txt.GetStreamFile().IsEmpty() &&
            platform::PathJoin(dir, txt.GetStreamFile()) == path)
            return txt.GetTxtPath();
    return CString();
}

// Zero-terminated UTF-8 at p within end; false when there is no terminator.
bool TakeText(const unsigned char*& p, const unsigned char* end, CString& out) {
    // The terminator is found within end before std::string reads up to it.
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (!zero) return false;
    const std::string s(reinterpret_cast<const char*>(p));
    // Unlike the header source, invalid bytes are repaired rather than refused.
    out = platform::MakeValidUtf8(s).c_str();
    // p moves past the terminator, so calls can read fields one after another.
    p = static_cast<const unsigned char*>(zero) + 1;
    return true;
}

CString Utf16Field(const unsigned char* p, size_t size, size_t* used = nullptr) {
    std::u16string u;
    size_t i = 0;
    for (; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(Get16(p + i));
        if (c == 0) break;
        u.push_back(c);
    }
    // used counts the terminator: for 'AB' then a zero unit, the loop stops at i=4 and used is 6.
    // With no terminator used exceeds size, and callers test for that.
    if (used) *used = i + 2;
    return CString(platform::Utf16ToUtf8(u).c_str());
}

// Rows come in ascending row numbers; one that repeats a number replaces the
// row there.
void TakeRow(std::map<int, CMemDataRow*>& rows, CMemDataRow* row) {
    if (!row) return;
    const int sync = row->GetSynFieldValue();
    // A row beyond the current last one is appended at the end with a hint.
    if (rows.empty() || rows.rbegin()->first < sync) {
        rows.emplace_hint(rows.end(), sync, row);
        return;
    }
    // Otherwise operator[] finds the row or inserts a null slot. The old row is deleted unless it
    // is the same pointer, and deleting a new slot's null does nothing.
    CMemDataRow*& slot = rows[sync];
    if (slot != row) delete slot;
    slot = row;
}

}  // namespace

ILogfile* CHostModuleCommunicator::CreateLogForFile(const CString& path) {
    CString source = ProjectSource(path);
    // Falls back from the project to the file header, then to the path.
    if (source.IsEmpty()) source = SourceFromHeader(path);
    if (source.IsEmpty()) source = path;
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    // If a log with this source already exists, the result is null, so one source never gets two
    // logs.
    if (manager->FindLogfile(source)) return nullptr;
    return manager->CreateLogfile(source);
}

void CHostModuleCommunicator::InitLogFromFile(ILogfile* log, const unsigned char* fileHeader,
                                              const unsigned char*) {
    if (!log || !fileHeader) return;
    log->SetSourceKind(static_cast<int>(Get32(fileHeader + kFhSourceKind)));
    log->SetVersion(static_cast<int>(Get32(fileHeader + kFhLogVersion)));
    log->SetFacType(static_cast<int>(Get32(fileHeader + kFhFacType)));
    log->SetOutdoor(static_cast<int>(Get32(fileHeader + kFhOutdoor)));
    log->SetRowCount(static_cast<int>(Get32(fileHeader + kFhRowCount)));
    // The extent holds four doubles at 8-byte steps: longitude max and min, then latitude max and
    // min.
    log->SetMaxLongitude(GetDouble(fileHeader + kFhExtent));
    log->SetMinLongitude(GetDouble(fileHeader + kFhExtent + 8));
    log->SetMaxLatitude(GetDouble(fileHeader + kFhExtent + 16));
    log->SetMinLatitude(GetDouble(fileHeader + kFhExtent + 24));
}

IDataStream* CHostModuleCommunicator::CreateFileStream(const CString&, const CString& name,
                                                       int type) {
    return CStreamManagerCreator::CreateStreamManager()->CreateStream(name, type);
}

IDataStream* CHostModuleCommunicator::CreateFileDoubleStream(const CString&,
                                                             const CString& name) {
    IDataStream* stream =
        CStreamManagerCreator::CreateStreamManager()->CreateStream(name, STREAM_DOWNLINK);
    stream->SetProtocol(kDoubleProtocol);
    return stream;
}

void CHostModuleCommunicator::InitStreamFromFile(IDataStream* stream,
                                                 const unsigned char* h) {
    if (!stream || !h) return;
    stream->SetStartTime(GetDouble(h + kShStart));
    stream->SetEndTime(GetDouble(h + kShEnd));
    stream->SetMaxLongitude(GetDouble(h + kShExtent));
    stream->SetMinLongitude(GetDouble(h + kShExtent + 8));
    stream->SetMaxLatitude(GetDouble(h + kShExtent + 16));
    stream->SetMinLatitude(GetDouble(h + kShExtent + 24));
    stream->SetUENumber(static_cast<int>(Get32(h + kShUE)));
    stream->SetDeviceClass(static_cast<int>(Get32(h + kShDeviceClass)));
    // Any nonzero word counts as known.
    stream->SetPositionKnown(Get32(h + kShPositionKnown) ? 1 : 0);
    stream->SetRowCount(static_cast<int>(Get32(h + kHdrRowCount)));
    // Only streams that implement the extras interface get a stream type.
    if (auto* extras = dynamic_cast<IStreamFileExtras*>(stream))
        extras->SetStreamType(static_cast<int>(Get32(h + kHdrStreamType)));
    stream->SetProtocol(Utf16Field(h + kHdrTypeText, kHdrTypeTextSize));
    // Device name and filter operator after the name's terminator.
    size_t used = 0;
    // The name is decoded only to learn how many bytes it uses, terminator included.
    Utf16Field(h + kHdrName, kHdrNameSize, &used);
    const unsigned char* p = h + kHdrName + used;
    const unsigned char* end = h + kHdrName + kHdrNameSize;
    CString device, filter;
    // Device name and filter operator are both set or neither is; each must end with a zero before
    // the field ends.
    if (used < kHdrNameSize && TakeText(p, end, device) && TakeText(p, end, filter)) {
        stream->SetDeviceName(device);
        stream->SetFilterOperator(filter);
    }
}

void CHostModuleCommunicator::AddRows(IDataStream* stream, std::vector<CMemDataRow*>& rows) {
    if (!stream) {
        // Without a stream the rows are deleted, since ownership passes to this call.
        for (CMemDataRow* row : rows) delete row;
    } else {
        auto& kept = stream->GetRows();
        for (CMemDataRow* row : rows) TakeRow(kept, row);
    }
    // Clearing the vector keeps the caller from using pointers it no longer owns.
    rows.clear();
}

void CHostModuleCommunicator::AddMergedRows(IDataStream* stream,
                                            std::vector<CMergeDataRow_2M>& rows) {
    if (!stream) {
        for (CMergeDataRow_2M& m : rows) delete m.pRow;
        rows.clear();
        return;
    }
    auto* extras = dynamic_cast<IStreamFileExtras*>(stream);
    auto& kept = stream->GetRows();
    for (CMergeDataRow_2M& m : rows) {
        if (!m.pRow) continue;
        TakeRow(kept, m.pRow);
        // The two merged values are filed under the row's sync number, the same key the row map
        // uses.
        if (extras) extras->SetMergedRowValues(m.pRow->GetSynFieldValue(), m.nFirst, m.nSecond);
    }
    rows.clear();
}

void CHostModuleCommunicator::LinkProtocolStreams(IDataStream* doubleStream,
                                                  IDataStream* tdStream, IDataStream* gsmStream) {
    // A link is kept only when all three streams exist.
    if (doubleStream && tdStream && gsmStream)
        m_links.push_back({doubleStream, tdStream, gsmStream});
}
