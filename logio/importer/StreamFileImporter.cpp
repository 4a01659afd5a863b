#include "logio/importer/StreamFileImporter.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "logio/convert/RecordConverter.h"
#include "logio/facade/Message.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/ModuleCommunicator.h"
#include "logio/host/Project.h"
#include "logio/host/StreamFileLayout.h"
#include "logio/host/StreamManager.h"
#include "platform/Encoding.h"
#include "platform/FileMap.h"
#include "platform/Path.h"
#include "platform/ui/ProgressWnd.h"

using namespace streamfile;

namespace {

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
double GetDouble(const unsigned char* p) {
    const uint64_t v = uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
float GetFloat(const unsigned char* p) {
    const uint32_t v = Get32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// A UTF-16 field up to its terminator (or its end) as text.
CString Utf16Text(const unsigned char* p, size_t size) {
    std::u16string u;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(Get16(p + i));
        if (c == 0) break;
        u.push_back(c);
    }
    return CString(platform::Utf16ToUtf8(u).c_str());
}

// A view of bytes [offset, offset + size) of the file, mapped from the
// granule that holds offset.
class View {
public:
    View() = default;
    ~View() { Reset(); }
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    bool Map(platform::CFileMapping& file, uint64_t offset, uint64_t size) {
        Reset();
        const uint64_t granule = platform::GetAllocationGranularity();
        const uint64_t start = offset / granule * granule;
        if (size == 0 || size > SIZE_MAX - (offset - start)) return false;
        m_size = static_cast<size_t>(offset - start + size);
        m_base = file.MapView(start, m_size);
        if (!m_base) return false;
        m_data = static_cast<const unsigned char*>(m_base) + (offset - start);
        m_begin = offset;
        m_end = offset + size;
        return true;
    }
    void Reset() {
        platform::CFileMapping::UnmapView(m_base, m_size);
        m_base = nullptr;
        m_data = nullptr;
        m_begin = m_end = 0;
    }
    bool Holds(uint64_t offset, uint64_t size) const {
        return m_data && offset >= m_begin && offset <= m_end && size <= m_end - offset;
    }
    const unsigned char* At(uint64_t offset) const { return m_data + (offset - m_begin); }

private:
    void* m_base = nullptr;
    size_t m_size = 0;
    const unsigned char* m_data = nullptr;
    uint64_t m_begin = 0, m_end = 0;
};

// A value of an item converted to the IE's memory type, so that the row
// holds what its type says; false when it cannot be held.
bool ToMemType(MemTableFieldTypeEnum type, double v, uniFieldValue& out) {
    out.raw = 0;
    switch (type) {
        case MEMTABLE_FIELD_BOOL:
            out.bValue = v != 0;
            return true;
        case MEMTABLE_FIELD_SHORT:
            if (!(v >= INT16_MIN && v <= INT16_MAX)) return false;
            out.sValue = static_cast<int16_t>(v);
            return true;
        case MEMTABLE_FIELD_INT:
            if (!(v >= INT32_MIN && v <= INT32_MAX)) return false;
            out.iValue = static_cast<int32_t>(v);
            return true;
        case MEMTABLE_FIELD_FLOAT:
            out.fValue = static_cast<float>(v);
            return true;
        default:
            return false;
    }
}

// The value of an item as its IE's memory type holds it; false when the item
// is skipped: an unknown value type, too short for its type, or a kind (text
// or number) that differs from the IE's.
__attribute__((noinline)) bool ItemValue(uint32_t itemType, const unsigned char* v, uint32_t size,
                      MemTableFieldTypeEnum type, uniFieldValue& value) {
    value.raw = 0;
    if (itemType == kItemText) {
        if (type != MEMTABLE_FIELD_TEXT) return false;
        value = MakeTextFieldValue(reinterpret_cast<const char*>(v), size);
        return true;
    }
    if (type == MEMTABLE_FIELD_TEXT) return false;
    double number = 0;
    MemTableFieldTypeEnum itemMemType = MEMTABLE_FIELD_NONE;
    switch (itemType) {
        case kItemBool:
            if (size < 1) return false;
            value.bValue = v[0] != 0;
            number = value.bValue ? 1 : 0;
            itemMemType = MEMTABLE_FIELD_BOOL;
            break;
        case kItemShort:
            if (size < 2) return false;
            value.sValue = static_cast<int16_t>(Get16(v));
            number = value.sValue;
            itemMemType = MEMTABLE_FIELD_SHORT;
            break;
        case kItemInt:
            if (size < 4) return false;
            value.iValue = static_cast<int32_t>(Get32(v));
            number = value.iValue;
            itemMemType = MEMTABLE_FIELD_INT;
            break;
        case kItemFloat:
            if (size < 4) return false;
            value.fValue = GetFloat(v);
            number = value.fValue;
            itemMemType = MEMTABLE_FIELD_FLOAT;
            break;
        default:
            return false;  // its value means nothing; its length is known
    }
    return type == itemMemType || type == MEMTABLE_FIELD_NONE || ToMemType(type, number, value);
}

// Decodes rows' items. A row's values are gathered first and go into the row
// in one step (no look-up per value). A flag per IE number finds an IE that
// repeats within a row, which only a damaged file holds: the first value
// stands, so that the row keeps each IE once.
class ItemDecoder {
    static_assert(std::endian::native == std::endian::little,
                  "values are made as whole words of a little-endian machine");

public:
    ItemDecoder()
        : m_ies(kMaxItems), m_values(kMaxItems), m_ieState(size_t(kMaxItemIE) + 1, kUnknown) {}

    // The items of one row into it; false when an item runs past the end of
    // the row (the items before it are in the row).
    bool Decode(const unsigned char* p, size_t length, CMemDataRow& row) {
        if (length > kMaxRowLength) return false;
        int32_t* const ies = m_ies.data();
        uniFieldValue* const values = m_values.data();
        uint8_t* const state = m_ieState.data();
        const unsigned char* const end = p + length;
        uint32_t n = 0;
        bool whole = true;
        while (p < end) {
            p = TakeUsual(p, end, state, ies, values, n);
            if (p == end) break;
            // One item that is not: with every check.
            if (end - p < 4) {
                whole = false;
                break;
            }
            const uint32_t d = Load32(p);
            const uint32_t size = ItemLength(d);
            if (size > static_cast<size_t>(end - p) - 4) {
                whole = false;
                break;
            }
            const unsigned char* const v = p + 4;
            p = v + size;
            const uint32_t ie = ItemIE(d);
            uint32_t type = state[ie];
            if (type == kUnknown) type = Learn(ie);
            if ((type & kSeen) || !ItemValue(ItemValueType(d), v, size,
                                             static_cast<MemTableFieldTypeEnum>(type), values[n]))
                continue;
            state[ie] = static_cast<uint8_t>(type | kSeen);
            ies[n] = static_cast<int32_t>(ie);
            ++n;
        }
        for (uint32_t i = 0; i < n; ++i) state[ies[i]] &= static_cast<uint8_t>(~kSeen);
        row.AppendIEs(ies, values, static_cast<int>(n));
        return whole;
    }

private:
    // The memory type of an IE met for the first time, as the table gives it
    // now; a type the table should not hold reads like any unknown one.
    __attribute__((noinline)) uint32_t Learn(uint32_t ie) {
        const auto type = static_cast<uint32_t>(g_memDataType.GetType(static_cast<int>(ie)));
        m_ieState[ie] = static_cast<uint8_t>(type < kOddType ? type : kOddType);
        return m_ieState[ie];
    }
    static uint32_t Load32(const unsigned char* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // Takes the usual items from p on: a number of its IE's own type, of an
    // IE the row does not hold yet, whose descriptor and a whole word after
    // it lie within the row, so that its value is read as a word without
    // further checks and made whole as its bytes are laid out in memory.
    // Where the first item that is not usual begins, or end. Nothing here
    // calls out, so the loop keeps everything in registers.
    __attribute__((noinline)) static const unsigned char* TakeUsual(
        const unsigned char* p, const unsigned char* end, uint8_t* state, int32_t* ies,
        uniFieldValue* values, uint32_t& count) {
        uint32_t n = count;
        while (end - p >= 8) {
            const uint32_t d = Load32(p);
            const uint32_t size = ItemLength(d);
            if (size > static_cast<size_t>(end - p) - 4) break;
            const uint32_t ie = ItemIE(d);
            const uint32_t type = state[ie];
            if (size < kWordNeeds[type << 3 | ItemValueType(d)]) break;
            values[n].raw = Load32(p + 4) & kWordMasks[type];
            ies[n] = static_cast<int32_t>(ie);
            state[ie] = static_cast<uint8_t>(type | kSeen);
            ++n;
            p += 4 + size;
        }
        count = n;
        return p;
    }

    // Every item takes at least its 4-byte descriptor.
    static constexpr size_t kMaxItems = kMaxRowLength / 4;
    // Beside an IE's memory type: the IE has a value in the row being read.
    static constexpr uint8_t kSeen = 0x80;
    // An IE whose type is not looked up yet (kSeen set, never a type).
    static constexpr uint8_t kUnknown = 0xFF;
    static constexpr uint8_t kOddType = 0x7E;
    // By state (memory type, kSeen) and item type: the least value length
    // that the word path reads (more than any length where it does not
    // apply: other pairs, an IE the row holds, an IE not looked up yet).
    static constexpr auto kWordNeeds = [] {
        std::array<uint16_t, 2048> needs{};
        needs.fill(UINT16_MAX);
        needs[MEMTABLE_FIELD_SHORT << 3 | kItemShort] = 2;
        needs[MEMTABLE_FIELD_INT << 3 | kItemInt] = 4;
        needs[MEMTABLE_FIELD_FLOAT << 3 | kItemFloat] = 4;
        return needs;
    }();
    static constexpr auto kWordMasks = [] {
        std::array<uint32_t, 256> masks{};
        masks[MEMTABLE_FIELD_SHORT] = 0xFFFF;
        masks[MEMTABLE_FIELD_INT] = masks[MEMTABLE_FIELD_FLOAT] = 0xFFFFFFFF;
        return masks;
    }();

    std::vector<int32_t> m_ies;
    std::vector<uniFieldValue> m_values;
    // By IE number: its memory type (below kSeen), and kSeen while the row
    // holds it; kUnknown until the IE is first met.
    std::vector<uint8_t> m_ieState;
};

}  // namespace

struct CStreamFileImporter::FileView {
    platform::CFileMapping mapping;
    CString path;
    CString title;
    uint64_t size = 0;
    ItemDecoder decoder;
    // Copies size bytes at offset; false when they lie outside the file.
    bool Read(uint64_t offset, size_t bytes, void* out) {
        if (offset > size || bytes > size - offset) return false;
        View v;
        if (!v.Map(mapping, offset, bytes)) return false;
        std::memcpy(out, v.At(offset), bytes);
        return true;
    }
};

CStreamFileImporter::CStreamFileImporter(IModuleCommunicator* communicator)
    : m_communicator(communicator) {}

CStreamFileImporter::~CStreamFileImporter() = default;

int CStreamFileImporter::Import(const CString& path, ILogfile**) {
    m_streams.clear();
    // Read-only, never created; what is not a regular file (a folder, a pipe)
    // is skipped like a file that does not open.
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
    FileView file;
    if (!file.mapping.Open(path, false, false)) return 1;
    file.path = path;
    file.size = file.mapping.Size();
    const CString name = platform::PathFileName(path);
    file.title = name.Left(std::max(0, name.GetLength() - 4));

    unsigned char head[kPreambleSize];
    if (file.size < kPreambleSize || !file.Read(0, kPreambleSize, head) ||
        std::memcmp(head, kMagic, kMagicSize) != 0) {
        AfxMessageBox("不是日志中间文件!", MB_ICONWARNING);
        return 0;
    }
    if (Get32(head + kVersionOffset) != kVersion) {
        AfxMessageBox("日志中间文件版本不支持!", MB_ICONWARNING);
        return 0;
    }
    if (!m_communicator) return 0;
    ILogfile* log = m_communicator->CreateLogForFile(path);
    if (!log) return 0;
    m_communicator->InitLogFromFile(log, head + kFileHeaderOffset, head + kStreamTableOffset);

    size_t count = Get16(head + kStreamCountOffset);
    if (count > kMaxStreams) {
        AfxMessageBox(CString::Formatted("日志中间文件 %s 的数据流表已损坏，只导入前 %d 个数据流!",
                                         name, static_cast<int>(kMaxStreams)),
                      MB_ICONWARNING);
        count = kMaxStreams;
    }
    for (size_t i = 0; i < count; ++i) {
        IDataStream* stream = ReadStreamBlock(file, Get32(head + kStreamOffsetsOffset + 4 * i));
        if (stream) log->AddStream(stream);
    }
    Finish();
    return 1;
}

IDataStream* CStreamFileImporter::ReadStreamBlock(FileView& file, uint64_t offset) {
    unsigned char block[kBlockWordsOffset];
    if (!file.Read(offset, sizeof block, block)) {
        AfxMessageBox(CString::Formatted("日志中间文件已损坏: 第 %d 字节处的数据流超出文件!",
                                         static_cast<int>(std::min<uint64_t>(offset, INT_MAX))),
                      MB_ICONWARNING);
        return nullptr;
    }
    if (block[4] != 1) return nullptr;
    const unsigned char* h = block + kBlockHeadSize;
    const CString streamName = file.title + "_" + Utf16Text(h + kHdrName, kHdrNameSize);
    const bool dual = Utf16Text(h + kHdrTypeText, kHdrTypeTextSize) == kDoubleProtocol;

    // Everything the block points at must lie within the file and its data area.
    const uint64_t dataStart = uint64_t(Get32(block)) + kBlockHeadSize;
    const double dataSize = GetDouble(h + kHdrDataSize);
    const uint64_t rows = Get32(h + kHdrRowCount);
    const uint64_t indexStart = dataStart + Get32(h + kHdrIndexOffset);
    const uint64_t ies = Get32(h + kHdrIECount), skip = Get32(h + kHdrSkipCount),
                   events = Get32(h + kHdrEventCount);
    const uint64_t wordsStart = offset + kBlockWordsOffset;
    const bool sized = std::isfinite(dataSize) && dataSize >= 0 &&
                       dataSize <= static_cast<double>(file.size);
    const uint64_t dataEnd = sized ? dataStart + static_cast<uint64_t>(dataSize) : 0;
    if (!sized || dataEnd > file.size || indexStart > dataEnd ||
        rows > (dataEnd - indexStart) / kIndexEntrySize ||
        (ies + skip + events) * 4 > file.size - std::min(file.size, wordsStart) ||
        wordsStart > file.size) {
        AfxMessageBox(CString::Formatted("日志中间文件已损坏，数据流 %s 未导入!", streamName),
                      MB_ICONWARNING);
        return nullptr;
    }

    IDataStream* stream =
        dual ? m_communicator->CreateFileDoubleStream(file.path, streamName)
             : m_communicator->CreateFileStream(file.path, streamName,
                                                static_cast<int32_t>(Get32(h + kHdrStreamType)));
    if (!stream) return nullptr;
    m_communicator->InitStreamFromFile(stream, h);

    if (ies + events > 0) {
        View words;
        if (words.Map(file.mapping, wordsStart, (ies + skip + events) * 4)) {
            for (uint64_t i = 0; i < ies; ++i) {
                const CString ie = g_project.GetIEName(static_cast<int>(Get32(words.At(wordsStart + 4 * i))));
                if (!ie.IsEmpty()) stream->AddIEName(ie);
            }
            const uint64_t eventsStart = wordsStart + 4 * (ies + skip);
            for (uint64_t i = 0; i < events; ++i) {
                const CString e = g_project.GetEventName(static_cast<int>(Get32(words.At(eventsStart + 4 * i))));
                if (!e.IsEmpty()) stream->AddEventName(e);
            }
        }
    }

    CProgressWnd progress(FALSE);
    progress.GoModal("导入数据流文件进度");
    progress.SetText("导入数据流：%s", streamName);
    progress.SetRange(0, static_cast<int>(std::min<uint64_t>(rows, INT_MAX)), 1);

    const uint64_t granule = platform::GetAllocationGranularity();
    const uint64_t window = std::max<uint64_t>(1, (kViewGranules - 1) * granule / kIndexEntrySize);
    const uint64_t rowViewSize = kViewGranules * granule;
    View index, data;
    ItemDecoder& decoder = file.decoder;
    uint64_t position = 0;
    bool positioned = false;
    uint64_t damaged = 0;
    std::vector<CMemDataRow*> plain;
    std::vector<CMergeDataRow_2M> merged;
    for (uint64_t first = 0; first < rows; first += window) {
        const uint64_t n = std::min(window, rows - first);
        const uint64_t at = indexStart + first * kIndexEntrySize;
        if (!index.Map(file.mapping, at, n * kIndexEntrySize)) {
            damaged += rows - first;
            break;
        }
        if (dual)
            merged.reserve(n);
        else
            plain.reserve(n);
        for (uint64_t k = 0; k < n; ++k) {
            const unsigned char* e = index.At(at + k * kIndexEntrySize);
            const double time = GetDouble(e);
            const int32_t sync = static_cast<int32_t>(Get32(e + 8));
            const uint64_t length = Get16(e + 16);
            progress.SetPos(sync);
            progress.PeekAndPump(FALSE);
            // A new view only where the next row does not fit the current one.
            if (!positioned || !data.Holds(position, length)) {
                position = dataStart + Get32(e + 12);
                if (position > dataEnd || length > dataEnd - position) {
                    ++damaged;
                    positioned = false;
                    continue;
                }
                const uint64_t start = position / granule * granule;
                const uint64_t end = std::min(dataEnd, start + rowViewSize);
                if (length > 0 && !data.Map(file.mapping, position, end - position)) {
                    ++damaged;
                    positioned = false;
                    continue;
                }
                positioned = length > 0;
            }
            const unsigned char* p = length > 0 ? data.At(position) : nullptr;
            position += length;
            size_t itemsLength = static_cast<size_t>(length);
            int32_t leading[2] = {0, 0};
            if (dual) {
                if (itemsLength < 8) {
                    ++damaged;
                    continue;
                }
                leading[0] = static_cast<int32_t>(Get32(p));
                leading[1] = static_cast<int32_t>(Get32(p + 4));
                p += 8;
                itemsLength -= 8;
            }
            auto* row = new CConvertedRow;
            row->SetRecordTime(time);
            row->SetSynFieldValue(sync);
            if (itemsLength > 0 && !decoder.Decode(p, itemsLength, *row)) {
                delete row;
                ++damaged;
                continue;
            }
            if (dual)
                merged.push_back({leading[0], leading[1], row});
            else
                plain.push_back(row);
        }
        if (dual)
            m_communicator->AddMergedRows(stream, merged);
        else
            m_communicator->AddRows(stream, plain);
        // The host has taken the rows over.
        merged.clear();
        plain.clear();
    }
    index.Reset();
    data.Reset();
    if (damaged > 0)
        AfxMessageBox(CString::Formatted("日志中间文件已损坏，数据流 %s 有 %llu 行未导入!",
                                         streamName, static_cast<unsigned long long>(damaged)),
                      MB_ICONWARNING);
    stream->CompleteRows();
    m_streams[stream->GetDeviceName()] = stream;
    progress.DestroyWindow();
    return stream;
}

void CStreamFileImporter::Finish() {
    if (!m_communicator) return;
    std::map<int, std::map<CString, IDataStream*>> byUE;
    for (const auto& [device, stream] : m_streams)
        byUE[stream->GetUENumber()][stream->GetProtocol()] = stream;
    for (auto& [ue, protocols] : byUE) {
        if (protocols.size() != 3) continue;
        auto d = protocols.find(kDoubleProtocol), td = protocols.find("TD-SCDMA"),
             gsm = protocols.find("GSM");
        if (d == protocols.end() || td == protocols.end() || gsm == protocols.end()) continue;
        m_communicator->LinkProtocolStreams(d->second, td->second, gsm->second);
    }
}
