/*
 * Keeps rows of values keyed by IE number in memory, in two layouts. A wide row holds one block of
 * number words followed by full uniFieldValue slots. A compact row shares its list of number
 * words, text flags included, through a process-wide ShapeTable of reference-counted Shape lists,
 * and keeps only 32-bit values plus the text pointers it owns. Compact and the whole-row path of
 * AppendIEs make a row compact, and Expand makes it wide again whenever a change no longer fits;
 * m_capacity counts value slots in a wide row but owned texts in a compact one. The file also
 * formats field values as text and keeps a per-IE type table and per-row filter flags.
 */
#include "logio/host/MemDataRow.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logio/host/HostDefs.h"

// The process-wide table of one type byte per IE number that SetType fills.
CMemDataType g_memDataType;

// The copy comes from new[] and is always NUL-terminated, even for len 0; a row that stores it
// frees it with delete[].
uniFieldValue MakeTextFieldValue(const char* text, size_t len) {
    uniFieldValue u{};
    u.pText = new char[len + 1];
    if (len) std::memcpy(u.pText, text, len);
    u.pText[len] = '\0';
    return u;
}

uniFieldValue MakeTextFieldValue(const CString& text) {
    return MakeTextFieldValue(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Clearing raw first leaves no stale bytes beyond the member each type sets; a text starts null
// and the numeric types start at kNoValue.
void InitMemTableFieldByType(MemTableFieldTypeEnum type, uniFieldValue& value) {
    value.raw = 0;
    switch (type) {
        case MEMTABLE_FIELD_BOOL:
            value.bValue = false;
            break;
        case MEMTABLE_FIELD_TEXT:
            value.pText = nullptr;
            break;
        case MEMTABLE_FIELD_SHORT:
            value.sValue = static_cast<int16_t>(kNoValue);
            break;
        case MEMTABLE_FIELD_INT:
            value.iValue = kNoValue;
            break;
        case MEMTABLE_FIELD_FLOAT:
            value.fValue = static_cast<float>(kNoValue);
            break;
        default:
            break;
    }
}

namespace {

// The shortest "%.*g" text, precision 6 to 9, that reads back as the same
// float, written to buf (at least 32 bytes); returns its end. Shortest
// digits of up to six are what "%.6g" prints, since a float's rounding
// interval is narrower than half a step of six decimal digits; longer ones
// start the search at their own length, as no fewer digits can read back.
char* FloatText(float f, char* buf, char* last) {
    // NaN and infinities skip the digit search and are printed by snprintf.
    if (!std::isfinite(f)) {
        std::snprintf(buf, static_cast<size_t>(last - buf), "%.9g", static_cast<double>(f));
        return buf + std::strlen(buf);
    }
    char sci[32];
    // Scientific to_chars without a precision gives the shortest digits that read back as f, such
    // as 1.23e-03 for 0.00123f.
    char* sciEnd = std::to_chars(sci, sci + sizeof sci, f, std::chars_format::scientific).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[16];
    int count = 0;
    // The mantissa digits without the point; for the example above, 123 with count 3.
    for (; p != sciEnd && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    // The exponent: 'e', a sign, two or more digits.
    const bool negativeExponent = p[1] == '-';
    int exponent = 0;
    for (const char* e = p + 2; e < sciEnd; ++e) exponent = exponent * 10 + (*e - '0');
    if (negativeExponent) exponent = -exponent;
    // Subnormals have wider intervals: search them from six digits.
    const bool subnormal = f != 0 && !std::isnormal(f);
    if (count > 6 || subnormal) {
        // Tries precisions upward and returns the first text that reads back as f, or the 9-digit
        // text if none before it does.
        for (int precision = subnormal ? 6 : count; precision <= 9; ++precision) {
            char* end = std::to_chars(buf, last, f, std::chars_format::general, precision).ptr;
            float back = 0;
            std::from_chars(buf, end, back);
            if (back == f || precision == 9) return end;
        }
    }
    // The same switch as %g at precision 6: scientific below 1e-4 and from 1e6 up, so 1e6f prints
    // as 1e+06.
    if (exponent < -4 || exponent >= 6) {
        const size_t size = static_cast<size_t>(sciEnd - sci);
        std::memcpy(buf, sci, size);
        return buf + size;
    }
    char* out = buf;
    if (negative) *out++ = '-';
    // For 0.00123f, exponent -3 gives "0.", two zeros, then 123.
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i) *out++ = '0';
        for (int i = 0; i < count; ++i) *out++ = digits[i];
        return out;
    }
    // The integer part pads with zeros when the digits run out, so 1200 (digits 12, exponent 3)
    // prints as 1200; remaining digits follow a point, as in 1234.5.
    for (int i = 0; i <= exponent; ++i) *out++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *out++ = '.';
        for (int i = exponent + 1; i < count; ++i) *out++ = digits[i];
    }
    return out;
}

}  // namespace

