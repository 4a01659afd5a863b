// .xlsx workbooks: the zip is read member by member through minizip and each
// XML part is parsed as a stream, so a worksheet never sits in memory whole:
// worksheets by our own scanner (they are nearly all of a workbook's bytes),
// the small parts by expat. Every member is bounded (its declared and its
// actual inflated size), and so is the nesting of XML elements; a document
// type declaration is refused, which keeps entity expansion out.
#include <expat.h>
#include <minizip/unzip.h>

#include <charconv>
#include <cstring>
#include <map>
#include <string>

#include "host/netinfo/SheetBook.h"
#include "host/src/netinfo/XmlPart.h"
#include "host/src/netinfo/XmlScanner.h"

namespace netinfo {
namespace {

// Size of each inflate step: Inflate reads the open member into one buffer of this many bytes and
// hands every piece to the parser, so memory per member stays at this size however large the
// member inflates.
constexpr size_t kChunk = 64 * 1024;
// The message for any failure that minizip reports without a reason of its own: member info that
// cannot be read, a member that cannot be opened, or a negative read.
constexpr const char* kDamaged = "the workbook is damaged";

// Strips a namespace prefix by keeping what follows the last colon, so "x:sheet" and "sheet" both
// give "sheet". A name with no colon is returned as is.
const char* Local(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Compares local names only, so elements match whatever prefix a producer bound to the namespace.
bool Is(const char* name, const char* local) { return std::strcmp(Local(name), local) == 0; }

// Expat hands attributes as a null-terminated array of name, value pairs, hence the step of two.
// The first attribute whose local name matches wins; with "id", a prefixed "r:id" matches as well
// as a plain "id".
const char* Attr(const char** atts, const char* local) {
    for (; *atts; atts += 2)
        if (Is(atts[0], local)) return atts[1];
    return nullptr;
}

// One expat parse's context, reached through the user data pointer. depth counts open elements;
// tooDeep and doctype record why the parse was stopped, so Parse can word the error.
struct ParseState {
    XML_Parser parser;
    XmlPart* part;
    int depth = 0;
    int maxDepth;
    bool tooDeep = false;
    bool doctype = false;
};

// A non-resumable stop: expat's XML_Parse then returns an error status, which Parse sorts out into
// "done", a part failure, too deep, or a document type.
void Stop(ParseState& s) { XML_StopParser(s.parser, XML_FALSE); }

// Depth is raised before the check and lowered in OnEnd. With maxDepth 3, the fourth nested
// element stops the parse before the part sees it.
void XMLCALL OnStart(void* data, const char* name, const char** atts) {
    auto& s = *static_cast<ParseState*>(data);
    if (++s.depth > s.maxDepth) {
        s.tooDeep = true;
        Stop(s);
        return;
    }
    // The part is told of the element only while within depth. It stops the parse either by
    // setting failure or by setting done, the latter when its caller wants no more.
    s.part->Start(name, atts);
    if (!s.part->failure.IsEmpty() || s.part->done) Stop(s);
}

void XMLCALL OnEnd(void* data, const char* name) {
    auto& s = *static_cast<ParseState*>(data);
    --s.depth;
    s.part->End(name);
    if (!s.part->failure.IsEmpty() || s.part->done) Stop(s);
}

void XMLCALL OnText(void* data, const char* text, int len) {
    auto& s = *static_cast<ParseState*>(data);
    s.part->Text(text, len);
    if (!s.part->failure.IsEmpty()) Stop(s);
}

// Any DOCTYPE, internal or external, stops the parse before its declarations are read, so no
// entity can be defined or expanded.
void XMLCALL OnDoctype(void* data, const char*, const char*, const char*, int) {
    auto& s = *static_cast<ParseState*>(data);
    s.doctype = true;
    Stop(s);
}

// Owns one minizip handle for the book's life; Parse locates, opens, streams and closes one member
// at a time, so calls must not overlap.
class Zip {
public:
    ~Zip() {
        if (m_zip) unzClose(m_zip);
    }
    bool Open(const CString& path, uint32_t maxMembers) {
        // A null handle means the file is no zip archive minizip can read.
        m_zip = unzOpen64(path.GetString());
        if (!m_zip) return false;
        unz_global_info64 info{};
        // The central directory's entry count is checked before any member is read, bounding the
        // lookups a crafted archive can cause.
        return unzGetGlobalInfo64(m_zip, &info) == UNZ_OK && info.number_entry <= maxMembers;
    }
    // The 1 asks minizip for a case-sensitive name match; Parse locates members the same way.
    bool Has(const std::string& name) { return unzLocateFile(m_zip, name.c_str(), 1) == UNZ_OK; }

    // Streams the member through part. False with error when it is missing,
    // too large, badly formed or fails its checksum; a part that stops early
    // (done) is a success.
    bool Parse(const std::string& name, XmlPart& part, uint64_t limit, int maxDepth,
               CString& error, bool scanner = false) {
        // Locating also makes the member current, which unzGetCurrentFileInfo64 and
        // unzOpenCurrentFile below rely on.
        if (unzLocateFile(m_zip, name.c_str(), 1) != UNZ_OK) {
            error = CString::Formatted("the workbook has no part %s", name.c_str());
            return false;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = kDamaged;
            return false;
        }
        // The size the archive declares is refused early; Inflate counts again, because the bytes
        // actually inflated need not agree with the declaration.
        if (info.uncompressed_size > limit) {
            error = CString::Formatted("%s inflates past %llu bytes", name.c_str(),
                                       static_cast<unsigned long long>(limit));
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            error = kDamaged;
            return false;
        }
        // Worksheets go to CXmlScanner, the other parts to expat. In both, a feed of zero bytes
        // marks the end of input.
        if (scanner) {
            CXmlScanner scan(part, maxDepth);
            return Inflate(name, part, limit, error, [&](const char* data, int n) {
                if (scan.Feed(data, static_cast<size_t>(n), n == 0)) return true;
                // A part that is done without failure ends the stream on purpose, so no error is
                // set. Otherwise the part's own failure is preferred to the scanner's message.
                if (!(part.done && part.failure.IsEmpty()))
                    error = !part.failure.IsEmpty()
                                ? part.failure
                                : CString::Formatted("%s: %s", name.c_str(), scan.Error());
                return false;
            });
        }
        // A fresh parser per member, with encoding forced to UTF-8; it is freed after Inflate
        // whatever the outcome.
        XML_Parser parser = XML_ParserCreate("UTF-8");
        // The parse context starts at depth 0 and points at this member's part.
        ParseState state{parser, &part, 0, maxDepth};
        XML_SetUserData(parser, &state);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
        const bool ok = Inflate(name, part, limit, error, [&](const char* data, int n) {
            if (XML_Parse(parser, data, n, n == 0) == XML_STATUS_OK) return true;
            // Stopped by the part being done: no error, and Inflate reports success.
            if (part.done && part.failure.IsEmpty()) return false;
            // The checks run in this order because a stopped parser reports only a generic error;
            // the flags in state tell why it stopped.
            if (state.tooDeep)
                error = CString::Formatted("%s nests elements deeper than %d", name.c_str(),
                                           maxDepth);
            else if (state.doctype)
                error = CString::Formatted("%s declares a document type", name.c_str());
            else if (!part.failure.IsEmpty())
                error = part.failure;
            else
                error = CString::Formatted("%s is not well-formed XML (line %lu)", name.c_str(),
                                           XML_GetCurrentLineNumber(parser));
            // Every branch above has set error, as Inflate's contract requires when feed returns
            // false without the part being done.
            return false;
        });
        XML_ParserFree(parser);
        return ok;
    }

private:
    // Inflates the open member in chunks into feed(data, n), n == 0 for the
    // end, and closes it. feed returns false to stop: a success when the part
    // is done without a failure, else feed has said why in error. False when
    // the member is damaged, inflates past limit or fails its checksum.
    template <class Feed>
    bool Inflate(const std::string& name, const XmlPart& part, uint64_t limit, CString& error,
                 Feed feed) {
        // The member counts as damaged on a negative read. An end of data still reaches feed once
        // with n == 0, so the parser can finish.
        std::string buffer(kChunk, '\0');
        uint64_t total = 0;
        bool ok = true;
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buffer.data(), static_cast<unsigned>(kChunk));
            if (n < 0) {
                error = kDamaged;
                ok = false;
                break;
            }
            total += static_cast<uint64_t>(n);
            // The running total bounds what really inflates, independent of the declared size
            // checked in Parse.
            if (total > limit) {
                error = CString::Formatted("%s inflates past %llu bytes", name.c_str(),
                                           static_cast<unsigned long long>(limit));
                ok = false;
                break;
            }
            if (!feed(buffer.data(), n)) {
                // The feed refused the data. That is success only when the part asked to stop and
                // recorded no failure.
                ok = part.done && part.failure.IsEmpty();
                break;
            }
            // n == 0 ends the loop only after feed has seen it, so the parser's final call is
            // always made on a full read.
            if (n == 0) break;
        }
        // When the part stopped early, the member was not read to its end, so the close result is
        // not taken as a checksum verdict. The member is closed on every path.
        const bool stoppedEarly = ok && part.done;
        const int closed = unzCloseCurrentFile(m_zip);
        // For a member read to its end, a failed close is reported as a checksum failure.
        if (ok && !stoppedEarly && closed != UNZ_OK) {
            error = CString::Formatted("%s fails its checksum", name.c_str());
            ok = false;
        }
        return ok;
    }

