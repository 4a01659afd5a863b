/*
 * Wraps a pugixml document behind a cursor made of three nodes: a parent, a current element among
 * its children, and a current child of that element. Load and SetDoc turn the raw bytes into UTF-8
 * using a byte order mark, a sniffed UTF-16 '<', or the declared encoding, with GBK as the
 * fallback. The text is then parsed and refused unless it has exactly one document element and no
 * element repeats an attribute; on any failure the document is emptied and the reason kept for
 * GetError. The Find, Into and OutOf calls move the cursor, the Add calls insert at it, and GetDoc
 * and Save write the tree back as indented UTF-8.
 */
#include "logio/host/MarkupMSXML.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <pugixml.hpp>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileOpen.h"

namespace {

// GetDoc prepends this by hand because saving uses format_no_declaration; it always names UTF-8
// because the output is encoded as UTF-8.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Lowers ASCII letters only and leaves bytes above 0x7F unchanged, so encoding names compare
// without depending on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The encoding named by the XML declaration; "" when none.
std::string DeclaredEncoding(std::string_view bytes) {
    // Only a declaration at the very first byte counts; leading whitespace gives "", which Decode
    // treats as no declaration.
    if (bytes.substr(0, 5) != "<?xml") return "";
    const size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return "";
    const std::string_view decl = bytes.substr(0, end);
    // Example: for <?xml version="1.0" encoding = 'GBK'?> the scan skips the 8 letters, the blanks
    // and '=', then reads up to the matching quote and returns GBK.
    size_t i = decl.find("encoding");
    if (i == std::string_view::npos) return "";
    i += 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' ||
                               decl[i] == '\n' || decl[i] == '='))
        ++i;
    // An unquoted value gives "", the same result as no declaration.
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return "";
    const char quote = decl[i++];
    const size_t close = decl.find(quote, i);
    if (close == std::string_view::npos) return "";
    return std::string(decl.substr(i, close - i));
}

// Pairs bytes into 16-bit units in the given byte order; surrogate pairs are left for Utf16ToUtf8
// to join.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Example: the little-endian bytes 3C 00 give hi 0x00 and lo 0x3C, which is U+003C '<'.
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        units += static_cast<char16_t>(hi << 8 | lo);
    }
    std::string out = platform::Utf16ToUtf8(units);
    // An odd byte count leaves one unpaired byte, which is stood for by the UTF-8 form of U+FFFD.
    if (bytes.size() % 2) out += "\xEF\xBF\xBD";  // a lone last byte
    return out;
}

// Each byte is its own code point from U+0000 to U+00FF, so the output is at most twice the input,
// which is what is reserved.
std::string FromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Example: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The document's bytes as UTF-8; false for an encoding we do not read.
bool Decode(std::string_view bytes, std::string& utf8, std::string& error) {
    // A UTF-8 byte order mark wins over any declared encoding, and invalid sequences after it are
    // repaired rather than refused.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8 = platform::MakeValidUtf8(bytes.substr(3));
        return true;
    }
    // UTF-16 by its byte order mark, or by the '<' of the first tag.
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        utf8 = FromUtf16(bytes.substr(2), false);
        return true;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        utf8 = FromUtf16(bytes.substr(2), true);
        return true;
    }
    // Without a byte order mark, '<' followed by NUL can only be little-endian UTF-16; the whole
    // buffer is converted because there is no mark to skip.
    if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') {
        utf8 = FromUtf16(bytes, false);
        return true;
    }
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') {
        utf8 = FromUtf16(bytes, true);
        return true;
    }
    // The raw spelling is kept for the error message and the lowered one is used for matching.
    const std::string raw = DeclaredEncoding(bytes);
    const std::string enc = Lower(raw);
    // Besides the declared GBK aliases, undeclared text that is not valid UTF-8 is also read as
    // GBK.
    if (enc == "gbk" || enc == "gb2312" || enc == "gb18030" || enc == "cp936" ||
        enc == "windows-936" || enc == "x-gbk" || (enc.empty() && !platform::IsValidUtf8(bytes))) {
        utf8 = platform::GbkToUtf8(bytes);
    } else if (enc.empty() || enc == "utf-8" || enc == "utf8" || enc == "us-ascii" ||
               enc == "ascii") {
        utf8 = platform::MakeValidUtf8(bytes);
    } else if (enc == "iso-8859-1" || enc == "latin1" || enc == "latin-1" || enc == "l1") {
        utf8 = FromLatin1(bytes);
    } else {
        // On this path utf8 is left unset and Parse returns false.
        error = "unsupported encoding \"" + raw + "\"";
        return false;
    }
    return true;
}

