/*
 * Converts records to JSON lines and back. On the writing side, JsonOut walks the fields a Visit
 * names into JsonWriter's text, and CRecordJsonWriter emits one header line and one line per
 * record, moving the date on past midnight. On the reading side, rapidjson's SAX reader builds a
 * JsonNode tree that keeps numbers as text; JsonIn then reads it through the same Visit, tracking
 * the path for errors and refusing unknown or repeated members. WriteLogFromJsonLines builds a log
 * from such lines through a temporary file renamed at the end, and DumpLogAsJsonLines prints a
 * log's records.
 */
#include "host/logstore/RecordJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "FieldCodec.h"
#include "host/logstore/LogReader.h"
#include "host/logstore/LogWriter.h"
#include "host/logstore/RecordCodec.h"
#include "logio/host/Decode.h"
#include "host/logstore/BlockTable.h"
#include "host/logstore/RecordHead.h"
#include "platform/Encoding.h"
#include "platform/Time.h"

namespace logstore {

namespace {

// Writes one JSON line. Member names are the fields' own identifiers, which
// need no escaping; values are escaped as JSON requires. (A line is written
// for every record of a log: this is the dump's hot path.)
class JsonWriter {
public:
    // Starts a new line; the string keeps its capacity.
    void Clear() {
        m_text.clear();
        m_first = true;
    }
    std::string_view Text() const { return m_text; }