// Booleans print as 1 or 0, a null text as kNoValueText, and any type not listed as an int.
void FieldValueToText(MemTableFieldTypeEnum type, const uniFieldValue& value, CString& text) {
    char buf[48];
    char* end = buf;
    switch (type) {
        case MEMTABLE_FIELD_BOOL:
            *end++ = value.bValue ? '1' : '0';
            break;
        case MEMTABLE_FIELD_TEXT:
            text.str().assign(value.pText ? value.pText : kNoValueText);
            return;
        case MEMTABLE_FIELD_SHORT:
            end = std::to_chars(buf, buf + sizeof buf, value.sValue).ptr;
            break;
        case MEMTABLE_FIELD_FLOAT:
            end = FloatText(value.fValue, buf, buf + sizeof buf);
            break;
        case MEMTABLE_FIELD_INT:
        default:
            end = std::to_chars(buf, buf + sizeof buf, value.iValue).ptr;
            break;
    }
    text.str().assign(buf, end);
}

CString FieldValueToText(MemTableFieldTypeEnum type, const uniFieldValue& value) {
    CString text;
    FieldValueToText(type, value, text);
    return text;
}

// Negative numbers are ignored. The table doubles from 1024 bytes and new bytes are zero, so a
// number never set reads as type 0; ie 3000 on an empty table grows it to 4096. A failed calloc
// throws bad_alloc with the old table intact.
void CMemDataType::SetType(int ie, MemTableFieldTypeEnum type) {
    if (ie < 0) return;
    const size_t need = static_cast<size_t>(ie) + 1;
    if (need > m_size) {
        size_t size = m_size ? m_size : 1024;
        while (size < need) size *= 2;
        auto* grown = static_cast<uint8_t*>(std::calloc(size, 1));
        if (!grown) throw std::bad_alloc();
        if (m_types) std::memcpy(grown, m_types, m_size);
        std::free(m_types);
        m_types = grown;
        m_size = size;
    }
    m_types[ie] = static_cast<uint8_t>(type);
}

// Zeroes every type but keeps the allocation.
void CMemDataType::Clear() {
    if (m_types) std::memset(m_types, 0, m_size);
}

CMemDataRowBase::CMemDataRowBase(const CMemDataRowBase& other) { *this = other; }

// A heap flag array is deep-copied only when the other row has one, which InitFilterByIENumber
// creates only for more than 64 flags; its size follows the copied count.
CMemDataRowBase& CMemDataRowBase::operator=(const CMemDataRowBase& other) {
    if (this == &other) return *this;
    m_recordTime = other.m_recordTime;
    m_sync = other.m_sync;
    m_filterCount = other.m_filterCount;
    m_filterWord = other.m_filterWord;
    m_filter.reset();
    if (other.m_filter) {
        const size_t words = (static_cast<size_t>(m_filterCount) + 63) / 64;
        m_filter.reset(new uint64_t[words]);
        std::memcpy(m_filter.get(), other.m_filter.get(), words * sizeof(uint64_t));
    }
    return *this;
}

