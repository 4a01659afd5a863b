/*
 * Converts text between GBK, UTF-8, UTF-16 and wide strings, and checks or repairs UTF-8. GBK goes
 * through iconv, with each byte that cannot be converted replaced by a fixed replacement string.
 * The Unicode forms are converted by hand: NextCodePoint decodes one UTF-8 sequence at a time and
 * AppendUtf8 encodes one code point. Malformed input is replaced rather than rejected, so these
 * conversions always return a string.
 */
#include "platform/Encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace platform {
namespace {

// Mask of each byte's top bit: a word ANDed with it is zero only when all eight bytes are ASCII.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// One iconv conversion; invalid input is replaced rather than dropped.
std::string Convert(const char* to, const char* from, std::string_view in,
                    const char* replacement) {
    // Throws when iconv has no converter for the pair of encodings.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    // The first guess leaves room for the output to double; on E2BIG the buffer doubles and iconv
    // resumes where it stopped, since src, srcLeft and used carry its progress between calls.
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        // Any result other than -1 means all remaining input was converted.
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {  // EILSEQ or EINVAL: replace one byte and go on
            std::string_view rep(replacement);
            if (out.size() - used < rep.size()) out.resize(out.size() * 2 + rep.size());
            // The replacement overwrites spare buffer space at used, after growing the buffer if
            // fewer bytes are free; the offending input byte is then skipped.
            out.replace(used, rep.size(), rep);
            used += rep.size();
            ++src;
            --srcLeft;
        }
    }
    out.resize(used);
    iconv_close(cd);
    return out;
}

size_t Utf8SeqLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

// Decodes one code point; returns 0xFFFD and length 1 on a bad sequence.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // n == 0 covers continuation bytes and bytes from 0xF8 up used as a lead; a sequence cut off
    // by the end of the input is also rejected.
    size_t n = Utf8SeqLen(c);
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The lead byte keeps 7 - n payload bits: for n = 2, 0x7F >> 2 = 0x1F keeps five, then each
    // continuation adds six, so C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = n == 1 ? c : (c & (0x7F >> n));
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed on a bad continuation, so decoding resumes at the
            // very next byte.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += n;
    return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD"); }

std::string Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, "?"); }

int GbkByteCount(std::string_view utf8) {
    // ASCII is one byte in GBK; every other character GBK holds is two.
    int n = 0;
    // Counts code points, not UTF-8 bytes: "a" followed by one three-byte character gives 1 + 2 =
    // 3.
    for (size_t i = 0; i < utf8.size();) n += NextCodePoint(utf8, i) < 0x80 ? 1 : 2;
    return n;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // Runs of ASCII, eight bytes at a time.
        uint64_t word;
        // The comma expression loads eight bytes with memcpy, avoiding an unaligned read, and the
        // loop skips ahead while none of them has its top bit set.
        while (i + 8 <= s.size() && (std::memcpy(&word, s.data() + i, 8), !(word & kHighBits)))
            i += 8;
        if (i >= s.size()) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = Utf8SeqLen(c);
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        // Lead bytes C0 and C1 only start two-byte forms of ASCII values, so they are rejected.
        if (n == 2 && c < 0xC2) return false;  // overlong
        i += n;
    }
    return true;
}

std::string MakeValidUtf8(std::string_view s) {
    // Valid input is returned as a copy without the per-character pass.
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const char32_t cp = NextCodePoint(s, i);
        // Each bad sequence, and each two-byte sequence led by C0 or C1, is replaced by the three
        // replacement bytes; good sequences are copied byte for byte.
        if (cp == 0xFFFD || (i - start == 2 && static_cast<unsigned char>(s[start]) < 0xC2))
            out += "\xEF\xBF\xBD";
        else
            out.append(s, start, i - start);
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) out += static_cast<wchar_t>(NextCodePoint(utf8, i));
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        char32_t cp = static_cast<char32_t>(w);
        // Values beyond 0x10FFFF and surrogate values cannot be encoded as UTF-8 and become
        // U+FFFD.
        AppendUtf8(out, cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
            // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one is joined back into one code point; any other
            // surrogate becomes U+FFFD.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace platform