    void StartObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void StartArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The name is appended unescaped. m_first is set so the value that follows gets no comma.
    void Key(const char* name, size_t len) {
        Separate();
        m_text += '"';
        m_text.append(name, len);
        m_text += "\":";
        m_first = true;
    }
    void Bool(bool value) { RawValue(value ? "true" : "false", value ? 4 : 5); }
    void RawValue(const char* text, size_t len) {
        Separate();
        m_text.append(text, len);
    }
    void String(const char* text, size_t len) {
        static const char kHex[] = "0123456789abcdef";
        Separate();
        m_text += '"';
        size_t plain = 0;
        for (size_t i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            m_text.append(text + plain, i - plain);
            plain = i + 1;
            switch (c) {
                case '"':
                    m_text += "\\\"";
                    break;
                case '\\':
                    m_text += "\\\\";
                    break;
                case '\n':
                    m_text += "\\n";
                    break;
                case '\r':
                    m_text += "\\r";
                    break;
                case '\t':
                    m_text += "\\t";
                    break;
                default:
                    m_text += "\\u00";
                    m_text += kHex[c >> 4];
                    m_text += kHex[c & 15];
            }
        }
        m_text.append(text + plain, len - plain);
        m_text += '"';
    }

private:
    // Puts a comma before every value except the first in a container and one right after a key.
    void Separate() {
        if (!m_first) m_text += ',';
        m_first = false;
    }
    void Open(char bracket) {
        Separate();
        m_text += bracket;
        m_first = true;
    }
    // A closed container is a finished value, so its next sibling gets a comma.
    void Close(char bracket) {
        m_text += bracket;
        m_first = false;
    }
    std::string m_text;
    bool m_first = true;
};

// 24 * 60 * 60 * 1000.
constexpr uint32_t kMsPerDay = 86400000u;
// The record types a JSON line may carry; ReadRecord refuses any other.
constexpr int kKnownRecordTypes[] = {
    RECORD_TEST,    RECORD_DOUBLE_PROTOCOL, RECORD_FILE_MARK,   RECORD_EVENT,
    RECORD_SCANNER, RECORD_SCANNER_SUMMARY, RECORD_GSM_HANDSET, RECORD_BLOCK_A,
    RECORD_BLOCK_B, RECORD_TYPE_16};

// Uppercase digits, two per byte; DecodeHex accepts either case.
void AppendHex(std::string& out, const unsigned char* bytes, size_t len) {
    static const char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + 2 * len);
    for (size_t i = 0; i < len; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An odd length or a non-hex digit fails, and bytes may then hold a partial result. E.g. "0a1F"
// gives the bytes 0x0A and 0x1F.
bool DecodeHex(std::string_view text, std::string& bytes) {
    if (text.size() % 2) return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// ---- writing

// Writes the fields a Visit names as members of the current object.
class JsonOut {
public:
    // The header supplies the date of every time written, so it must outlive this object.
    JsonOut(JsonWriter& w, const LogHeader& header) : m_w(w), m_header(header) {}

    template <class T>
    void operator()(const char* name, T& value) {
        Key(name);
        Value(value);
    }
    // The size limit is used only by the reader.
    template <class L>
    void List(const char* name, L& items, size_t) {
        Key(name);
        m_w.StartArray();
        for (auto& item : items) Value(item);
        m_w.EndArray();
    }
    template <class L, size_t N>
    void Lists(const char* name, L (&lists)[N], size_t) {
        Key(name);
        m_w.StartArray();
        for (auto& items : lists) {
            m_w.StartArray();
            for (auto& item : items) Value(item);
            m_w.EndArray();
        }
        m_w.EndArray();
    }
    void Key(const char* name) { m_w.Key(name, std::strlen(name)); }

    void Value(bool value) { m_w.Bool(value); }
    template <class T>
    requires StoreScalar<T>
    void Value(const T& value) {
        // 64 chars hold any to_chars result for these types. NaN and infinities are written as the
        // bare words NaN and Infinity, which the reader accepts through kParseNanAndInfFlag.
        char text[64];
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) return Raw("NaN");
            if (std::isinf(value)) return Raw(value > 0 ? "Infinity" : "-Infinity");
        }
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        m_w.RawValue(text, static_cast<size_t>(end - text));
    }
    template <class T, size_t N>
    void Value(T (&array)[N]) {
        m_w.StartArray();
        for (auto& item : array) Value(item);
        m_w.EndArray();
    }
    // Text that is not valid UTF-8 becomes {"hex": "..."}, which JsonIn reads back byte for byte.
    void Value(std::string& text) {
        if (platform::IsValidUtf8(text)) {
            m_w.String(text.data(), text.size());
            return;
        }
        m_w.StartObject();
        Key("hex");
        Hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        m_w.EndObject();
    }
    void Value(sys_time& time) {
        m_w.StartObject();
        Key("ms");
        Value(time.ToMilliseconds());
        Key("local");
        // "YYYY-MM-DD HH:MM:SS.mmm"
        char local[24];
        // Writes a number right to left in a fixed width; the modulos above keep it within that
        // width. E.g. month 7 becomes "07" and millisecond 5 becomes "005".
        const auto put = [&local](int at, unsigned value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                local[at + i] = char('0' + value % 10);
        };
        put(0, m_header.year % 10000u, 4);
        put(5, m_header.month % 100u, 2);
        put(8, m_header.day % 100u, 2);
        put(11, time.hour % 100u, 2);
        put(14, time.minute % 100u, 2);
        put(17, time.second % 100u, 2);
        put(20, time.millisecond % 1000u, 3);
        local[4] = local[7] = '-';
        local[10] = ' ';
        local[13] = local[16] = ':';
        local[19] = '.';
        // Exactly the 23 chars are passed, so local needs no terminator.
        m_w.String(local, 23);
        m_w.EndObject();
    }
    template <class T>
    requires StoreComposite<T>
    void Value(T& item) {
        m_w.StartObject();
        item.Visit(*this);
        m_w.EndObject();
    }
    void Hex(const unsigned char* bytes, size_t len) {
        // The member buffer is reused, so hex dumps do not allocate per call.
        m_hex.clear();
        AppendHex(m_hex, bytes, len);
        m_w.String(m_hex.data(), m_hex.size());
    }

private:
    void Raw(const char* text) { m_w.RawValue(text, std::strlen(text)); }

    JsonWriter& m_w;
    const LogHeader& m_header;
    std::string m_hex;
};

// ---- reading: a small tree that keeps each number's text, so that every
// field is read by the exact conversion of its own type.

struct JsonNode {
    // For an object, keys and items run side by side, the value of keys[i] being items[i].
    enum Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    bool boolean = false;
    std::string text;               // a number's text or a string
    std::vector<JsonNode> items;    // array entries or object member values
    std::vector<std::string> keys;  // object member names, beside items
};

const char* KindName(JsonNode::Kind kind) {
    switch (kind) {
        case JsonNode::Null:
            return "null";
        case JsonNode::Bool:
            return "a boolean";
        case JsonNode::Number:
            return "a number";
        case JsonNode::String:
            return "a string";
        case JsonNode::Array:
            return "an array";
        case JsonNode::Object:
            return "an object";
    }
    return "?";
}

// A SAX handler: containers being read sit on m_stack, and each finished value is appended to the
// top one or becomes root.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    JsonNode root;