// One flag per IE: count 100 needs two words and gets a heap array, count 64 fits one word with no
// allocation, and a negative count is taken as zero. Every flag starts as state.
void CMemDataRowBase::InitFilterByIENumber(int count, bool state) {
    m_filterCount = count > 0 ? count : 0;
    const size_t words = (static_cast<size_t>(m_filterCount) + 63) / 64;
    // Up to 64 flags live in the row itself: no allocation for most rows.
    m_filter.reset(words > 1 ? new uint64_t[words] : nullptr);
    uint64_t* flags = Flags();
    for (size_t i = 0; i < words; ++i) flags[i] = state ? ~uint64_t(0) : 0;
}

// Indexes outside [0, count) read as false here and are ignored by SetFilter.
bool CMemDataRowBase::GetFilter(int index) const {
    if (index < 0 || index >= m_filterCount) return false;
    return (Flags()[index / 64] >> (index % 64)) & 1;
}

void CMemDataRowBase::SetFilter(int index, bool state) {
    if (index < 0 || index >= m_filterCount) return;
    const uint64_t bit = uint64_t(1) << (index % 64);
    if (state)
        Flags()[index / 64] |= bit;
    else
        Flags()[index / 64] &= ~bit;
}

namespace {

// Xor-shift and multiply rounds that spread each input bit over the whole 64-bit result.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// A hash of a list of IE number words: four independent lanes of eight
// bytes, so that a list of hundreds of numbers hashes in a few hundred cycles.
uint64_t HashWords(const uint32_t* words, uint32_t count) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    // Seeding lane 0 with the count gives lists of different lengths different starting states.
    uint64_t lane[4] = {count, k, k << 1, k << 2};
    const auto* bytes = reinterpret_cast<const unsigned char*>(words);
    const size_t size = count * sizeof(uint32_t);
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int l = 0; l < 4; ++l) {
            uint64_t x;
            std::memcpy(&x, bytes + i + 8 * l, sizeof x);
            lane[l] = std::rotl((lane[l] ^ x) * k, 29);
        }
    }
    // The remaining words, at most seven, go into lane 0 one at a time: ten words hash as one
    // 32-byte block plus two tail words.
    for (; i + 4 <= size; i += 4) {
        uint32_t x;
        std::memcpy(&x, bytes + i, sizeof x);
        lane[0] = std::rotl((lane[0] ^ x) * k, 29);
    }
    return Mix(lane[0] ^ Mix(lane[1]) ^ std::rotl(Mix(lane[2]), 21) ^ std::rotl(Mix(lane[3]), 42));
}

// The IE number lists compact rows share, each once: open addressing with
// linear probing over a power-of-two table of (hash, list) slots, so that a
// look-up touches the slot array and, on a hash match, the list itself.
template <typename Shape>
class ShapeTable {
public:
    // Probing stops at the first empty slot, and Insert keeps the table at most half full, so
    // every search ends. A match needs the same hash, count and words.
    Shape* Find(const uint32_t* words, uint32_t count, uint64_t hash) const {
        if (!m_slots) return nullptr;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (!s.shape) return nullptr;
            if (s.hash == hash && s.shape->count == count &&
                std::memcmp(s.shape->Words(), words, count * sizeof(uint32_t)) == 0)
                return s.shape;
        }
    }
    // False when the table cannot grow.
    bool Insert(Shape* shape) {
        // Grows before an insert would make the table more than half full, doubling from 1024
        // slots; a failed rehash leaves the table as it was.
        if (((m_used + 1) * 2 > m_mask + 1 || !m_slots) &&
            !Rehash(m_slots ? (m_mask + 1) * 2 : 1024))
            return false;
        Place(shape);
        ++m_used;
        return true;
    }
    void Erase(Shape* shape) {
        // The shape must be in the table: this search does not stop at empty slots.
        size_t i = shape->hash & m_mask;
        while (m_slots[i].shape != shape) i = (i + 1) & m_mask;
        // Backward shift: later slots of the same run move up, no tombstones.
        for (size_t j = (i + 1) & m_mask; m_slots[j].shape; j = (j + 1) & m_mask) {
            const size_t home = m_slots[j].hash & m_mask;
            // j's entry may fill the hole at i unless its home lies in (i, j].
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = Slot{};
        --m_used;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        Shape* shape = nullptr;
    };
    // Used only for shapes known to be absent, so it takes the first empty slot without comparing.
    void Place(Shape* shape) {
        size_t i = shape->hash & m_mask;
        while (m_slots[i].shape) i = (i + 1) & m_mask;
        m_slots[i] = Slot{shape->hash, shape};
    }
    // Every entry is placed again because the mask, and so each home slot, changes. New slots
    // start empty through Slot's member initializers.
    bool Rehash(size_t size) {
        Slot* old = m_slots;
        const size_t oldSize = old ? m_mask + 1 : 0;
        auto* slots = new (std::nothrow) Slot[size];
        if (!slots) return false;
        m_slots = slots;
        m_mask = size - 1;
        for (size_t i = 0; i < oldSize; ++i)
            if (old[i].shape) Place(old[i].shape);
        delete[] old;
        return true;
    }

    Slot* m_slots = nullptr;
    size_t m_mask = 0;
    size_t m_used = 0;
};

