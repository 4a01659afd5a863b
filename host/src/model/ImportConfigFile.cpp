/*
 * Reads and writes a text import configuration: a line-based key=value text whose first line must
 * be kMagic, carrying a record's name, separator, date format, header-line flag and a map from
 * column number to name. FormatImportConfig and ParseImportConfig are inverses, with values
 * passing through Escape on the way out and Unescape on the way in. SaveImportConfig writes the
 * formatted text to a temporary file and renames it over the target. LoadImportConfig parses a
 * file, then fills the record's column titles from the first line of the text file the record
 * already points to.
 */
#include "host/model/ImportConfigFile.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

#include "platform/TextFile.h"

namespace {

// The exact first line a configuration must have; only a UTF-8 byte order mark in front of it is
// accepted when parsing.
constexpr const char* kMagic = "logio-imcf 1";
constexpr int kMaxColumn = 1 << 20;  // far beyond any text file's columns

// Keeps each value on one line: backslash, tab, CR and LF become two-character escapes, any other
// control byte or DEL becomes \x with two uppercase hex digits, and bytes of 0x80 and above pass
// unchanged, so a tab between a and b is written as a\tb.
CString Escape(const CString& text) {
    CString out;
    for (char c : text.str()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (u < 0x20 || u == 0x7f)
            out += CString::Formatted("\\x%02X", u);
        else
            out += c;
    }
    return out;
}

// Value of one hex digit of either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses Escape. It fails on a lone trailing backslash, an unknown escape letter or a \x without
// two hex digits after it, leaving partial text in out. Other characters, '=' included, are copied
// as they are.
bool Unescape(const std::string& in, CString& out) {
    out.Empty();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i >= in.size()) return false;
        switch (in[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 'x': {
                // i is at the 'x', so both digits need indexes i+1 and i+2 inside the string.
                if (i + 2 >= in.size()) return false;
                const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// Always returns false, so a caller can report and return in one statement; error may be null.
bool Fail(CString* error, int line, const char* what) {
    if (error) error->Format("line %d: %s", line, what);
    return false;
}

}  // namespace

namespace hostmodel {

// Columns come out in ascending column number, the map's order, and headline as 0 or 1.
CString FormatImportConfig(const CProjectTxtFile& record) {
    CString text = CString(kMagic) + "\n";
    text += "name=" + Escape(record.GetTxtName()) + "\n";
    text += "separator=" + Escape(record.GetSeparate()) + "\n";
    text += "dateformat=" + Escape(record.GetDataFormat()) + "\n";
    text += CString("headline=") + (record.GetHeadLineIsIgnore() ? "1" : "0") + "\n";
    for (const auto& [column, name] : record.GetColumnMapIE())
        text += CString::Formatted("column.%d=", column) + Escape(name) + "\n";
    return text;
}

// The record's setters run only once every line has been accepted, so a rejected text leaves the
// record unchanged. Blank lines and lines starting with '#' are skipped. A repeated name,
// separator, dateformat or headline keeps the last value, while a repeated column number is an
// error; "column.3=Speed" stores Speed at column 3.
bool ParseImportConfig(const std::string& text, CProjectTxtFile& record, CString* error) {
    CString name, separator, format;
    bool headLine = true;
    bool seen[4] = {};
    std::map<int, CString> columns;
    size_t pos = 0;
    int lineNo = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // After a final newline pos lands on the end, which stops the loop without an extra empty
        // line.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            if (line != kMagic) return Fail(error, lineNo, "not a text import configuration");
            first = false;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail(error, lineNo, "no \"=\" in the line");
        const std::string key = line.substr(0, eq);
        CString value;
        if (!Unescape(line.substr(eq + 1), value)) return Fail(error, lineNo, "bad escape");
        if (key == "name") {
            name = value;
            seen[0] = true;
        } else if (key == "separator") {
            separator = value;
            seen[1] = true;
        } else if (key == "dateformat") {
            format = value;
            seen[2] = true;
        } else if (key == "headline") {
            if (value != "0" && value != "1") return Fail(error, lineNo, "headline is not 0 or 1");
            headLine = value == "1";
            seen[3] = true;
        } else if (key.compare(0, 7, "column.") == 0) {
            const std::string digits = key.substr(7);
            // Seven digits at most keeps stoi far from int overflow before the range check; a sign
            // or a space fails the digit test.
            if (digits.empty() || digits.size() > 7 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                return Fail(error, lineNo, "bad column number");
            const int column = std::stoi(digits);
            if (column > kMaxColumn) return Fail(error, lineNo, "column number out of range");
            if (columns.count(column)) return Fail(error, lineNo, "column given twice");
            columns[column] = value;
        } else {
            return Fail(error, lineNo, "unknown key");
        }
    }
    // Empty text never reaches the magic check inside the loop.
    if (first) return Fail(error, 1, "not a text import configuration");
    if (!(seen[0] && seen[1] && seen[2] && seen[3]))
        return Fail(error, lineNo, "name, separator, dateformat or headline missing");
    record.SetTxtName(name);
    record.SetSeparate(separator);
    record.SetDataFormat(format);
    record.SetHeadLineIsIgnore(headLine);
    record.SetColumnMapIE(columns);
    return true;
}

bool SaveImportConfig(const CString& path, const CProjectTxtFile& record) {
    // Each process writes its own temporary name, and rename replaces the target in one step.
    const CString temp = path + CString::Formatted(".%d.tmp", static_cast<int>(::getpid()));
    std::FILE* f = std::fopen(temp, "wb");
    if (!f) return false;
    const CString text = FormatImportConfig(record);
    bool ok = std::fwrite(text.GetString(), 1, text.str().size(), f) == text.str().size();
    // Closing happens even after a short write, and a failed close also counts as failure.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp, path) == 0;
    if (!ok) std::remove(temp);
    return ok;
}

// Splits the first line of the text file on the whole separator string into trimmed titles keyed
// from 0; "a ; b;c;" with ";" gives a, b and c at 0, 1 and 2. No file, no line or an empty
// separator gives an empty map, and a line that is only the separator gives two empty titles.
std::map<int, CString> ReadColumnTitles(const CString& textPath, const CString& separator) {
    std::map<int, CString> titles;
    platform::CTextFileReader file;
    CString line;
    if (!file.Open(textPath) || !file.ReadLine(line) || separator.IsEmpty()) return titles;
    const std::string_view sep = separator.str();
    std::string_view text = line.str();
    // A separator that ends the line opens no further column.
    if (text.size() > sep.size() && text.substr(text.size() - sep.size()) == sep)
        text.remove_suffix(sep.size());
    size_t start = 0;
    for (int column = 0;; ++column) {
        const size_t at = text.find(sep, start);
        CString title(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        title.Trim();
        titles[column] = title;
        if (at == std::string_view::npos) break;
        start = at + sep.size();
    }
    return titles;
}

// The titles come from the text file path the record held before parsing, as the configuration
// carries no path, split with the separator just parsed. On a parse failure the record is
// untouched.
bool LoadImportConfig(const CString& path, CProjectTxtFile& record, CString* error) {
    std::string text;
    if (!platform::ReadTextFile(path, text)) {
        if (error) *error = "cannot be read";
        return false;
    }
    if (!ParseImportConfig(text, record, error)) return false;
    record.SetColumnTitle(ReadColumnTitles(record.GetTxtPath(), record.GetSeparate()));
    return true;
}

}  // namespace hostmodel
