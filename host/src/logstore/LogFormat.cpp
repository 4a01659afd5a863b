/*
 * Encodes and decodes the fixed-size log header: a magic value, the format version, the header
 * size, the LogHeader fields, reserved bytes and a CRC-32C over every byte before the checksum.
 * HeaderLayout's Visit lists these in file order, and the same list drives the writer, the reader
 * and the sizer, so all three agree on the layout. ReadHeader reads just the first kHeaderSize
 * bytes of a file and hands them to DecodeHeader.
 */
#include "host/logstore/LogFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Crc32c.h"
#include "FieldCodec.h"
#include "platform/FileOpen.h"

namespace logstore {

namespace {

// The header as the file lays it out; the checksum covers every byte before it.
struct HeaderLayout {
    unsigned char magic[sizeof kMagic] = {};
    uint16_t formatVersion = 0;
    uint16_t headerSize = 0;
    LogHeader fields;
    unsigned char reserved[31] = {};
    uint32_t checksum = 0;
    // The order of the calls is the order of the bytes in the file; reordering them changes the
    // format and breaks every existing log.
    template <class V>
    void Visit(V& v) {
        v("magic", magic);
        v("formatVersion", formatVersion);
        v("headerSize", headerSize);
        v("header", fields);
        v("reserved", reserved);
        v("checksum", checksum);
    }
};
// The checksum occupies the last four bytes of the header.
constexpr size_t kChecksumAt = kHeaderSize - sizeof(uint32_t);

}  // namespace

void EncodeHeader(const LogHeader& h, unsigned char out[kHeaderSize]) {
    HeaderLayout layout;
    std::memcpy(layout.magic, kMagic, sizeof kMagic);
    layout.formatVersion = kFormatVersion;
    layout.headerSize = static_cast<uint16_t>(kHeaderSize);
    layout.fields = h;
    std::vector<unsigned char> bytes;
    bytes.reserve(kHeaderSize);
    FieldWriter writer(bytes);
    writer.Value(layout);
    std::memcpy(out, bytes.data(), kHeaderSize);
    // The writer serialises the checksum as 0; it is overwritten here once every byte it covers is
    // final.
    Put<uint32_t>(out + kChecksumAt, Crc32c(out, kChecksumAt));
}

// Rejects input shorter than a header, a wrong magic, another format version or header size, and a
// checksum mismatch; h is changed only on success.
bool DecodeHeader(const unsigned char* bytes, size_t len, LogHeader& h) {
    if (len < kHeaderSize) return false;
    HeaderLayout layout;
    FieldReader reader(bytes, kHeaderSize);
    reader.Value(layout);
    if (!reader.Ok() || std::memcmp(layout.magic, kMagic, sizeof kMagic) != 0) return false;
    if (layout.formatVersion != kFormatVersion || layout.headerSize != kHeaderSize) return false;
    if (layout.checksum != Crc32c(bytes, kChecksumAt)) return false;
    h = layout.fields;
    return true;
}

size_t EncodedHeaderSize() {
    HeaderLayout layout;
    FieldSizer sizes;
    sizes.Value(layout);
    return sizes.size;
}

bool ReadHeader(const CString& path, LogHeader& header) {
    std::FILE* f = platform::OpenStreamForReading(path);
    if (!f) return false;
    unsigned char bytes[kHeaderSize];
    // A file shorter than a header gives got < kHeaderSize, which DecodeHeader rejects.
    const size_t got = std::fread(bytes, 1, kHeaderSize, f);
    std::fclose(f);
    return DecodeHeader(bytes, got, header);
}

}  // namespace logstore