// Never freed: rows freed during static destruction still give their lists back.
template <typename Shape>
ShapeTable<Shape>& Shapes() {
    static auto* shapes = new ShapeTable<Shape>;
    return *shapes;
}

}  // namespace

// Returns the table's matching list with one more reference, or a new list with one reference
// whose words follow the Shape header in the same malloc block. Returns null, leaking nothing,
// when memory runs out; callers then leave the row wide.
CMemDataRow::Shape* CMemDataRow::ShareShape(const uint32_t* words, uint32_t count) {
    ShapeTable<Shape>& shapes = Shapes<Shape>();
    const uint64_t hash = HashWords(words, count);
    if (Shape* shape = shapes.Find(words, count, hash)) {
        ++shape->refs;
        return shape;
    }
    auto* shape = static_cast<Shape*>(std::malloc(sizeof(Shape) + count * sizeof(uint32_t)));
    if (!shape) return nullptr;
    shape->hash = hash;
    shape->refs = 1;
    shape->count = count;
    std::memcpy(shape + 1, words, count * sizeof(uint32_t));
    if (!shapes.Insert(shape)) {
        std::free(shape);
        return nullptr;
    }
    return shape;
}

// The last reference takes the list out of the table before freeing it, so Find never returns
// freed memory.
void CMemDataRow::DropShape(Shape* shape) {
    if (--shape->refs) return;
    Shapes<Shape>().Erase(shape);
    std::free(shape);
}

CMemDataRow::CMemDataRow(const CMemDataRow& other) : CMemDataRowBase(other) { CopyFrom(other); }

// Release runs before CopyFrom, so the old values are freed and a throwing CopyFrom leaves the row
// without values.
CMemDataRow& CMemDataRow::operator=(const CMemDataRow& other) {
    if (this == &other) return *this;
    CMemDataRowBase::operator=(other);
    Release();
    CopyFrom(other);
    return *this;
}

CMemDataRow::~CMemDataRow() { Release(); }