    bool Null() { return Add(JsonNode{}); }
    bool Bool(bool b) {
        JsonNode n;
        n.kind = JsonNode::Bool;
        n.boolean = b;
        return Add(std::move(n));
    }
    // Under kParseNumbersAsStringsFlag every number arrives here as text, kept verbatim so each
    // field later converts it by its own type's rules, e.g. 18446744073709551615 into a uint64
    // exactly.
    bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
        JsonNode n;
        n.kind = JsonNode::Number;
        n.text.assign(s, len);
        return Add(std::move(n));
    }
    // NaN and Infinity arrive as doubles.
    bool Double(double d) {
        JsonNode n;
        n.kind = JsonNode::Number;
        // These spellings are ones from_chars accepts for floating types; integer fields refuse
        // them.
        n.text = std::isnan(d) ? "nan" : d > 0 ? "inf" : "-inf";
        return Add(std::move(n));
    }
    bool String(const char* s, rapidjson::SizeType len, bool) {
        JsonNode n;
        n.kind = JsonNode::String;
        n.text.assign(s, len);
        return Add(std::move(n));
    }
    bool StartObject() { return Open(JsonNode::Object); }
    // The name goes into the open object's keys; its value, added next, lands in items at the same
    // index.
    bool Key(const char* s, rapidjson::SizeType len, bool) {
        m_stack.back().keys.emplace_back(s, len);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(JsonNode::Array); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    bool Open(JsonNode::Kind kind) {
        // Records nest a few levels; anything deeper is not a record.
        if (m_stack.size() >= 16) return false;
        m_stack.emplace_back().kind = kind;
        return true;
    }
    bool Close() {
        JsonNode n = std::move(m_stack.back());
        m_stack.pop_back();
        return Add(std::move(n));
    }
    // With no container open, the value is the whole document.
    bool Add(JsonNode&& n) {
        if (m_stack.empty())
            root = std::move(n);
        else
            m_stack.back().items.push_back(std::move(n));
        return true;
    }
    std::vector<JsonNode> m_stack;
};

// Where reading is ("m_pSCellPara.nMCC") and the first thing found wrong.
struct ReadContext {
    std::string path;
    std::string error;
    bool Failed() const { return !error.empty(); }
    void Fail(const std::string& what) {
        // An empty path reports against "line".
        if (!Failed()) error = (path.empty() ? std::string("line") : path) + ": " + what;
    }
};

// Extends the path by ".name" or "[i]" and cuts it back on destruction; e.g. "x" with name "y"
// gives "x.y", and index 2 then gives "x.y[2]".
class PathScope {
public:
    PathScope(ReadContext& ctx, const char* name) : m_ctx(ctx), m_size(ctx.path.size()) {
        if (!ctx.path.empty()) ctx.path += '.';
        ctx.path += name;
    }
    PathScope(ReadContext& ctx, size_t index) : m_ctx(ctx), m_size(ctx.path.size()) {
        ctx.path += '[' + std::to_string(index) + ']';
    }
    ~PathScope() { m_ctx.path.resize(m_size); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    ReadContext& m_ctx;
    size_t m_size;
};

template <class T>
std::string RangeText() {
    if constexpr (std::is_same_v<T, bool>)
        return "true or false";
    else if constexpr (std::is_floating_point_v<T>)
        return std::is_same_v<T, float> ? "a 32-bit float" : "a 64-bit float";
    else
        return std::to_string(+std::numeric_limits<T>::min()) + " .. " +
               std::to_string(+std::numeric_limits<T>::max());
}

// Reads the members of one object into the fields a Visit names; members it
// does not name are refused by Finish.
class JsonIn {
public:
    JsonIn(const JsonNode& object, ReadContext& ctx)
        : m_object(object), m_ctx(ctx), m_used(object.keys.size(), false) {}

