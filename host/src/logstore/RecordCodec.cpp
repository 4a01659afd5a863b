/*
 * Turns a record into a payload and back. Encode writes a fixed head, then a device section
 * (record text plus tagged blocks) whose length is patched into the head, then the content
 * section: the message or buffer and the content blocks, or the undecoded raw bytes as they were.
 * Read decodes the head and device section at once but keeps the content bytes raw; Decode parses
 * them later. Blocks are heap objects, reused through each record's spares and a per-thread
 * Recycler instead of new and delete. DetachBlocks and DeleteBlocks hand blocks back to those
 * pools, and TakeBlock draws from them.
 */
#include "host/logstore/RecordCodec.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "FieldCodec.h"
#include "host/logstore/LogFormat.h"
#include "host/logstore/RecordHead.h"

namespace {

using logstore::FieldReader;
using logstore::FieldWriter;
using logstore::FlatSize;
using logstore::Get;
using logstore::Put;
using logstore::UncheckedFieldReader;

using logstore::kRecordDeviceLengthAt;

// Writes one block: tag, length, fields.
template <class B>
bool EncodeBlock(unsigned char tag, const B* block, std::vector<unsigned char>& out) {
    // A missing block writes nothing and counts as success.
    if (!block) return true;
    out.push_back(tag);
    // The 4-byte length slot is reserved now and patched after the fields. E.g. with the slot at
    // 10 and out ending at 34, the length is 34 - 10 - 4 = 20.
    const size_t lengthAt = out.size();
    out.resize(out.size() + 4);
    FieldWriter writer(out);
    writer.Value(const_cast<B&>(*block));
    // The partly written block stays in out; Encode truncates out back to its start on any
    // failure.
    if (!writer.Ok()) return false;
    Put<uint32_t>(out.data() + lengthAt, static_cast<uint32_t>(out.size() - lengthAt - 4));
    return true;
}

// Creates the spares on first need, so records that never detach a block carry none.
CTestdataSpares& Spares(std::unique_ptr<CTestdataSpares>& spares) {
    if (!spares) spares = std::make_unique<CTestdataSpares>();
    return *spares;
}

// The blocks and content bytes of records that went, kept for the records
// read next on the same thread: the importer reads into fresh records (arrays
// of 100), which would otherwise allocate every block they carry anew and
// free it again a hundred records later.
thread_local bool t_recyclerGone = false;

// Per-thread free lists of blocks (one per kind, indexed by kIndex_ values) and of content
// buffers, each bounded by kKeep.
class Recycler {
public:
    static constexpr size_t kKeep = 128;             // per block kind, and content buffers
    static constexpr size_t kLargestContent = 1 << 16;  // larger buffers are not kept

    Recycler() {
        // Reserving up front means Give's push_back does not reallocate until the list is full.
        for (auto& kind : m_blocks) kind.reserve(kKeep);
        m_content.reserve(kKeep);
    }
    ~Recycler() {
        // The flag is set first, so any Discard or ThreadRecycler call made while the thread's
        // other objects are destroyed returns null and deletes directly instead of using this
        // recycler.
        t_recyclerGone = true;
        for (auto& kind : m_blocks)
            for (FIELDRUN::CIEStruct* block : kind) delete block;
    }
    Recycler(const Recycler&) = delete;
    Recycler& operator=(const Recycler&) = delete;