// Called only on a row with no values.
void CMemDataRow::CopyFrom(const CMemDataRow& other) {
    if (other.m_fft) m_fft = std::make_unique<std::vector<int16_t>>(*other.m_fft);
    if (!other.m_count) return;
    if (other.m_shape) {
        // The list is shared, the values and texts copied.
        const size_t offset = ValuesOffset(other.m_count);
        auto* block = static_cast<unsigned char*>(
            std::malloc(offset + other.m_capacity * sizeof(char*)));
        if (!block) throw std::bad_alloc();
        std::memcpy(block, other.m_block, other.m_count * sizeof(uint32_t));
        auto** texts = reinterpret_cast<char**>(block + offset);
        const char* const* from = other.Texts();
        uint32_t copied = 0;
        try {
            for (; copied < other.m_capacity; ++copied)
                texts[copied] = MakeTextFieldValue(from[copied], std::strlen(from[copied])).pText;
        } catch (...) {
            // All or nothing: the row stays empty.
            while (copied) delete[] texts[--copied];
            std::free(block);
            throw;
        }
        m_block = block;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
        m_shape = other.m_shape;
        ++m_shape->refs;
        return;
    }
    // Wide copy: words and values are copied in bulk, then each text pointer is replaced by a
    // fresh copy.
    Grow(other.m_count);
    std::memcpy(m_block, other.m_block, other.m_count * sizeof(uint32_t));
    std::memcpy(Values(), other.Values(), other.m_count * sizeof(uniFieldValue));
    m_count = other.m_count;
    auto* values = reinterpret_cast<uniFieldValue*>(Values());
    uint32_t i = 0;
    try {
        for (; i < m_count; ++i) {
            if (IsTextAt(static_cast<int>(i)) && values[i].pText)
                values[i] = MakeTextFieldValue(values[i].pText, std::strlen(values[i].pText));
        }
    } catch (...) {
        // The texts not copied yet are the other row's: the row lets go of
        // them and of what it holds, and stays empty.
        for (; i < m_count; ++i)
            if (IsTextAt(static_cast<int>(i))) values[i].pText = nullptr;
        Release();
        throw;
    }
}

// A compact row always goes wide here, even for a smaller capacity. A wide row only grows: its
// block holds ValuesOffset(capacity) bytes of number words followed by capacity values, and both
// parts move to the new block.
void CMemDataRow::Grow(uint32_t capacity) {
    if (m_shape) {
        Expand(capacity);
        return;
    }
    if (capacity <= m_capacity) return;
    const size_t offset = ValuesOffset(capacity);
    auto* block =
        static_cast<unsigned char*>(std::malloc(offset + capacity * sizeof(uniFieldValue)));
    if (!block) throw std::bad_alloc();
    if (m_count) {
        std::memcpy(block, m_block, m_count * sizeof(int32_t));
        std::memcpy(block + offset, Values(), m_count * sizeof(uniFieldValue));
    }
    std::free(m_block);
    m_block = block;
    m_capacity = capacity;
}

// Makes a compact row wide with at least m_count slots: the shared words, text flags included, are
// copied, and ValueAt widens each value. The owned text pointers move rather than being copied, so
// only the pointer array is freed before the row gives up its reference to the shared list.
void CMemDataRow::Expand(uint32_t capacity) {
    capacity = std::max(capacity, m_count);
    const size_t offset = ValuesOffset(capacity);
    auto* block =
        static_cast<unsigned char*>(std::malloc(offset + capacity * sizeof(uniFieldValue)));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, m_shape->Words(), m_count * sizeof(uint32_t));
    auto* wide = reinterpret_cast<uniFieldValue*>(block + offset);
    // The texts move over to the new block.
    for (uint32_t i = 0; i < m_count; ++i) wide[i] = ValueAt(static_cast<int>(i));
    std::free(m_block);
    DropShape(m_shape);
    m_shape = nullptr;
    m_block = block;
    m_capacity = capacity;
}

// Returns true when the row is already compact. It returns false for an empty row, when any value
// fails Narrow or when memory runs out, leaving the row unchanged. Each owned non-null text's word
// becomes its 1-based index into the owned array and every other value keeps its low 32 bits;
// texts at positions 2 and 5 get words 1 and 2, leaving 0 for no text.
bool CMemDataRow::Compact() {
    if (m_shape || m_count == 0) return m_shape != nullptr;
    const auto* words = reinterpret_cast<const uint32_t*>(m_block);
    const auto* values = reinterpret_cast<const uniFieldValue*>(Values());
    uint32_t texts = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (!Narrow(words[i], values[i])) return false;
        texts += (words[i] & kOwnsText) && values[i].pText;
    }
    const size_t offset = ValuesOffset(m_count);
    auto* block = static_cast<unsigned char*>(std::malloc(offset + texts * sizeof(char*)));
    if (!block) return false;  // the row stays as it is
    Shape* shape = ShareShape(words, m_count);
    if (!shape) {
        std::free(block);
        return false;
    }
    auto* narrow = reinterpret_cast<uint32_t*>(block);
    auto* owned = reinterpret_cast<char**>(block + offset);
    uint32_t t = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        if ((words[i] & kOwnsText) && values[i].pText) {
            owned[t] = values[i].pText;
            narrow[i] = ++t;
        } else {
            narrow[i] = static_cast<uint32_t>(values[i].raw);
        }
    }
    m_shape = shape;
    std::free(m_block);
    m_block = block;
    m_capacity = texts;
    return true;
}

