/*
 * Turns a byte stream fed in pieces into element, attribute and text callbacks on an XmlPart. Feed
 * appends the new bytes to a buffer and calls Token repeatedly; each call consumes one text run,
 * comment, processing instruction, CDATA section or tag at m_pos, or reports that more bytes are
 * needed. StartTag and EndTag keep a stack of open element names that is reused across calls, and
 * Text checks and decodes character data before handing it on. Each callback is followed by a
 * check of the part's failure and done flags. Fail keeps the first error, and once Feed has
 * returned false every later call returns false at once.
 */
#include "host/src/netinfo/XmlScanner.h"

#include <cstring>

#include "host/src/netinfo/XmlPart.h"
#include "platform/Encoding.h"

namespace netinfo {
namespace {

// Longest token (a tag, a comment, a text) kept while waiting for its end.
constexpr size_t kMaxToken = 1 << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
    // Anything that is not whitespace or a delimiter counts toward a name, so names are not
    // checked against XML's naming rules; 'a:b' and '1x' both pass.
    return !IsSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

// Appends p[0, n) to out with its references replaced; false on an unknown
// or invalid one.
bool Decode(std::string& out, const char* p, size_t n) {
    const char* end = p + n;
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
        if (!amp) {
            out.append(p, end);
            return true;
        }
        out.append(p, amp);
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', static_cast<size_t>(end - amp)));
        // Up to 11 characters may sit between '&' and ';', which bounds the numeric loop;
        // '&#x10FFFF;' needs only 8.
        if (!semi || semi - amp > 12) return false;
        const std::string_view name(amp + 1, static_cast<size_t>(semi - amp - 1));
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            // '&#x41;' takes the hex branch with digits from index 2, '&#65;' the decimal one from
            // index 1; both give 65.
            const bool hex = name[1] == 'x';
            unsigned long cp = 0;
            size_t i = hex ? 2 : 1;
            // '&#x;' has no digits and fails here.
            if (i >= name.size()) return false;
            for (; i < name.size(); ++i) {
                const char c = name[i];
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0) return false;
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
                // The check runs after every digit, so cp stays below 0x10FFFF * 16 + 16 and
                // cannot overflow.
                if (cp > 0x10FFFF) return false;
            }
            // NUL and the UTF-16 surrogate range are code points XML does not allow as characters,
            // so they are refused.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
            platform::AppendUtf8(out, static_cast<char32_t>(cp));
        } else {
            return false;
        }
        p = semi + 1;
    }
    return true;
}

}  // namespace

// Only the first message is kept, so a later failure cannot hide the cause; returning false lets
// callers write 'return Fail(...)'.
bool CXmlScanner::Fail(const CString& why) {
    if (m_error.IsEmpty()) m_error = why;
    return false;
}

bool CXmlScanner::Stopped() const { return !m_part.failure.IsEmpty() || m_part.done; }

bool CXmlScanner::Feed(const char* data, size_t size, bool final) {
    if (!m_error.IsEmpty() || Stopped()) return false;
    // The consumed bytes are dropped before appending, so the buffer holds only the unfinished
    // token and the new data; no pointer into it outlives one call.
    m_buffer.erase(0, m_pos);
    m_pos = 0;
    m_buffer.append(data, size);
    // The byte-order mark is tested once at least three bytes are buffered, and it is skipped only
    // at the very start.
    if (!m_started && m_buffer.size() >= 3) {
        if (m_buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) m_pos = 3;
        m_started = true;
    }
    for (;;) {
        if (m_pos >= m_buffer.size()) break;
        const int got = Token(final);
        if (got < 0) return false;
        if (got == 0) break;
    }
    // After the loop, whatever remains is one incomplete token; without this limit, a missing '>'
    // would make the buffer grow with every feed.
    if (m_buffer.size() - m_pos > kMaxToken) return Fail("a part holds a token longer than 1 MiB");
    if (final) {
        if (m_pos < m_buffer.size()) return Fail("a part ends inside a tag");
        if (m_depth != 0) return Fail("a part ends before its elements close");
    }
    return true;
}