    // The member's value, marked as read; null when the object lacks it.
    const JsonNode* Take(const char* name) {
        for (size_t i = 0; i < m_object.keys.size(); ++i) {
            if (m_object.keys[i] != name) continue;
            m_used[i] = true;
            return &m_object.items[i];
        }
        return nullptr;
    }
    bool Finish() {
        // Checks each key against the keys before it, then whether any Take used it, reporting the
        // first problem. E.g. keys a, b, a: the third is "member given twice".
        for (size_t i = 0; i < m_object.keys.size() && !m_ctx.Failed(); ++i) {
            const std::string& key = m_object.keys[i];
            const bool twice = std::find(m_object.keys.begin(), m_object.keys.begin() + i, key) !=
                               m_object.keys.begin() + i;
            if (twice || !m_used[i]) {
                PathScope scope(m_ctx, key.c_str());
                m_ctx.Fail(twice ? "member given twice" : "unknown member");
            }
        }
        return !m_ctx.Failed();
    }

    template <class T>
    void operator()(const char* name, T& value) {
        // A missing member leaves the field as it was.
        if (m_ctx.Failed()) return;
        if (const JsonNode* n = Take(name)) {
            PathScope scope(m_ctx, name);
            Value(*n, value);
        }
    }
    template <class L>
    void List(const char* name, L& items, size_t max) {
        if (m_ctx.Failed()) return;
        const JsonNode* n = Take(name);
        if (!n) return;
        PathScope scope(m_ctx, name);
        ListValue(*n, items, max);
    }
    template <class L>
    void ListValue(const JsonNode& n, L& items, size_t max) {
        if (!Expect(n, JsonNode::Array)) return;
        // More entries than the block keeps are refused before the list is resized.
        if (n.items.size() > max)
            return m_ctx.Fail("a list of " + std::to_string(n.items.size()) +
                              " entries; the block keeps at most " + std::to_string(max));
        items.resize(n.items.size());
        for (size_t i = 0; i < n.items.size() && !m_ctx.Failed(); ++i) {
            PathScope entry(m_ctx, i);
            Value(n.items[i], items[i]);
        }
    }
    template <class L, size_t N>
    void Lists(const char* name, L (&lists)[N], size_t max) {
        if (m_ctx.Failed()) return;
        const JsonNode* n = Take(name);
        if (!n) return;
        PathScope scope(m_ctx, name);
        if (!Expect(*n, JsonNode::Array)) return;
        // The outer array must have exactly N lists, each checked against max.
        if (n->items.size() != N)
            return m_ctx.Fail("an array of " + std::to_string(N) + " lists was expected, not " +
                              std::to_string(n->items.size()));
        for (size_t i = 0; i < N && !m_ctx.Failed(); ++i) {
            PathScope entry(m_ctx, i);
            ListValue(n->items[i], lists[i], max);
        }
    }

