// Layout of the log intermediate file: the host writes it, logio reads it back
// (CStreamFileImporter). Offsets are from the start of the file unless said
// otherwise; every number is little-endian. The host's own fields inside the
// header, the stream table and the stream header are described beside its
// writer (host/src/streamfile/FORMAT).
#pragma once

#include <cstddef>
#include <cstdint>

namespace streamfile {

inline constexpr unsigned char kMagic[16] = {0x00, 0x08, 0x43, 0xD0, 0x27, 0x74, 0xC9, 0x46,
                                             0x92, 0x7E, 0xB3, 0xA0, 0xEE, 0x47, 0xD0, 0x63};
constexpr uint32_t kVersion = 750;

constexpr size_t kMagicSize = 16;
constexpr size_t kFileHeaderOffset = 16;
constexpr size_t kFileHeaderSize = 528;
constexpr size_t kVersionOffset = 24;
constexpr size_t kStreamTableOffset = 544;
constexpr size_t kStreamTableSize = 136;
constexpr size_t kStreamOffsetsOffset = 588;  // up to kMaxStreams u32 block offsets
constexpr size_t kStreamCountOffset = 676;    // u16
constexpr size_t kMaxStreams = 22;
constexpr size_t kPreambleSize = kStreamTableOffset + kStreamTableSize;  // 680

// Stream block: base (u32), flag (u8, 1 = read), 3 spare bytes, stream header.
constexpr size_t kBlockHeadSize = 8;
constexpr size_t kStreamHeaderSize = 664;
constexpr size_t kBlockWordsOffset = kBlockHeadSize + kStreamHeaderSize;  // 672
// Offsets inside the stream header.
constexpr size_t kHdrDataSize = 48;    // double: bytes of the data area from base + 8
constexpr size_t kHdrRowCount = 56;    // u32
constexpr size_t kHdrIndexOffset = 60; // u32, relative to base + 8
constexpr size_t kHdrIECount = 64;     // u32: IE numbers after the header
constexpr size_t kHdrStreamType = 72;  // i32
constexpr size_t kHdrSkipCount = 84;   // u32: words the reader skips
constexpr size_t kHdrEventCount = 88;  // u32: event numbers after the skipped words
constexpr size_t kHdrName = 92;        // UTF-16, zero-terminated
constexpr size_t kHdrNameSize = 512;
constexpr size_t kHdrTypeText = 604;   // UTF-16, zero-terminated
constexpr size_t kHdrTypeTextSize = 60;

constexpr const char* kDoubleProtocol = "DOUBLEPROTOCOL";

// Row index entry: time (double), sync (i32), data offset relative to base + 8
// (u32), row length (u16), 6 spare bytes.
constexpr size_t kIndexEntrySize = 24;
constexpr size_t kMaxRowLength = 0xFFFF;

// Item descriptor: IE number in bits 14..31, value type in 11..13, value
// length in bytes in 1..10.
enum ItemType : uint32_t { kItemBool = 1, kItemText = 2, kItemShort = 3, kItemInt = 4, kItemFloat = 5 };
constexpr uint32_t kMaxItemIE = (1u << 18) - 1;
constexpr uint32_t kMaxItemLength = (1u << 10) - 1;
inline constexpr uint32_t ItemDescriptor(uint32_t ie, uint32_t type, uint32_t length) {
    return ie << 14 | (type & 7u) << 11 | (length & kMaxItemLength) << 1;
}
inline constexpr uint32_t ItemIE(uint32_t d) { return d >> 14; }
inline constexpr uint32_t ItemValueType(uint32_t d) { return d >> 11 & 7u; }
inline constexpr uint32_t ItemLength(uint32_t d) { return d >> 1 & kMaxItemLength; }

// Rows are read through views of this many allocation granules, the index in
// windows of (kViewGranules - 1) * granularity / kIndexEntrySize entries.
constexpr size_t kViewGranules = 1024;

}  // namespace streamfile