// Every byte of 0x80 and above is accepted, so each byte of a multibyte UTF-8 character passes;
// digits, '-' and '.' are allowed only after the first byte.
bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// An XML name; characters beyond ASCII are taken as name characters.
bool IsXmlName(const CString& name) {
    const std::string& s = name.str();
    // UTF-8 validity is checked on the whole name, so its high bytes must form valid sequences.
    if (s.empty() || !IsNameStart(static_cast<unsigned char>(s[0])) || !platform::IsValidUtf8(s))
        return false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    }
    return true;
}

bool IsElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

// Next element after `after` among the children of `parent` (the first when
// `after` is empty), with the given name unless it is empty.
pugi::xml_node NextElement(const pugi::xml_node& parent, const pugi::xml_node& after,
                           const CString& name) {
    // An empty `after` starts at the parent's first child, which is how a search resumes from a
    // reset position.
    pugi::xml_node n = after ? after.next_sibling() : parent.first_child();
    for (; n; n = n.next_sibling()) {
        // An empty name matches any element; text, comments and other non-element nodes are
        // skipped.
        if (IsElement(n) && (name.IsEmpty() || name.str() == n.name())) return n;
    }
    return {};
}

// Inserts a new element under parent after `after` (at the end when empty).
pugi::xml_node InsertElement(pugi::xml_node parent, const pugi::xml_node& after,
                             const CString& name, const CString& data) {
    // pugixml returns an empty handle when it cannot insert, and that handle is passed back so the
    // callers return false.
    pugi::xml_node n = after ? parent.insert_child_after(pugi::node_element, after)
                             : parent.append_child(pugi::node_element);
    if (!n) return n;
    n.set_name(name.GetString());
    if (!data.IsEmpty())
        n.append_child(pugi::node_pcdata).set_value(platform::MakeValidUtf8(data.str()).c_str());
    return n;
}

// Character references can name code points UTF-8 cannot carry (surrogates),
// so texts leaving the document are made valid.
CString Text(const char* s) { return CString(platform::MakeValidUtf8(s)); }

// True when no element of the document repeats an attribute name.
bool UniqueAttributes(const pugi::xml_document& doc) {
    // The views point at names owned by the document, and the set is cleared for each element, so
    // only repeats within one element count.
    std::unordered_set<std::string_view> seen;
    // Depth-first walk without recursion: go into the first child, otherwise climb until some
    // ancestor has a next sibling.
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (IsElement(n) && n.first_attribute()) {
            seen.clear();
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                if (!seen.insert(a.name()).second) return false;
            }
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != doc && !n.next_sibling()) n = n.parent();
        if (n == doc) break;
        n = n.next_sibling();
    }
    return true;
}

// Gathers pugixml's output in memory so that GetDoc can return it as a string.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

}  // namespace

// Holds the cursor: FindElem walks the children of parent, pos is the current one among them, and
// child is the current child of pos. An empty pos or child means the cursor stands before the
// first node.
struct CMarkupMSXML::Impl {
    pugi::xml_document doc;
    pugi::xml_node parent;  // the document node itself at the top level
    pugi::xml_node pos;
    pugi::xml_node child;
    std::string error;
    std::vector<size_t> newlines;  // offsets of the line ends of the text read

    Impl() { Reset(); }
    // Puts the cursor at the top level, before the document element.
    void Reset() {
        parent = doc;
        pos = child = pugi::xml_node();
    }