    void Value(const JsonNode& n, bool& value) {
        if (Expect(n, JsonNode::Bool)) value = n.boolean;
    }
    template <class T>
    requires StoreScalar<T>
    void Value(const JsonNode& n, T& value) {
        if (!Expect(n, JsonNode::Number)) return;
        const char* first = n.text.data();
        const char* last = first + n.text.size();
        // from_chars of the field's own type. E.g. "300" into a uint8_t is out of range (0 ..
        // 255), and "3.0" into an int stops at the '.', so ptr is not last.
        T parsed{};
        const std::from_chars_result got = std::from_chars(first, last, parsed);
        if (got.ec == std::errc::result_out_of_range)
            return m_ctx.Fail(n.text + " is out of range (" + RangeText<T>() + ")");
        if (got.ec != std::errc() || got.ptr != last) {
            // An integer field takes whole numbers only ("3", not "3.0" or "3e0").
            return m_ctx.Fail(n.text + " is not " +
                              (std::is_floating_point_v<T> ? "a number" : "an integer") + " (" +
                              RangeText<T>() + ")");
        }
        value = parsed;
    }
    template <class T, size_t N>
    void Value(const JsonNode& n, T (&array)[N]) {
        if (!Expect(n, JsonNode::Array)) return;
        // Arrays must match their length exactly.
        if (n.items.size() != N)
            return m_ctx.Fail("an array of " + std::to_string(N) + " values was expected, not " +
                              std::to_string(n.items.size()));
        for (size_t i = 0; i < N && !m_ctx.Failed(); ++i) {
            PathScope entry(m_ctx, i);
            Value(n.items[i], array[i]);
        }
    }
    void Value(const JsonNode& n, std::string& text) {
        if (n.kind == JsonNode::String) {
            // Texts are limited to 65535 bytes.
            if (n.text.size() > 0xFFFF) return m_ctx.Fail("a text longer than 65535 bytes");
            text = n.text;
            return;
        }
        // The other accepted form is an object with only a "hex" string, as JsonOut writes invalid
        // UTF-8.
        if (n.kind == JsonNode::Object && n.keys.size() == 1 && n.keys[0] == "hex" &&
            n.items[0].kind == JsonNode::String) {
            if (!DecodeHex(n.items[0].text, text))
                m_ctx.Fail("hex: not a string of hexadecimal byte pairs");
            else if (text.size() > 0xFFFF)
                m_ctx.Fail("a text longer than 65535 bytes");
            return;
        }
        m_ctx.Fail(std::string("a string or {\"hex\": ...} was expected, not ") + KindName(n.kind));
    }
    void Value(const JsonNode& n, sys_time& time) {
        if (!Expect(n, JsonNode::Object)) return;
        JsonIn in(n, m_ctx);
        uint32_t ms = 0;
        // When "ms" is present it decides; "local" is then only marked read and not checked.
        if (const JsonNode* msNode = in.Take("ms")) {
            PathScope scope(m_ctx, "ms");
            Value(*msNode, ms);
            if (!m_ctx.Failed() && ms >= kMsPerDay)
                m_ctx.Fail(std::to_string(ms) + " is out of range (0 .. 86399999)");
            in.Take("local");  // the readable form of the same time
        } else if (const JsonNode* local = in.Take("local")) {
            PathScope scope(m_ctx, "local");
            if (!ParseLocal(*local, ms)) return;
        } else {
            return m_ctx.Fail("\"ms\" or \"local\" was expected");
        }
        // Finish refuses any member besides ms and local before the time is set.
        if (in.Finish()) time = sys_time::FromMilliseconds(ms);
    }
    template <class T>
    requires StoreComposite<T>
    void Value(const JsonNode& n, T& item) {
        if (!Expect(n, JsonNode::Object)) return;
        JsonIn in(n, m_ctx);
        item.Visit(in);
        // Finish runs after Visit so that members the type does not name are refused.
        in.Finish();
    }

    bool Expect(const JsonNode& n, JsonNode::Kind kind) {
        if (n.kind == kind) return true;
        m_ctx.Fail(std::string(KindName(kind)) + " was expected, not " + KindName(n.kind));
        return false;
    }

private:
    // "YYYY-MM-DD HH:MM:SS.mmm" or "HH:MM:SS.mmm": the time of day counts.
    bool ParseLocal(const JsonNode& n, uint32_t& ms) {
        if (!Expect(n, JsonNode::String)) return false;
        std::string_view t = n.text;
        // Each field must fill its digit span exactly; the milliseconds take any three digits.
        if (t.size() == 23 && t[10] == ' ') t.remove_prefix(11);
        unsigned h = 0, m = 0, s = 0, milli = 0;
        const bool ok = t.size() == 12 && t[2] == ':' && t[5] == ':' && t[8] == '.' &&
                        std::from_chars(t.data(), t.data() + 2, h).ptr == t.data() + 2 &&
                        std::from_chars(t.data() + 3, t.data() + 5, m).ptr == t.data() + 5 &&
                        std::from_chars(t.data() + 6, t.data() + 8, s).ptr == t.data() + 8 &&
                        std::from_chars(t.data() + 9, t.data() + 12, milli).ptr == t.data() + 12 &&
                        h < 24 && m < 60 && s < 60;
        if (!ok) {
            m_ctx.Fail("\"" + n.text + "\" is not a time \"HH:MM:SS.mmm\"");
            return false;
        }
        ms = ((h * 60 + m) * 60 + s) * 1000 + milli;
        return true;
    }