// Non-positive counts are ignored; a compact row becomes wide.
void CMemDataRow::Reserve(int count) {
    if (count > 0) Grow(static_cast<uint32_t>(count));
}

// The row takes over the text pointers in values instead of copying them, and frees them later
// with delete[]. Entries with a negative IE number are skipped, and numbers already in the row are
// not looked for.
void CMemDataRow::AppendIEs(const int32_t* ies, const uniFieldValue* values, int count) {
    if (count <= 0) return;
    if (m_count == 0 && !m_shape) {
        // A whole row: compact straight away when every value fits, without
        // filling a wide block first. One pass gathers the numbers, the
        // 4-byte values and the texts; the block is then sized exactly.
        constexpr int kOnStack = 512;
        uint32_t wordsOnStack[kOnStack], slotsOnStack[kOnStack];
        char* textsOnStack[kOnStack];
        std::unique_ptr<uint32_t[]> onHeap;
        std::unique_ptr<char*[]> textsOnHeap;
        uint32_t* words = wordsOnStack;
        uint32_t* slots = slotsOnStack;
        char** texts = textsOnStack;
        // Rows of over 512 values gather on the heap; words and slots share one array of 2 *
        // count.
        if (count > kOnStack) {
            onHeap.reset(new uint32_t[2 * static_cast<size_t>(count)]);
            textsOnHeap.reset(new char*[static_cast<size_t>(count)]);
            words = onHeap.get();
            slots = words + count;
            texts = textsOnHeap.get();
        }
        uint32_t n = 0, t = 0;
        uint64_t high = 0;  // the upper halves of the numbers, or-ed
        for (int i = 0; i < count; ++i) {
            if (ies[i] < 0) continue;
            const uint32_t word = WordFor(ies[i]);
            const uniFieldValue value = values[i];
            if (word & kOwnsText) {
                if (value.pText) texts[t++] = value.pText;
                slots[n] = value.pText ? t : 0;
            } else {
                high |= static_cast<uint64_t>(value.raw) >> 32;
                slots[n] = static_cast<uint32_t>(value.raw);
            }
            words[n++] = word;
        }
        // Compact only when no non-text value uses the upper 32 bits of raw and at least one entry
        // was kept.
        if (high == 0 && n > 0) {
            const size_t offset = ValuesOffset(n);
            Shape* shape = ShareShape(words, n);
            auto* block = shape ? static_cast<unsigned char*>(std::malloc(offset + t * sizeof(char*)))
                                : nullptr;
            if (block) {
                std::memcpy(block, slots, n * sizeof(uint32_t));
                if (t) std::memcpy(block + offset, texts, t * sizeof(char*));
                std::free(m_block);
                m_shape = shape;
                m_block = block;
                m_count = n;
                m_capacity = t;
                return;
            }
            // No memory to spare: the row is filled as it would be without.
            if (shape) DropShape(shape);
        }
    }
    // Exactly what the run needs: a row read in one go does not grow again.
    const uint32_t need = m_count + static_cast<uint32_t>(count);
    // count includes skipped negative entries, so the block may keep a few spare slots; a compact
    // row becomes wide first.
    if (m_shape || need > m_capacity) Grow(need);
    auto* words = reinterpret_cast<uint32_t*>(m_block) + m_count;
    auto* out = reinterpret_cast<uniFieldValue*>(Values()) + m_count;
    uint32_t added = 0;
    for (int i = 0; i < count; ++i) {
        if (ies[i] < 0) continue;
        words[added] = WordFor(ies[i]);
        out[added] = values[i];
        ++added;
    }
    m_count += added;
}