    // Every failure below leaves the document empty with error set; success leaves error cleared.
    bool Parse(std::string_view bytes) {
        doc.reset();
        Reset();
        error.clear();
        std::string utf8;
        // Any std::exception raised while decoding becomes the error text instead of leaving
        // Parse.
        try {
            if (!Decode(bytes, utf8, error)) return false;
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        // As a fragment, so that text outside the document element is kept and
        // refused below rather than dropped.
        const unsigned options =
            pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;
        const pugi::xml_parse_result r =
            doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
        newlines.clear();
        if (!r) {
            error = std::string("not well-formed XML: ") + r.description() + " at offset " +
                    std::to_string(r.offset);
            doc.reset();
            return false;
        }
        // One document element, and nothing but comments and processing
        // instructions beside it.
        int elements = 0;
        // Top-level text, like a second element, sets the count to 2 and is reported as content
        // beside the document element.
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
            if (IsElement(n)) {
                ++elements;
            } else if (n.type() != pugi::node_comment && n.type() != pugi::node_pi &&
                       n.type() != pugi::node_declaration && n.type() != pugi::node_doctype) {
                elements = 2;
            }
        }
        // Example: a document holding only a comment counts 0 and is reported as having no
        // document element.
        if (elements != 1) {
            error = elements == 0 ? "not well-formed XML: no document element"
                                  : "not well-formed XML: content beside the document element";
            doc.reset();
            return false;
        }
        if (!UniqueAttributes(doc)) {
            error = "not well-formed XML: an attribute repeated in one element";
            doc.reset();
            return false;
        }
        // Offsets are taken in the same UTF-8 buffer that was parsed, which is the buffer that
        // offset_debug counts in.
        for (size_t i = utf8.find('\n'); i != std::string::npos; i = utf8.find('\n', i + 1))
            newlines.push_back(i);
        return true;
    }
};

// The destructor is defaulted here because Impl is a complete type at this point.
CMarkupMSXML::CMarkupMSXML() : m(std::make_unique<Impl>()) {}
CMarkupMSXML::~CMarkupMSXML() = default;

// Failing to open or read the file drops the previously loaded document as well.
bool CMarkupMSXML::Load(const CString& path) {
    CString reason;
    std::FILE* f = platform::OpenStreamForReading(path, &reason);
    if (!f) {
        m->doc.reset();
        m->Reset();
        m->error = "cannot open " + path.str() + ": " + reason.str();
        return false;
    }
    std::string bytes;
    // Reads in 64 KiB chunks until fread returns 0; ferror then tells a read error apart from the
    // end of the file.
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        m->doc.reset();
        m->Reset();
        m->error = "cannot read " + path.str();
        return false;
    }
    return m->Parse(bytes);
}

bool CMarkupMSXML::SetDoc(const CString& text) { return m->Parse(text.str()); }

// Returns empty when there is no document element, and Save relies on that to refuse writing.
CString CMarkupMSXML::GetDoc() const {
    if (!m->doc.document_element()) return CString();
    StringWriter w;
    w.out = kDeclaration;
    // Indents with tabs and suppresses pugixml's declaration because one was already written
    // above.
    m->doc.save(w, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return CString(std::move(w.out));
}

bool CMarkupMSXML::Save(const CString& path) const {
    const CString text = GetDoc();
    if (text.IsEmpty()) {
        m->error = "the document is empty";
        return false;
    }
    // The temporary file sits next to the target so that rename stays within one directory; for
    // example, out.xml from process 4321 is written first as out.xml.tmp4321.
    const std::string tmp = path.str() + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        m->error = "cannot create " + tmp;
        return false;
    }
    bool ok = std::fwrite(text.GetString(), 1, text.str().size(), f) == text.str().size();
    // fflush and fclose run even after an earlier failure, so the file is closed in every case.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok || std::rename(tmp.c_str(), path.GetString()) != 0) {
        std::remove(tmp.c_str());
        m->error = "cannot write " + path.str();
        return false;
    }
    m->error.clear();
    return true;
}

CString CMarkupMSXML::GetError() const { return CString(m->error); }