    const JsonNode& m_object;
    ReadContext& m_ctx;
    std::vector<bool> m_used;
};

// A block member: absent or null leaves the record without the block.
template <class B>
void ReadBlock(JsonIn& in, ReadContext& ctx, const char* name, CTestdataBase& r, B*& slot) {
    if (ctx.Failed()) return;
    const JsonNode* n = in.Take(name);
    // The block is attached to the record through Attach only when the member holds a value.
    if (!n || n->kind == JsonNode::Null) return;
    PathScope scope(ctx, name);
    in.Value(*n, *r.Attach(slot));
}

// The same test Encode uses to write a message block.
bool HasMessagePart(const CTestdataBase& r) {
    return !r.m_MsgInfo.strMsgName.empty() || r.m_MsgInfo.nMsgType != 0;
}

bool ReadRecord(const JsonNode& root, CTestdataBase& r, ReadContext& ctx) {
    JsonIn in(root, ctx);
    // The index the dump writes first is checked to be a number and then ignored.
    if (const JsonNode* index = in.Take("record")) {
        PathScope scope(ctx, "record");
        in.Expect(*index, JsonNode::Number);  // its position in the dump; not stored
    }
    VisitRecordHead(r, in);
    // Mirrors Read, which keeps only the low bit of m_bSegment.
    if (!ctx.Failed() && r.m_bSegment > 1) {
        PathScope scope(ctx, "m_bSegment");
        ctx.Fail(std::to_string(r.m_bSegment) + " is out of range (0 .. 1)");
    }
    if (!ctx.Failed() &&
        !std::count(std::begin(kKnownRecordTypes), std::end(kKnownRecordTypes), r.m_nRecordType)) {
        PathScope scope(ctx, "m_nRecordType");
        ctx.Fail(std::to_string(r.m_nRecordType) + " is not a known record type");
    }
    // Members are read in the order Record writes them, and Finish then refuses whatever is left
    // over.
    in("m_strRecordText", r.m_strRecordText);
#define JSON_READ_BLOCK(tag, type, member) ReadBlock(in, ctx, #member, r, r.member);
    LOGSTORE_DEVICE_BLOCKS(JSON_READ_BLOCK)
    in("m_MsgInfo", r.m_MsgInfo);
    if (!ctx.Failed()) {
        // The buffer is a plain hex string; the {"hex": ...} form is not accepted here.
        if (const JsonNode* buffer = in.Take("m_Buffer")) {
            PathScope scope(ctx, "m_Buffer");
            std::string bytes;
            if (in.Expect(*buffer, JsonNode::String)) {
                if (!DecodeHex(buffer->text, bytes))
                    ctx.Fail("not a string of hexadecimal byte pairs");
                else
                    r.m_Buffer.SetBuffer(bytes.data(), bytes.size());
            }
        }
    }
    LOGSTORE_CONTENT_BLOCKS(JSON_READ_BLOCK)
#undef JSON_READ_BLOCK
    in.Finish();
    return !ctx.Failed();
}

}  // namespace

// ---- the writer

struct CRecordJsonWriter::Impl {
    JsonWriter writer;
    LogHeader header;
    // The records' date: the header's, moved on past midnight.
    LogHeader dated;
    platform::CDayCount days;
    void Start() { writer.Clear(); }
    std::string_view Text() const { return writer.Text(); }
    // When the day count grows past its earlier value, the records' date moves on by one day.
    void Advance(uint32_t msOfDay) {
        const int before = days.Days();
        if (days.Advance(msOfDay) == before) return;
        int y = dated.year, m = dated.month, d = dated.day;
        // A header without a real date keeps it.
        if (platform::LocalMidnight(y, m, d) < 0) return;
        platform::NextDay(y, m, d);
        dated.year = static_cast<uint16_t>(y);
        dated.month = static_cast<uint8_t>(m);
        dated.day = static_cast<uint8_t>(d);
    }
};

CRecordJsonWriter::CRecordJsonWriter() : m_impl(std::make_unique<Impl>()) {}
CRecordJsonWriter::~CRecordJsonWriter() = default;

// Resets the date tracking, so it must come before the records. The view points into the writer's
// text and is overwritten by the next Header or Record call.
std::string_view CRecordJsonWriter::Header(const LogHeader& header) {
    Impl& m = *m_impl;
    m.header = header;
    m.dated = header;
    m.days.Reset();
    m.Start();
    JsonOut out(m.writer, m.header);
    m.writer.StartObject();
    out("header", m.header);
    m.writer.EndObject();
    return m.Text();
}

// Keeps the date right across records that are not printed.
void CRecordJsonWriter::Pass(uint32_t msOfDay) { m_impl->Advance(msOfDay); }

std::string_view CRecordJsonWriter::Record(const CTestdataBase& record, uint64_t index) {
    Impl& m = *m_impl;
    // The const_cast lets the visitors, which take non-const references, walk the record; JsonOut
    // only reads it.
    auto& r = const_cast<CTestdataBase&>(record);
    m.Advance(r.m_RecordTime.ToMilliseconds());
    m.Start();
    JsonOut out(m.writer, m.dated);
    m.writer.StartObject();
    out.Key("record");
    out.Value(index);
    // Head fields follow the record index as members of the same object; then the text and the
    // blocks present, in the order ReadRecord reads them.
    VisitRecordHead(r, out);
    out("m_strRecordText", r.m_strRecordText);
#define JSON_WRITE_BLOCK(tag, type, member) \
    if (r.member) out(#member, *r.member);
    LOGSTORE_DEVICE_BLOCKS(JSON_WRITE_BLOCK)
    if (HasMessagePart(r)) out("m_MsgInfo", r.m_MsgInfo);
    if (r.m_Buffer.GetBufferLen() > 0) {
        out.Key("m_Buffer");
        out.Hex(r.m_Buffer.GetBuffer(), r.m_Buffer.GetBufferLen());
    }
    LOGSTORE_CONTENT_BLOCKS(JSON_WRITE_BLOCK)
#undef JSON_WRITE_BLOCK
    m.writer.EndObject();
    return m.Text();
}

// ---- the reader

bool ParseJsonLine(std::string_view line, LogHeader& header, CTestdataBase& record,
                   JsonLineKind& kind, std::string& error) {
    kind = JsonLineKind::Empty;
    error.clear();
    // A line of only spaces, tabs or CR is Empty and succeeds.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;

    TreeBuilder tree;
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(line.data(), line.size());
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseNanAndInfFlag |
                                rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, tree);
    if (!parsed) {
        // Offset is zero-based, so the column is one more.
        error = "not JSON at column " + std::to_string(parsed.Offset() + 1) + ": ";
        switch (parsed.Code()) {
            case rapidjson::kParseErrorTermination:
                error += "nested too deep";
                break;
            case rapidjson::kParseErrorDocumentRootNotSingular:
                error += "more than one value on the line";
                break;
            default:
                error += rapidjson::GetParseError_En(parsed.Code());
        }
        return false;
    }
    ReadContext ctx;
    if (tree.root.kind != JsonNode::Object) {
        error = std::string("line: an object was expected, not ") + KindName(tree.root.kind);
        return false;
    }
    // A line is a header only when its sole member is "header"; any other object is read as a
    // record.
    if (tree.root.keys.size() == 1 && tree.root.keys[0] == "header") {
        JsonIn in(tree.root, ctx);
        LogHeader read;
        in("header", read);
        in.Finish();
        if (ctx.Failed()) {
            error = ctx.error;
            return false;
        }
        // header changes only when the whole line was read without error.
        header = read;
        kind = JsonLineKind::Header;
        return true;
    }
    record.Clear();
    if (!ReadRecord(tree.root, record, ctx)) {
        error = ctx.error;
        record.Clear();
        return false;
    }
    kind = JsonLineKind::Record;
    return true;
}

// The log is created at the first record, or at the end if none, so a header line before it and
// the adjust hook can still shape the header. Any failure removes the temporary file; only a
// complete, closed log is renamed over path.
bool WriteLogFromJsonLines(std::FILE* in, const CString& path,
                           const std::function<void(LogHeader&)>& adjust, std::string& error,
                           uint64_t* count) {
    LogHeader header;
    CLogWriter writer;
    const CString temp = TemporaryPathFor(path);
    bool started = false;
    auto refuse = [&](std::string message) {
        if (started) {
            writer.Close();
            std::remove(temp);
        }
        error = std::move(message);
        return false;
    };
    auto start = [&] {
        if (adjust) adjust(header);
        started = writer.Create(temp, header);
        return started;
    };

    std::string line, lineError;
    CTestdataBase record;
    uint64_t lineNo = 0;
    char chunk[1 << 16];
    for (bool eof = false; !eof;) {
        // One whole line, however long.
        line.clear();
        // fgets reads at most 64 KiB at a time, so a long line is joined from several chunks until
        // its newline or end of input.
        for (;;) {
            if (!std::fgets(chunk, sizeof chunk, in)) {
                eof = true;
                break;
            }
            line += chunk;
            if (line.back() == '\n') break;
        }
        if (std::ferror(in)) return refuse(std::string("reading failed: ") + std::strerror(errno));
        // A last line without a newline is still processed.
        if (eof && line.empty()) break;
        // Line numbers in errors start at 1 and count blank lines too.
        ++lineNo;
        if (line.back() == '\n') line.pop_back();
        const std::string at = std::to_string(lineNo) + ": ";
        JsonLineKind kind;
        if (!ParseJsonLine(line, header, record, kind, lineError)) return refuse(at + lineError);
        // A header line after records is refused; several before them each replace the header.
        if (kind == JsonLineKind::Header && started)
            return refuse(at + "the header line must come before the records");
        if (kind != JsonLineKind::Record) continue;
        if (!started && !start())
            return refuse(std::string("cannot be written: ") + std::strerror(errno));
        if (!writer.Write(record))
            return refuse(at +
                          "the record does not fit the store (a list or text too long, or more "
                          "than 1 MiB) or the log cannot be written");
    }
    // Input with no records still yields a log holding just the header.
    if (!started && !start())
        return refuse(std::string("cannot be written: ") + std::strerror(errno));
    if (count) *count = writer.Count();
    started = false;
    if (!writer.Close()) {
        std::remove(temp);
        error = std::string("writing failed: ") + std::strerror(errno);
        return false;
    }
    // The target is replaced only by a file that closed without error.
    if (std::rename(temp, path) != 0) {
        error = std::string("cannot be written: ") + std::strerror(errno);
        std::remove(temp);
        return false;
    }
    return true;
}

bool DumpLogAsJsonLines(const CString& path, const JsonDumpOptions& o, std::FILE* out,
                        const std::function<void(const std::string&)>& onDamage,
                        std::string& error) {
    CLogReader reader;
    CString reason;
    if (!reader.Open(path, &reason)) {
        error = reason.GetString();
        return false;
    }
    CRecordJsonWriter json;
    auto writeLine = [out](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    };
    writeLine(json.Header(reader.Header()));
    // The decoder takes the versions of the format family; a log outside them
    // is decoded as a merged one.
    const uint32_t v = reader.Header().version;
    // A version outside 100 .. 999 is decoded as 600, e.g. 0 becomes 600 and 512 stays 512.
    const int version = v < 100 || v > 999 ? 600 : static_cast<int>(v);
    CDecoder decoder;
    CTestdataBase record;
    // before marks where the last frame read ended, the start of any damaged stretch reported
    // next.
    uint64_t index = 0, printed = 0, skipped = 0, before = reader.Position();
    // Reports only when the reader's skip count grew, naming the bytes between the previous
    // frame's end and until.
    auto reportDamage = [&](uint64_t until) {
        if (reader.Skipped() == skipped) return;
        if (onDamage)
            onDamage(std::to_string(reader.Skipped() - skipped) +
                     " damaged record(s) skipped between byte " + std::to_string(before) +
                     " and byte " + std::to_string(until));
        skipped = reader.Skipped();
    };
    const unsigned char* payload = nullptr;
    uint32_t len = 0;
    while (printed < o.count && reader.NextPayload(payload, len)) {
        // The reader sits after the payload, so the frame began kFrameHead + len bytes earlier.
        const uint64_t frameAt = reader.Position() - kFrameHead - len;
        reportDamage(frameAt);
        before = reader.Position();
        const uint64_t at = index++;
        CRecordCodec::Peek peek;
        const bool peeked = CRecordCodec::PeekHeader(payload, len, peek);
        // Records not printed still move the date on past midnight.
        if (at < o.from || (!o.types.empty() && peeked &&
                            std::find(o.types.begin(), o.types.end(), peek.recordType) ==
                                o.types.end())) {
            if (peeked) json.Pass(peek.msOfDay);
            continue;
        }
        // Read and then Decode run in place on the same record, which is reused for every frame.
        if (!CRecordCodec::Read(payload, len, record) ||
            !decoder.Decode(version, &record, &record)) {
            if (peeked) json.Pass(peek.msOfDay);
            if (onDamage)
                onDamage("record " + std::to_string(at) + " at byte " + std::to_string(frameAt) +
                         " is damaged; skipped");
            continue;
        }
        writeLine(json.Record(record, at));
        ++printed;
    }
    // A damaged tail is reported only when the reader ran out, not when the count was reached.
    if (printed < o.count) reportDamage(reader.FileSize());
    // Failed writes of earlier lines show up here through the stream's error flag.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        error = std::string("writing the records failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace logstore