    // Last in, first out; null when that kind's list is empty.
    FIELDRUN::CIEStruct* Take(int index) {
        auto& kind = m_blocks[index];
        if (kind.empty()) return nullptr;
        FIELDRUN::CIEStruct* block = kind.back();
        kind.pop_back();
        return block;
    }
    // False when the block is not kept (the caller deletes it).
    bool Give(int index, FIELDRUN::CIEStruct* block) {
        auto& kind = m_blocks[index];
        if (kind.size() >= kKeep) return false;
        kind.push_back(block);
        return true;
    }
    void TakeContent(std::vector<unsigned char>& bytes) {
        if (m_content.empty()) return;
        // The caller's own vector is swapped into the stored slot and destroyed with it. Read
        // calls this only when the caller's capacity is zero, so nothing is lost.
        bytes.swap(m_content.back());
        m_content.pop_back();
    }
    void GiveContent(std::vector<unsigned char>& bytes) {
        // Only buffers with some capacity, at most 64 KiB, and only up to kKeep of them are kept.
        // clear keeps the capacity, and the caller's vector is moved from.
        if (bytes.capacity() == 0 || bytes.capacity() > kLargestContent ||
            m_content.size() >= kKeep)
            return;
        bytes.clear();
        m_content.push_back(std::move(bytes));
    }

private:
    std::vector<FIELDRUN::CIEStruct*> m_blocks[kLogstoreBlockKinds];
    std::vector<std::vector<unsigned char>> m_content;
};

// The thread's recycler; null while the thread ends.
Recycler* ThreadRecycler() {
    if (t_recyclerGone) return nullptr;
    // Constructed on the thread's first call, after which every call returns the same object until
    // the thread ends.
    thread_local Recycler recycler;
    return &recycler;
}

void Discard(int index, FIELDRUN::CIEStruct* block) {
    if (!block) return;
    Recycler* recycler = ThreadRecycler();
    // A block is deleted when there is no recycler or its kind's list is full.
    if (!recycler || !recycler->Give(index, block)) delete block;
}

// A block for slot: the record's spare of its kind, else a recycled one,
// else a new one. Whoever takes it reads every field into it.
template <class B>
B* TakeBlock(std::unique_ptr<CTestdataSpares>& spares, int index) {
    // The record's spare comes first, then the recycler, then a new block. std::exchange empties
    // the spare slot so only the caller holds the block.
    if (spares && spares->blocks[index])
        return static_cast<B*>(std::exchange(spares->blocks[index], nullptr));
    if (Recycler* recycler = ThreadRecycler())
        if (FIELDRUN::CIEStruct* block = recycler->Take(index)) return static_cast<B*>(block);
    return new B();
}

// Reads the body of a block into its slot; the whole body must be used.
template <class B>
bool ReadBlock(const unsigned char* body, size_t len, B*& slot,
               std::unique_ptr<CTestdataSpares>& spares, int index) {
    // A block already in the slot is reused and overwritten.
    if (!slot) slot = TakeBlock<B>(spares, index);
    // A block of fixed size is read after one check; 0 means it has none.
    if (const size_t flat = FlatSize<B>(); flat != 0 && flat == len) {
        UncheckedFieldReader fast(body);
        fast.Value(*slot);
        return true;
    }
    FieldReader reader(body, len);
    reader.Value(*slot);
    return reader.Ok() && reader.Left() == 0;
}

// Walks the blocks of a section: tag, 32-bit length, body.
template <class F>
bool ForEachBlock(const unsigned char* p, size_t len, F&& onBlock) {
    // Each step reads a 1-byte tag and a 4-byte length. A truncated header or a body running past
    // the section fails the walk, as does the first block onBlock refuses; an empty section
    // succeeds.
    FieldReader reader(p, len);
    while (reader.Left() > 0) {
        uint8_t tag = 0;
        uint32_t blockLen = 0;
        reader.Value(tag);
        reader.Value(blockLen);
        if (!reader.Ok() || reader.Left() < blockLen) return false;
        const unsigned char* body = reader.Position();
        reader.Skip(blockLen);
        if (!onBlock(tag, body, blockLen)) return false;
    }
    return true;
}

bool ReadDeviceBlock(unsigned char tag, const unsigned char* body, size_t len, CTestdataBase& r,
                     std::unique_ptr<CTestdataSpares>& spares) {
    switch (tag) {
// One case per device block kind, reading into that record member.
#define LOGSTORE_READ(t, type, member) \
    case t:                            \
        return ReadBlock(body, len, r.member, spares, kIndex_##type);
        LOGSTORE_DEVICE_BLOCKS(LOGSTORE_READ)
#undef LOGSTORE_READ
        default:
            return true;  // a block of a later format version
    }
}

bool ReadContentBlock(unsigned char tag, const unsigned char* body, size_t len, CTestdataBase& r,
                      std::unique_ptr<CTestdataSpares>& spares) {
    switch (tag) {
        // The body is the message fields, a 32-bit count, then exactly that many bytes. E.g. a
        // 50-byte body whose fields take 40 leaves 10 after the count's 4, so the count must be 6.
        case kTagMessage: {
            FieldReader reader(body, len);
            reader.Value(r.m_MsgInfo);
            uint32_t bytes = 0;
            reader.Value(bytes);
            if (!reader.Ok() || reader.Left() != bytes) return false;
            r.m_Buffer.SetBuffer(reader.Position(), bytes);
            return true;
        }
        case kTagBuffer:
            // The whole body is the buffer; the length before it came from the block framing.
            r.m_Buffer.SetBuffer(body, len);
            return true;
#define LOGSTORE_READ(t, type, member) \
    case t:                            \
        return ReadBlock(body, len, r.member, spares, kIndex_##type);
            LOGSTORE_CONTENT_BLOCKS(LOGSTORE_READ)
#undef LOGSTORE_READ
        default:
            return true;
    }
}

// Declared here because Decode uses it before its definition.
void DetachContent(CTestdataBase& r, std::unique_ptr<CTestdataSpares>& spares);

}  // namespace

bool CRecordCodec::Encode(const CTestdataBase& r, std::vector<unsigned char>& out) {
    // Offsets are relative to start, so a record can be appended after earlier data and rolled
    // back on failure.
    const size_t start = out.size();
    {
        FieldWriter head(out);
        logstore::VisitRecordHead(const_cast<CTestdataBase&>(r), head);
        // The head's fields plus this 4-byte placeholder are what the device length below is
        // counted past, via kRecordHead.
        head.Value(uint32_t{0});  // device section length, set below
    }

    bool ok = true;
    {
        FieldWriter writer(out);
        // The record text opens the device section, before its blocks; Read reads it in the same
        // order.
        writer.Value(const_cast<std::string&>(r.m_strRecordText));
        ok = writer.Ok();
    }
// Once ok is false, the && skips every later block.
#define LOGSTORE_ENCODE(t, type, member) ok = ok && EncodeBlock(t, r.member, out);
    LOGSTORE_DEVICE_BLOCKS(LOGSTORE_ENCODE)
    Put<uint32_t>(out.data() + start + kRecordDeviceLengthAt,
                  static_cast<uint32_t>(out.size() - start - logstore::kRecordHead));

    // An undecoded record writes back its raw content bytes unchanged, with no content blocks, so
    // a record can be read and rewritten without Decode.
    if (!r.m_bDecoded) {
        out.insert(out.end(), r.m_raw.begin(), r.m_raw.end());
    } else {
        // The message block carries the buffer inside it; a buffer without message fields gets its
        // own kTagBuffer block.
        if (!r.m_MsgInfo.strMsgName.empty() || r.m_MsgInfo.nMsgType != 0) {
            out.push_back(kTagMessage);
            const size_t lengthAt = out.size();
            out.resize(out.size() + 4);
            FieldWriter writer(out);
            writer.Value(const_cast<CIE_Msg_Info&>(r.m_MsgInfo));
            const uint32_t bytes = static_cast<uint32_t>(r.m_Buffer.GetBufferLen());
            writer.Value(bytes);
            if (bytes)
                out.insert(out.end(), r.m_Buffer.GetBuffer(), r.m_Buffer.GetBuffer() + bytes);
            ok = ok && writer.Ok();
            Put<uint32_t>(out.data() + lengthAt, static_cast<uint32_t>(out.size() - lengthAt - 4));
        } else if (r.m_Buffer.GetBufferLen() > 0) {
            out.push_back(kTagBuffer);
            const uint32_t bytes = static_cast<uint32_t>(r.m_Buffer.GetBufferLen());
            const size_t at = out.size();
            out.resize(at + 4);
            Put<uint32_t>(out.data() + at, bytes);
            out.insert(out.end(), r.m_Buffer.GetBuffer(), r.m_Buffer.GetBuffer() + bytes);
        }
        LOGSTORE_CONTENT_BLOCKS(LOGSTORE_ENCODE)
    }
#undef LOGSTORE_ENCODE
    // Payloads over kMaxPayload are refused, the same limit WritePayload checks; truncating to
    // start leaves no partial record in out.
    if (!ok || out.size() - start > logstore::kMaxPayload) {
        out.resize(start);
        return false;
    }
    return true;
}

namespace {

// Sums the sizes of the fields before the one named.
struct HeadFieldFinder {
    // It sums the sizes of the fields before the one named. found keeps the first offset where
    // name matched, and stays -1 when no head field has that name.
    const char* name;
    logstore::FieldSizer sizes;
    long found = -1;
    template <class T>
    void operator()(const char* field, T& value) {
        if (found < 0 && std::strcmp(field, name) == 0) found = static_cast<long>(sizes.size);
        sizes.Value(value);
    }
};

}  // namespace

long logstore::RecordHeadOffset(const char* member) {
    // The default record only serves to drive the visit; the offsets come from the fields' sizes,
    // not their values.
    static CTestdataBase probe;
    HeadFieldFinder finder{member, {}};
    logstore::VisitRecordHead(probe, finder);
    return finder.found;
}

bool CRecordCodec::PeekHeader(const unsigned char* p, size_t len, Peek& peek) {
    // The offsets are worked out once per process, on the first call.
    static const long typeAt = logstore::RecordHeadOffset("m_nRecordType");
    static const long ueAt = logstore::RecordHeadOffset("m_nUENo");
    static const long timeAt = logstore::RecordHeadOffset("m_RecordTime");
    // Only the head bytes are needed, so a record can be filtered without reading its blocks.
    if (len < logstore::kRecordHead) return false;
    peek.recordType = Get<int32_t>(p + typeAt);
    peek.ueNumber = Get<int8_t>(p + ueAt);
    peek.msOfDay = Get<uint32_t>(p + timeAt);
    return true;
}

bool CRecordCodec::Read(const unsigned char* p, size_t len, CTestdataBase& r) {
    // Clearing first, and again on each failure, means a failed read leaves an empty record.
    r.Clear();
    if (len < logstore::kRecordHead) return false;
    // The length check above ensures the head's bytes are present, so the head is read without
    // bounds checks.
    UncheckedFieldReader head(p);
    logstore::VisitRecordHead(r, head);
    // Only the low bit is kept, so m_bSegment is 0 or 1 after a read.
    r.m_bSegment &= 1;
    const uint32_t deviceLen = Get<uint32_t>(p + kRecordDeviceLengthAt);
    // len is at least kRecordHead here, so the subtraction cannot wrap.
    if (deviceLen > len - logstore::kRecordHead) {
        r.Clear();
        return false;
    }
    const unsigned char* device = p + logstore::kRecordHead;
    FieldReader reader(device, deviceLen);
    reader.Value(r.m_strRecordText);
    // The bytes the record text took, counted from what the reader has left.
    const size_t nameLen = deviceLen - reader.Left();
    bool ok = reader.Ok() &&
              ForEachBlock(device + nameLen, deviceLen - nameLen,
                           [&](unsigned char tag, const unsigned char* body, size_t blockLen) {
                               return ReadDeviceBlock(tag, body, blockLen, r, r.m_spares);
                           });
    if (!ok) {
        r.Clear();
        return false;
    }
    const unsigned char* content = device + deviceLen;
    const size_t contentLen = len - logstore::kRecordHead - deviceLen;
    // A recycled buffer is taken only when the record has none of its own, so a reused record
    // keeps its capacity.
    if (contentLen > 0 && r.m_raw.capacity() == 0)
        if (Recycler* recycler = ThreadRecycler()) recycler->TakeContent(r.m_raw);
    r.m_raw.assign(content, content + contentLen);
    // A record with content bytes stays undecoded until Decode parses them.
    r.m_bDecoded = contentLen == 0;
    return true;
}

bool CRecordCodec::Decode(CTestdataBase& in, CTestdataBase& out) {
    // With two records, in is copied into out and out is decoded in place, so in is left as it
    // was.
    if (&in != &out) {
        out.CopyFrom(in);
        return Decode(out, out);
    }
    if (in.m_bDecoded) return true;
    const bool ok = ForEachBlock(in.m_raw.data(), in.m_raw.size(),
                                 [&](unsigned char tag, const unsigned char* body, size_t len) {
                                     return ReadContentBlock(tag, body, len, out, out.m_spares);
                                 });
    if (!ok) {
        // On failure the content blocks go to the spares and the message and buffer are reset. The
        // raw bytes stay and m_bDecoded stays false.
        DetachContent(out, out.m_spares);
        return false;
    }
    out.m_bDecoded = true;
    // clear keeps the capacity for the next record read into this one.
    out.m_raw.clear();
    return true;
}

namespace {

template <class B>
void Detach(B*& slot, CTestdataSpares& spares, int index) {
    if (!slot) return;
    auto& spare = spares.blocks[index];
    if (spare)
        Discard(index, slot);
    else
        spare = slot;
    slot = nullptr;
}

void DetachContent(CTestdataBase& r, std::unique_ptr<CTestdataSpares>& owned) {
    // Creates the spares if needed, since content blocks are handed there.
    CTestdataSpares& spares = Spares(owned);
#define LOGSTORE_DETACH(t, type, member) Detach(r.member, spares, kIndex_##type);
    LOGSTORE_CONTENT_BLOCKS(LOGSTORE_DETACH)
#undef LOGSTORE_DETACH
    r.m_MsgInfo = CIE_Msg_Info();
    r.m_Buffer.Clear();
}

}  // namespace

void CRecordCodec::DetachBlocks(CTestdataBase& r) {
    // A record that carries no block (every fresh one) gets no spares.
#define LOGSTORE_DETACH(t, type, member) \
    if (r.member) Detach(r.member, Spares(r.m_spares), kIndex_##type);
    // The blocks become spares, and the next Read or CopyBlocks into this record picks them up
    // through TakeBlock.
    LOGSTORE_ALL_BLOCKS(LOGSTORE_DETACH)
#undef LOGSTORE_DETACH
}

// Every block and spare goes to the thread's recycler or is deleted, and the raw content buffer is
// offered to the recycler.
void CRecordCodec::DeleteBlocks(CTestdataBase& r) {
#define LOGSTORE_DELETE(t, type, member) \
    if (r.member) {                      \
        Discard(kIndex_##type, r.member); \
        r.member = nullptr;              \
    }
    LOGSTORE_ALL_BLOCKS(LOGSTORE_DELETE)
#undef LOGSTORE_DELETE
    if (r.m_spares) {
        for (int i = 0; i < kLogstoreBlockKinds; ++i)
            Discard(i, std::exchange(r.m_spares->blocks[i], nullptr));
    }
    if (Recycler* recycler = ThreadRecycler()) recycler->GiveContent(r.m_raw);
}

// Only blocks that from has are copied, by assignment into a block taken from to's spares, the
// recycler or new; blocks only to has stay as they were.
void CRecordCodec::CopyBlocks(const CTestdataBase& from, CTestdataBase& to) {
#define LOGSTORE_COPY(t, type, member)                                           \
    if (from.member) {                                                           \
        if (!to.member) to.member = TakeBlock<type>(to.m_spares, kIndex_##type); \
        *to.member = *from.member;                                               \
    }
    LOGSTORE_ALL_BLOCKS(LOGSTORE_COPY)
#undef LOGSTORE_COPY
}

// Copies the head fields and record text only; blocks, message and buffer are untouched.
void CRecordCodec::CopyHeader(const CTestdataBase& from, CTestdataBase& to) {
    to.m_nRecordType = from.m_nRecordType;
    to.m_nUENo = from.m_nUENo;
    to.m_nDeviceType = from.m_nDeviceType;
    to.m_nNetworkMode = from.m_nNetworkMode;
    to.m_RecordTime = from.m_RecordTime;
    to.m_nMessageID = from.m_nMessageID;
    to.m_dLongitude = from.m_dLongitude;
    to.m_dLatitude = from.m_dLatitude;
    to.m_strRecordText = from.m_strRecordText;
    to.m_nChannel = from.m_nChannel;
    to.m_nStatus = from.m_nStatus;
    to.m_nSequenceNumber = from.m_nSequenceNumber;
    to.m_nSubType = from.m_nSubType;
    to.m_nTimeStamp = from.m_nTimeStamp;
    to.m_bSegment = from.m_bSegment;
    to.m_nEventID = from.m_nEventID;
}