int CXmlScanner::Token(bool final) {
    const char* base = m_buffer.data();
    const size_t size = m_buffer.size();
    const char* p = base + m_pos;
    const size_t left = size - m_pos;
    // Text runs to the next '<'. With no '<' and more bytes to come, the run waits, so a text is
    // never split across two callbacks. On the final call the rest is text.
    if (*p != '<') {
        const void* lt = std::memchr(p, '<', left);
        if (!lt && !final) return 0;
        const size_t n = lt ? static_cast<size_t>(static_cast<const char*>(lt) - p) : left;
        if (!Text(p, n, false)) return -1;
        m_pos += n;
        return 1;
    }
    // Searches from index 1 and returns the token's length including the closing string; for
    // '<?x?>' and '?>' it matches at i=3 and returns 5.
    auto until = [&](const char* close) -> long {
        const size_t len = std::strlen(close);
        for (size_t i = 1; i + len <= left; ++i)
            if (std::memcmp(p + i, close, len) == 0) return static_cast<long>(i + len);
        return -1;
    };
    if (left < 2) return final ? (Fail("a part ends inside a tag"), -1) : 0;
    // Processing instructions and comments are skipped without any callback.
    if (p[1] == '?' || (left >= 4 && std::memcmp(p, "<!--", 4) == 0)) {
        const long n = until(p[1] == '?' ? "?>" : "-->");
        if (n < 0) return final ? (Fail("a part ends inside a declaration"), -1) : 0;
        m_pos += static_cast<size_t>(n);
        return 1;
    }
    if (p[1] == '!') {
        // Nine bytes are needed to tell '<![CDATA[' apart; every other '<!' form, a DOCTYPE among
        // them, is refused.
        if (left < 9) return final ? (Fail("a part ends inside a tag"), -1) : 0;
        if (std::memcmp(p, "<![CDATA[", 9) != 0) {
            Fail("a part declares a document type");
            return -1;
        }
        const long n = until("]]>");
        if (n < 0) return final ? (Fail("a part ends inside a CDATA section"), -1) : 0;
        // n - 12 drops the 9-byte opening and the 3-byte closing: '<![CDATA[ab]]>' gives n=14 and
        // passes 2 bytes raw, with no reference decoding.
        if (!Text(p + 9, static_cast<size_t>(n) - 12, true)) return -1;
        m_pos += static_cast<size_t>(n);
        return 1;
    }
    // A tag: up to the '>' outside quotes.
    char quote = 0;
    size_t i = 1;
    // Quote tracking keeps a '>' inside an attribute value from ending the tag.
    for (; i < left; ++i) {
        const char c = p[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        } else if (c == '<') {
            Fail("a part has '<' inside a tag");
            return -1;
        }
    }
    if (i >= left) return final ? (Fail("a part ends inside a tag"), -1) : 0;
    // For '</a >' the name starts after '</', and EndTag trims the trailing space; a start tag
    // gets everything between '<' and '>'.
    const bool ok = p[1] == '/' ? EndTag(p + 2, i - 2) : StartTag(p + 1, i - 1);
    if (!ok) return -1;
    m_pos += i + 1;
    return 1;
}