    unzFile m_zip = nullptr;
};

// relId comes from workbook.xml; path is filled in Open from the relationships part.
struct SheetEntry {
    CString name;
    std::string relId;
    std::string path;
};

// Collects every sheet element in document order; that order is the sheet index used by ReadRows.
class WorkbookPart : public XmlPart {
public:
    std::vector<SheetEntry> sheets;
    void Start(const char* name, const char** atts) override {
        if (!Is(name, "sheet")) return;
        const char* sheetName = Attr(atts, "name");
        const char* id = Attr(atts, "id");
        // A sheet lacking either attribute fails the whole workbook rather than being skipped.
        if (!sheetName || !id) {
            failure = "a sheet of the workbook has no name or no relation";
            return;
        }
        sheets.push_back({sheetName, id, {}});
    }
    void End(const char*) override {}
};

// Maps relationship ids to member names in the zip; a repeated id keeps the last target.
class RelationsPart : public XmlPart {
public:
    std::map<std::string, std::string> targets;  // id -> member name
    std::string sharedStrings;
    void Start(const char* name, const char** atts) override {
        if (!Is(name, "Relationship")) return;
        const char* id = Attr(atts, "Id");
        const char* target = Attr(atts, "Target");
        const char* type = Attr(atts, "Type");
        // Relationships without an Id or a Target are ignored.
        if (!id || !target) return;
        // A leading slash is relative to the archive root. Otherwise the target is relative to
        // xl/, so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
        std::string member = *target == '/' ? std::string(target + 1) : "xl/" + std::string(target);
        // Any relationship whose type contains this text names the shared strings member; the last
        // one seen wins.
        if (type && std::strstr(type, "/sharedStrings")) sharedStrings = member;
        targets[id] = std::move(member);
    }
    void End(const char*) override {}
};

// Appends one string per si element, so a cell's shared-text index is its position in out.
class SharedStringsPart : public XmlPart {
public:
    SharedStringsPart(std::vector<CString>& out, uint64_t limit) : m_out(out), m_limit(limit) {}
    void Start(const char* name, const char**) override {
        const char* local = Local(name);
        // Each si starts a new entry; the text of its t elements (one per rich text run) is
        // concatenated.
        if (std::strcmp(local, "si") == 0) {
            m_in = true;
            m_text.clear();
        } else if (std::strcmp(local, "rPh") == 0) {
            ++m_phonetic;
        } else if (std::strcmp(local, "t") == 0) {
            m_collect = m_in && m_phonetic == 0;
        }
    }
    void End(const char* name) override {
        const char* local = Local(name);
        if (std::strcmp(local, "t") == 0) {
            m_collect = false;
        } else if (std::strcmp(local, "rPh") == 0) {
            --m_phonetic;
        } else if (std::strcmp(local, "si") == 0) {
            m_in = false;
            // Each entry costs its text and its slot.
            m_bytes += m_text.size() + sizeof(CString);
            // Exceeding the limit records failure, which makes OnEnd stop the parse; the entry
            // over the limit is not stored.
            if (m_bytes > m_limit) {
                failure = "the shared texts of the workbook are too large";
                return;
            }
            m_out.emplace_back(m_text);
        }
    }
    void Text(const char* s, int len) override {
        if (m_collect) m_text.append(s, static_cast<size_t>(len));
    }

private:
    std::vector<CString>& m_out;
    uint64_t m_limit;
    uint64_t m_bytes = 0;
    std::string m_text;
    bool m_in = false;
    bool m_collect = false;
    int m_phonetic = 0;
};

// "B12" -> column 1 (0-based) and row 11; false when it is no cell reference.
bool ParseReference(const char* ref, uint32_t& column, uint32_t& row) {
    uint64_t col = 0;
    int letters = 0;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref, ++letters) col = col * 26 + uint64_t(*ref - 'A' + 1);
    if (letters == 0 || letters > 3) return false;
    uint64_t r = 0;
    int digits = 0;
    for (; *ref >= '0' && *ref <= '9'; ++ref, ++digits) r = r * 10 + uint64_t(*ref - '0');
    if (digits == 0 || digits > 7 || *ref || r == 0) return false;
    column = static_cast<uint32_t>(col - 1);
    row = static_cast<uint32_t>(r - 1);
    return true;
}