void CMarkupMSXML::ResetPos() { m->Reset(); }

// Searches the siblings after pos under parent; on a match the child cursor is reset, so
// FindChildElem starts again at the first child.
bool CMarkupMSXML::FindElem(const CString& name) {
    const pugi::xml_node n = NextElement(m->parent, m->pos, name);
    if (!n) return false;
    m->pos = n;
    m->child = pugi::xml_node();
    return true;
}

bool CMarkupMSXML::FindChildElem(const CString& name) {
    // With no current element, the first element at this level is selected first.
    if (!m->pos && !FindElem()) return false;
    const pugi::xml_node n = NextElement(m->pos, m->child, name);
    if (!n) return false;
    m->child = n;
    return true;
}

// The current element becomes the parent and the current child becomes pos; if no child was
// chosen, pos is empty and the next FindElem starts at the first child.
bool CMarkupMSXML::IntoElem() {
    if (!m->pos) return false;
    m->parent = m->pos;
    m->pos = m->child;
    m->child = pugi::xml_node();
    return true;
}

// Undoes IntoElem, keeping the element that was current as the child; it refuses at the top level.
bool CMarkupMSXML::OutOfElem() {
    if (m->parent == m->doc) return false;
    m->child = m->pos;
    m->pos = m->parent;
    m->parent = m->parent.parent();
    return true;
}

CString CMarkupMSXML::GetTagName() const { return Text(m->pos.name()); }

CString CMarkupMSXML::GetAttrib(const CString& name) const {
    if (!m->pos) return CString();
    return Text(m->pos.attribute(name.GetString()).value());
}

bool CMarkupMSXML::HasAttrib(const CString& name) const {
    return m->pos && m->pos.attribute(name.GetString());
}

// Returns a 1-based line. Example: with newlines at offsets {10, 25} and an element at offset 12,
// upper_bound counts one newline, so the line is 2. It returns 0 when there is no element.
int CMarkupMSXML::GetLine() const {
    if (!m->pos) return 0;
    const ptrdiff_t offset = m->pos.offset_debug();
    // A negative offset means pugixml has no position recorded for the node.
    if (offset < 0) return 0;
    const auto after = std::upper_bound(m->newlines.begin(), m->newlines.end(),
                                        static_cast<size_t>(offset));
    return static_cast<int>(after - m->newlines.begin()) + 1;
}

// Joins only the direct text and CDATA children, so text inside nested elements is left out.
CString CMarkupMSXML::GetData() const {
    std::string text;
    for (pugi::xml_node n = m->pos.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    }
    return Text(text.c_str());
}

CString CMarkupMSXML::GetChildTagName() const { return Text(m->child.name()); }

// At the top level a second document element is refused; otherwise the new element goes after pos,
// or at the end.
bool CMarkupMSXML::AddElem(const CString& name, const CString& data) {
    if (!IsXmlName(name)) return false;
    if (m->parent == m->doc && m->doc.document_element()) return false;
    const pugi::xml_node n = InsertElement(m->parent, m->pos, name, data);
    if (!n) return false;
    m->pos = n;
    m->child = pugi::xml_node();
    return true;
}

// The new child goes after the current child, or at the end, and pos stays where it is.
bool CMarkupMSXML::AddChildElem(const CString& name, const CString& data) {
    if (!m->pos || !IsXmlName(name)) return false;
    const pugi::xml_node n = InsertElement(m->pos, m->child, name, data);
    if (!n) return false;
    m->child = n;
    return true;
}

// Replaces an existing value just as SetAttrib does, so attribute names stay unique.
bool CMarkupMSXML::AddAttrib(const CString& name, const CString& value) {
    return SetAttrib(name, value);
}

bool CMarkupMSXML::SetAttrib(const CString& name, const CString& value) {
    if (!m->pos || !IsXmlName(name)) return false;
    pugi::xml_attribute a = m->pos.attribute(name.GetString());
    if (!a) a = m->pos.append_attribute(name.GetString());
    return a && a.set_value(platform::MakeValidUtf8(value.str()).c_str());
}