// A compact row stays as it is and an empty wide row frees its block. Otherwise the row tries
// Compact and, failing that, trims its block to m_count slots.
void CMemDataRow::Shrink() {
    if (m_shape) return;
    if (m_count == 0) {
        std::free(m_block);
        m_block = nullptr;
        m_capacity = 0;
        return;
    }
    if (Compact()) return;
    if (m_capacity == m_count) return;
    // In place: the values move down behind the numbers, then the block gives
    // back its tail. A large row is not copied into fresh memory again.
    const size_t offset = ValuesOffset(m_count);
    // memmove, because the old and new places of the values can overlap.
    std::memmove(m_block + offset, Values(), m_count * sizeof(uniFieldValue));
    m_capacity = m_count;
    // A failed shrink keeps the larger block, which still holds the row.
    if (void* block = std::realloc(m_block, offset + m_count * sizeof(uniFieldValue)))
        m_block = static_cast<unsigned char*>(block);
}

// A compact row counts an even share of its shared list, rounded up, so a 40-byte list held by 3
// rows adds 14 bytes to each. A wide row counts its whole block by capacity, not by m_count.
size_t CMemDataRow::MemoryUsage() const {
    size_t bytes = sizeof(*this);
    if (m_shape)
        bytes += ValuesOffset(m_count) + m_capacity * sizeof(char*) +
                 (sizeof(Shape) + m_count * sizeof(uint32_t) + m_shape->refs - 1) / m_shape->refs;
    else if (m_capacity)
        bytes += ValuesOffset(m_capacity) + m_capacity * sizeof(uniFieldValue);
    if (m_fft) bytes += sizeof(*m_fft) + m_fft->capacity() * sizeof(int16_t);
    return bytes;
}

// Copies the points; null points or a non-positive count clears the report.
void CMemDataRow::SetFFTReport(const int16_t* points, int count) {
    if (!points || count <= 0) {
        m_fft.reset();
        return;
    }
    m_fft = std::make_unique<std::vector<int16_t>>(points, points + count);
}

// Compares the IE number with the kOwnsText bit masked off and returns the first matching index,
// or -1; a negative number is never found.
int CMemDataRow::Find(int ie) const {
    if (ie < 0) return -1;
    const uint32_t* ids = Words();
    const auto target = static_cast<uint32_t>(ie);
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight numbers a step, so that a search through a row of hundreds of
    // values stays cheap.
    const __m128i mask = _mm_set1_epi32(static_cast<int>(~kOwnsText));
    const __m128i want = _mm_set1_epi32(ie);
    for (; i + 8 <= m_count; i += 8) {
        const auto* at = reinterpret_cast<const __m128i*>(ids + i);
        const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(at), mask), want);
        const __m128i high = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(at + 1), mask), want);
        // Each movemask gives four bits, one per lane. The second group is shifted to bits 4 to 7,
        // so countr_zero of the combined mask is the offset of the first hit among the eight.
        const auto hits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(low)) |
                                                _mm_movemask_ps(_mm_castsi128_ps(high)) << 4);
        if (hits) return static_cast<int>(i) + std::countr_zero(hits);
    }
#endif
    for (; i < m_count; ++i)
        if ((ids[i] & ~kOwnsText) == target) return static_cast<int>(i);
    return -1;
}

// Appends without looking for an existing entry; AddIE is the call that checks. A compact row
// widens to a quarter more plus 8 slots, so 40 values get 58 slots, and a full wide row doubles,
// starting at 8.
void CMemDataRow::QuickAddIE(int ie, uniFieldValue value) {
    if (ie < 0) return;
    // A finished row that gets more values: room for a few more.
    if (m_shape)
        Expand(m_count + m_count / 4 + 8);
    else if (m_count == m_capacity)
        Grow(m_capacity ? m_capacity * 2 : 8);
    reinterpret_cast<uint32_t*>(m_block)[m_count] = WordFor(ie);
    reinterpret_cast<uniFieldValue*>(Values())[m_count] = value;
    ++m_count;
}

