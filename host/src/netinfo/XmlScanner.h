// A small streaming XML scanner for worksheet parts, several times faster
// than a general parser on their long runs of tiny elements. It checks what
// the reader relies on: tags nest and close by name, attribute values are
// quoted, entity and character references are known and valid, texts are
// UTF-8, no document type is declared, nesting stays within a depth. Its
// callbacks are those of the reader's parts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/CString.h"

namespace netinfo {

class XmlPart;

class CXmlScanner {
public:
    CXmlScanner(XmlPart& part, int maxDepth) : m_part(part), m_maxDepth(maxDepth) {}
    // Feeds the next bytes (final: there are no more). False when the
    // document is broken (Error says why) or the part stopped (its failure
    // or done).
    bool Feed(const char* data, size_t size, bool final);
    const CString& Error() const { return m_error; }

private:
    bool Fail(const CString& why);
    // One token at m_pos; 0 when more bytes are needed, -1 on an error or a
    // stop, 1 when one was consumed.
    int Token(bool final);
    bool StartTag(const char* p, size_t n);
    bool EndTag(const char* p, size_t n);
    bool Text(const char* p, size_t n, bool raw);
    bool Stopped() const;

    XmlPart& m_part;
    int m_maxDepth;
    std::string m_buffer;
    size_t m_pos = 0;
    bool m_started = false;
    std::vector<std::string> m_open;  // names of the open elements
    size_t m_depth = 0;
    std::string m_scratch;            // a tag's names and values, NUL-terminated
    std::vector<size_t> m_offsets;    // of the attributes' names and values in m_scratch
    std::vector<const char*> m_atts;
    std::string m_text;
    CString m_error;
};

}  // namespace netinfo