bool CXmlScanner::StartTag(const char* p, size_t n) {
    // A trailing '/' marks an element that opens and closes at once; it is removed before the
    // attributes are parsed.
    const bool empty = n > 0 && p[n - 1] == '/';
    if (empty) --n;
    size_t i = 0;
    while (i < n && IsNameChar(p[i])) ++i;
    if (i == 0) return Fail("a part has a tag without a name");
    const size_t nameLength = i;
    // Depth is checked before any callback, so too deep a document fails without a Start.
    if (static_cast<int>(m_depth) + 1 > m_maxDepth)
        return Fail(CString::Formatted("a part nests elements deeper than %d", m_maxDepth));
    // Names and decoded values, each NUL-terminated, in one buffer that does
    // not move while the pointers are taken.
    m_scratch.clear();
    m_scratch.reserve(n * 2 + 16);
    std::vector<size_t>& offsets = m_offsets;
    offsets.clear();
    m_scratch.append(p, i);
    m_scratch += '\0';
    while (i < n) {
        while (i < n && IsSpace(p[i])) ++i;
        if (i >= n) break;
        const size_t nameStart = i;
        while (i < n && IsNameChar(p[i])) ++i;
        if (i == nameStart) return Fail("a part has a broken attribute");
        const size_t nameEnd = i;
        while (i < n && IsSpace(p[i])) ++i;
        // Each attribute needs '=' and a quoted value, so a bare name like 'checked' fails.
        if (i >= n || p[i] != '=') return Fail("a part has an attribute without a value");
        ++i;
        while (i < n && IsSpace(p[i])) ++i;
        if (i >= n || (p[i] != '"' && p[i] != '\'')) return Fail("a part has an unquoted attribute");
        const char quote = p[i++];
        const size_t valueStart = i;
        while (i < n && p[i] != quote) ++i;
        if (i >= n) return Fail("a part has an unquoted attribute");
        offsets.push_back(m_scratch.size());
        m_scratch.append(p + nameStart, nameEnd - nameStart);
        m_scratch += '\0';
        offsets.push_back(m_scratch.size());
        if (!Decode(m_scratch, p + valueStart, i - valueStart))
            return Fail("a part has an unknown or invalid reference");
        m_scratch += '\0';
        ++i;
    }
    // Pointers are made only after the last append, so m_scratch cannot move under them. m_atts
    // alternates name and value and ends with a null.
    m_atts.clear();
    for (size_t off : offsets) m_atts.push_back(m_scratch.data() + off);
    m_atts.push_back(nullptr);
    // m_open grows only when the depth is greater than ever before; its strings are reused at
    // lower depths.
    if (m_open.size() <= m_depth) m_open.emplace_back();
    m_open[m_depth].assign(p, nameLength);
    ++m_depth;
    // Depth is raised before Start, so if Start stops the scan the element still counts as open.
    m_part.Start(m_scratch.data(), m_atts.data());
    if (Stopped()) return false;
    // For '<a/>', End follows Start at once with the same name, so the part sees the same calls as
    // for '<a></a>'.
    if (empty) {
        --m_depth;
        m_part.End(m_open[m_depth].c_str());
        if (Stopped()) return false;
    }
    return true;
}

bool CXmlScanner::EndTag(const char* p, size_t n) {
    while (n > 0 && IsSpace(p[n - 1])) --n;
    if (m_depth == 0 || m_open[m_depth - 1].size() != n ||
        std::memcmp(m_open[m_depth - 1].data(), p, n) != 0)
        return Fail("a part closes an element it did not open");
    --m_depth;
    m_part.End(m_open[m_depth].c_str());
    return !Stopped();
}

bool CXmlScanner::Text(const char* p, size_t n, bool raw) {
    if (n == 0) return true;
    // Outside the root element only whitespace is accepted, and it is not passed on.
    if (m_depth == 0) {
        for (size_t i = 0; i < n; ++i)
            if (!IsSpace(p[i])) return Fail("a part has text outside its root element");
        return true;
    }
    m_text.clear();
    if (raw)
        m_text.assign(p, n);
    else if (!Decode(m_text, p, n))
        return Fail("a part has an unknown or invalid reference");
    // The check runs after decoding, so characters produced by references are checked too; raw
    // CDATA goes through the same test.
    if (!platform::IsValidUtf8(m_text)) return Fail("a part has text that is not UTF-8");
    m_part.Text(m_text.data(), static_cast<int>(m_text.size()));
    return !Stopped();
}

}  // namespace netinfo