// Returns true for every non-negative number, whether it adds or replaces, and false only for a
// negative one.
bool CMemDataRow::AddIE(int ie, uniFieldValue value) {
    if (ie < 0) return false;
    const int at = Find(ie);
    if (at < 0) {
        QuickAddIE(ie, value);
        return true;
    }
    ReplaceValueAt(at, value);
    return true;
}

// index must be valid. A compact row keeps its shared list when the old value is not text, its
// word equals WordFor of the bare number and the new value passes Narrow; any other change makes
// the row wide first. In a wide row an old text is freed and the word is recomputed from the bare
// number.
void CMemDataRow::ReplaceValueAt(int index, uniFieldValue value) {
    if (m_shape) {
        // In place when the value fits and its number word stays the same.
        const uint32_t word = m_shape->Words()[index];
        if (!(word & kOwnsText) && WordFor(static_cast<int>(word)) == word &&
            Narrow(word, value)) {
            reinterpret_cast<uint32_t*>(m_block)[index] = static_cast<uint32_t>(value.raw);
            return;
        }
        Expand(m_count);
    }
    FreeValue(index);
    auto* ids = reinterpret_cast<uint32_t*>(m_block);
    ids[index] = WordFor(static_cast<int>(ids[index] & ~kOwnsText));
    reinterpret_cast<uniFieldValue*>(Values())[index] = value;
}

// Returns 1 and sets value when found, or 0 with value untouched.
int CMemDataRow::GetIEValueByID(int ie, uniFieldValue& value) const {
    const int at = Find(ie);
    if (at < 0) return 0;
    value = ValueAt(at);
    return 1;
}

bool CMemDataRow::GetIEValueText(int ie, CString& text) const {
    const int at = Find(ie);
    if (at < 0) return false;
    FieldValueToText(GetParamType(at), ValueAt(at), text);
    return true;
}

// A compact row becomes wide first, as its shared list cannot lose an entry; the entries after it
// move down one place and keep their order.
bool CMemDataRow::RemoveIE(int ie) {
    const int at = Find(ie);
    if (at < 0) return false;
    if (m_shape) Expand(m_count);
    FreeValue(at);
    const size_t tail = m_count - static_cast<uint32_t>(at) - 1;
    auto* ids = reinterpret_cast<uint32_t*>(m_block);
    auto* values = reinterpret_cast<uniFieldValue*>(Values());
    std::memmove(ids + at, ids + at + 1, tail * sizeof(uint32_t));
    std::memmove(values + at, values + at + 1, tail * sizeof(uniFieldValue));
    --m_count;
    return true;
}

void CMemDataRow::FreeValue(int index) {
    // A compact row owns no text.
    if (m_shape || !IsTextAt(index)) return;
    // The slot is nulled after delete[], so a second call frees nothing.
    auto* values = reinterpret_cast<uniFieldValue*>(Values());
    delete[] values[index].pText;
    values[index].pText = nullptr;
}

// Leaves the row empty and reusable. A compact row frees its m_capacity owned texts and drops its
// reference to the shared list, while a wide row frees each text value.
void CMemDataRow::Release() {
    m_fft.reset();
    if (m_shape) {
        char** texts = Texts();
        for (uint32_t i = 0; i < m_capacity; ++i) delete[] texts[i];
        DropShape(m_shape);
        m_shape = nullptr;
    } else {
        for (uint32_t i = 0; i < m_count; ++i) FreeValue(static_cast<int>(i));
    }
    std::free(m_block);
    m_block = nullptr;
    m_count = 0;
    m_capacity = 0;
}

// A heap copy made by the copy constructor; the caller owns it.
CMemDataRow* CMemDataRow::Copy() const { return new CMemDataRow(*this); }