// Accepts only decimal digits that fill the whole text: no sign, no spaces, no trailing
// characters, and no value past 64 bits.
bool ParseUnsigned(const std::string& text, uint64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Turns one worksheet's events into rows of SheetCell and passes each row that has cells to onRow.
// A false from onRow sets done, which ends the parse as a success.
class SheetPart : public XmlPart {
public:
    SheetPart(const std::vector<CString>& strings, const SheetLimits& limits,
              const ISheetBook::RowHandler& onRow)
        : m_strings(strings), m_limits(limits), m_onRow(onRow) {
        // Reserving up front lets typical rows avoid reallocation, since m_cells is cleared, not
        // freed, per row.
        m_cells.reserve(64);
    }

    void Start(const char* name, const char** atts) override {
        const char* local = Local(name);
        // The first letter picks the case before any full comparison, since this runs for every
        // element of a worksheet. local[1] == 0 means the whole name is that single letter.
        switch (local[0]) {
        case 'r':
            if (std::strcmp(local, "row") == 0) StartRow(atts);
            else if (std::strcmp(local, "rPh") == 0) ++m_phonetic;
            break;
        case 'c':
            if (local[1] == 0) StartCell(atts);
            break;
        case 'v':
            // v only counts inside a cell that StartCell accepted.
            if (local[1] == 0 && m_inCell) m_collect = true;
            break;
        case 'i':
            if (std::strcmp(local, "is") == 0 && m_inCell) m_inInline = true;
            break;
        case 't':
            // In an inline string, as in shared texts, t inside rPh is skipped.
            if (local[1] == 0 && m_inInline && m_phonetic == 0) m_collect = true;
            break;
        default:
            break;
        }
    }

    void End(const char* name) override {
        const char* local = Local(name);
        switch (local[0]) {
        case 'r':
            if (std::strcmp(local, "row") == 0) EndRow();
            else if (std::strcmp(local, "rPh") == 0) --m_phonetic;
            break;
        case 'c':
            if (local[1] == 0) EndCell();
            break;
        case 'v':
        case 't':
            if (local[1] == 0) m_collect = false;
            break;
        case 'i':
            if (std::strcmp(local, "is") == 0) m_inInline = false;
            break;
        default:
            break;
        }
    }

    void Text(const char* s, int len) override {
        if (m_collect) m_value.append(s, static_cast<size_t>(len));
    }

private:
    void StartRow(const char** atts) {
        // A row without r follows the previous row, or is row 0 when it is the first.
        uint32_t row = m_haveRow ? m_row + 1 : 0;
        if (const char* r = Attr(atts, "r")) {
            uint64_t n = 0;
            // r is 1-based: "1" becomes row 0. Zero, non-digits, and numbers above maxRows fail.
            if (!ParseUnsigned(r, n) || n == 0 || n > m_limits.maxRows) {
                failure = CString::Formatted("a row number of the sheet is invalid (%s)", r);
                return;
            }
            row = static_cast<uint32_t>(n - 1);
        }
        // Rows must strictly rise; a repeated or earlier number fails. This holds both for
        // numbered rows and for rows that follow on implicitly.
        if (m_haveRow && row <= m_row) {
            failure = CString::Formatted("the rows of the sheet are out of order (row %u)", row + 1);
            return;
        }
        // Also catches an implicit row that runs past the limit.
        if (row >= m_limits.maxRows) {
            failure = "the sheet has too many rows";
            return;
        }
        m_row = row;
        m_haveRow = true;
        m_inRow = true;
        m_nextColumn = 0;
        m_cells.clear();
    }

    void StartCell(const char** atts) {
        // Cells outside a row element are ignored.
        if (!m_inRow) return;
        uint32_t column = m_nextColumn;
        if (const char* r = Attr(atts, "r")) {
            uint32_t row = 0;
            // A reference must name the current row; without r, the cell takes the column after
            // the previous one.
            if (!ParseReference(r, column, row) || row != m_row) {
                failure = CString::Formatted("cell reference %s does not fit row %u", r, m_row + 1);
                return;
            }
        }
        if (column >= m_limits.maxColumns) {
            failure = "the sheet has too many columns";
            return;
        }
        m_column = column;
        m_nextColumn = column + 1;
        const char* t = Attr(atts, "t");
        // The type letter steers EndCell: 's' shared text, 'i' inline text, 'b' boolean, 'e'
        // error, 'n' number (also when t is absent), and 'x' for any other type, kept as text.
        m_type = !t ? 'n' : std::strcmp(t, "s") == 0 ? 's' : std::strcmp(t, "inlineStr") == 0 ? 'i'
                          : std::strcmp(t, "b") == 0 ? 'b' : std::strcmp(t, "e") == 0 ? 'e'
                          : std::strcmp(t, "n") == 0 ? 'n' : 'x';  // str, d: text as written
        m_value.clear();
        m_inCell = true;
    }

    void EndCell() {
        if (!m_inCell) return;
        m_inCell = false;
        m_collect = false;
        m_inInline = false;
        // Number, shared, boolean and error cells with no value are empty and produce nothing.
        // Inline and other text cells go on to the default case, which drops them only if empty.
        if (m_value.empty() && m_type != 'i' && m_type != 'x') return;  // no value: empty cell
        COleVariant value;
        switch (m_type) {
        case 's': {
            uint64_t index = 0;
            // The value must be a plain index below the count of shared texts loaded in Open.
            if (!ParseUnsigned(m_value, index) || index >= m_strings.size()) {
                failure = CString::Formatted("cell of row %u names a missing shared text", m_row + 1);
                return;
            }
            value = COleVariant(m_strings[index]);
            break;
        }
        case 'b':
            // Only "1" and "true" are true; any other boolean value is false.
            value = COleVariant(m_value == "1" || m_value == "true");
            break;
        case 'e':
            return;  // an error value (#N/A ...) holds nothing
        case 'n': {
            double d = 0;
            const auto [end, ec] =
                std::from_chars(m_value.data(), m_value.data() + m_value.size(), d);
            // A value that is not entirely a number is kept as its text rather than refused.
            if (ec == std::errc() && end == m_value.data() + m_value.size())
                value = COleVariant(d);
            else
                value = COleVariant(CString(m_value));
            break;
        }
        default:
            if (m_value.empty()) return;
            value = COleVariant(CString(m_value));
            break;
        }
        m_cells.emplace_back();
        m_cells.back().column = m_column;
        m_cells.back().value = std::move(value);
    }

    void EndRow() {
        if (!m_inRow) return;
        m_inRow = false;
        // Rows whose cells were all empty are not reported.
        if (!m_cells.empty() && !m_onRow(m_row, m_cells)) done = true;
    }

    const std::vector<CString>& m_strings;
    const SheetLimits& m_limits;
    const ISheetBook::RowHandler& m_onRow;
    std::vector<SheetCell> m_cells;
    std::string m_value;
    uint32_t m_row = 0;
    bool m_haveRow = false;
    bool m_inRow = false;
    uint32_t m_column = 0;
    uint32_t m_nextColumn = 0;
    char m_type = 'n';
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_collect = false;
    int m_phonetic = 0;
};

class XlsxBook : public ISheetBook {
public:
    explicit XlsxBook(const SheetLimits& limits) : m_limits(limits) {}

    // Needs the workbook, then its relationships, then the shared strings, in that order: sheets
    // are resolved through relationships, and the relationships may name the shared strings
    // member.
    bool Open(const CString& path, CString& error) {
        if (!m_zip.Open(path, m_limits.maxMembers)) {
            error = "not a workbook (no readable zip archive)";
            return false;
        }
        WorkbookPart workbook;
        if (!m_zip.Parse("xl/workbook.xml", workbook, m_limits.maxPartBytes, m_limits.maxDepth,
                         error))
            return false;
        RelationsPart relations;
        if (!m_zip.Parse("xl/_rels/workbook.xml.rels", relations, m_limits.maxPartBytes,
                         m_limits.maxDepth, error))
            return false;
        // Every sheet must resolve to a member, or the open fails; names keep the workbook's
        // order.
        for (SheetEntry& sheet : workbook.sheets) {
            const auto it = relations.targets.find(sheet.relId);
            if (it == relations.targets.end()) {
                error = CString::Formatted("sheet %s has no part", sheet.name);
                return false;
            }
            sheet.path = it->second;
            m_names.push_back(sheet.name);
        }
        m_sheets = std::move(workbook.sheets);
        std::string strings = relations.sharedStrings;
        // Without a relationship for it, the conventional member name is tried. A workbook with
        // neither has no shared texts, and any 's' cell then fails.
        if (strings.empty() && m_zip.Has("xl/sharedStrings.xml")) strings = "xl/sharedStrings.xml";
        if (!strings.empty()) {
            // The member may not inflate past either limit, while the part itself counts its
            // stored bytes against maxSharedStringBytes.
            const uint64_t limit = std::min(m_limits.maxSharedStringBytes, m_limits.maxSheetBytes);
            SharedStringsPart part(m_strings, m_limits.maxSharedStringBytes);
            if (!m_zip.Parse(strings, part, limit, m_limits.maxDepth, error)) return false;
        }
        return true;
    }

    const std::vector<CString>& SheetNames() const override { return m_names; }

    // Each call streams the sheet's member again from the start; the shared texts loaded by Open
    // are reused.
    bool ReadRows(int sheet, const RowHandler& onRow, CString& error) override {
        if (sheet < 0 || sheet >= static_cast<int>(m_sheets.size())) {
            error = "no such sheet";
            return false;
        }
        SheetPart part(m_strings, m_limits, onRow);
        // The last argument selects CXmlScanner for the worksheet instead of expat.
        return m_zip.Parse(m_sheets[static_cast<size_t>(sheet)].path, part, m_limits.maxSheetBytes,
                           m_limits.maxDepth, error, true);
    }

private:
    SheetLimits m_limits;
    Zip m_zip;
    std::vector<SheetEntry> m_sheets;
    std::vector<CString> m_names;
    std::vector<CString> m_strings;
};

}  // namespace

// Returns null, with error set by Open, when the workbook cannot be opened; otherwise the book
// keeps the zip open for later ReadRows calls.
std::unique_ptr<ISheetBook> OpenXlsxBook(const CString& path, CString& error,
                                         const SheetLimits& limits) {
    auto book = std::make_unique<XlsxBook>(limits);
    if (!book->Open(path, error)) return nullptr;
    return book;
}

}  // namespace netinfo
