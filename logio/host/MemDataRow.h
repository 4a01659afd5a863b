// In-memory data rows: one row of IE values keyed by the project's IE numbers.
// A row being filled keeps its IE numbers and one-word values in one
// contiguous block (4 + 8 bytes per IE), with texts owned by the row. Whether
// a value is a text is decided once, when it is added, from the IE's type
// then; the row keeps that beside the IE number, so a later change of the type
// table (SetTables) neither leaks its texts nor frees its numbers.
//
// A finished row (Shrink, or a whole row given to an empty one by AppendIEs)
// is kept compact when it can be: its list of IE numbers is shared with every
// other row of the same list, and each value takes 4 bytes (a text: its place
// among the row's texts, kept behind the values). Rows of a stream mostly
// carry the same IEs in the same order, so a compact row costs about 4 bytes
// per IE instead of 12. A row with a number whose word has its upper half set
// stays as it was filled. A change to a compact row other than a number
// replaced in place first gives it its own block again. Rows are used
// from one thread at a time, like the rest of the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CString.h"

// Memory field types of IEs, as the IE table gives them.
enum MemTableFieldTypeEnum {
    MEMTABLE_FIELD_NONE = 0,
    MEMTABLE_FIELD_BOOL = 1,
    MEMTABLE_FIELD_TEXT = 2,
    MEMTABLE_FIELD_SHORT = 3,
    MEMTABLE_FIELD_INT = 4,
    MEMTABLE_FIELD_FLOAT = 5,
};

// One value word. A text is a zero-terminated buffer allocated with new[]
// (see MakeTextFieldValue) that the row takes over.
union uniFieldValue {
    bool bValue;
    int16_t sValue;
    int32_t iValue;
    float fValue;
    char* pText;
    int64_t raw;
};
static_assert(sizeof(uniFieldValue) == 8);

inline uniFieldValue IntFieldValue(int32_t v) {
    uniFieldValue u{};
    u.iValue = v;
    return u;
}
inline uniFieldValue ShortFieldValue(int16_t v) {
    uniFieldValue u{};
    u.sValue = v;
    return u;
}
inline uniFieldValue FloatFieldValue(float v) {
    uniFieldValue u{};
    u.fValue = v;
    return u;
}
inline uniFieldValue BoolFieldValue(bool v) {
    uniFieldValue u{};
    u.bValue = v;
    return u;
}
// A new text value holding a copy of len bytes of text.
uniFieldValue MakeTextFieldValue(const char* text, size_t len);
uniFieldValue MakeTextFieldValue(const CString& text);

// The empty value of a field type: -255 for numbers, false for bool, null for text.
void InitMemTableFieldByType(MemTableFieldTypeEnum type, uniFieldValue& value);
// Text of a value of the given type ("-255" for an empty number or a null text).
CString FieldValueToText(MemTableFieldTypeEnum type, const uniFieldValue& value);
// The same text written into text, reusing its storage.
void FieldValueToText(MemTableFieldTypeEnum type, const uniFieldValue& value, CString& text);

// The memory field type of each IE number, filled from the project's IE table.
class CMemDataType {
public:
    MemTableFieldTypeEnum GetType(int ie) const {
        return ie >= 0 && static_cast<size_t>(ie) < m_size
                   ? static_cast<MemTableFieldTypeEnum>(m_types[ie])
                   : MEMTABLE_FIELD_NONE;
    }
    void SetType(int ie, MemTableFieldTypeEnum type);
    void Clear();

private:
    // Never freed: rows freed during static destruction still look types up.
    uint8_t* m_types = nullptr;
    size_t m_size = 0;
};
extern CMemDataType g_memDataType;

// Record time, synchronisation number and per-IE filter flags of a row.
class CMemDataRowBase {
public:
    CMemDataRowBase() = default;
    CMemDataRowBase(const CMemDataRowBase& other);
    CMemDataRowBase& operator=(const CMemDataRowBase& other);
    virtual ~CMemDataRowBase() = default;

    void SetRecordTime(double seconds) { m_recordTime = seconds; }
    double GetRecordTime() const { return m_recordTime; }
    void SetSynFieldValue(int sync) { m_sync = sync; }
    int GetSynFieldValue() const { return m_sync; }
    // Sizes the filter for count IEs, every flag set to the given state.
    void InitFilterByIENumber(int count, bool state);
    int GetFilterCount() const { return m_filterCount; }
    bool GetFilter(int index) const;
    void SetFilter(int index, bool state);

private:
    double m_recordTime = 0;
    int m_sync = 0;
    int m_filterCount = 0;
    uint64_t m_filterWord = 0;             // the flags of up to 64 IEs
    std::unique_ptr<uint64_t[]> m_filter;  // more than 64
    uint64_t* Flags() { return m_filter ? m_filter.get() : &m_filterWord; }
    const uint64_t* Flags() const { return m_filter ? m_filter.get() : &m_filterWord; }
};

class CMemDataRow : public CMemDataRowBase {
public:
    CMemDataRow() = default;
    CMemDataRow(const CMemDataRow& other);
    CMemDataRow& operator=(const CMemDataRow& other);
    ~CMemDataRow() override;

    // Adds the IE or replaces its value; false when the number is negative.
    virtual bool AddIE(int ie, uniFieldValue value);
    // Appends without looking for an earlier value of the same IE; a negative
    // number is not added.
    virtual void QuickAddIE(int ie, uniFieldValue value);
    // Replaces the value at index (0 <= index < GetIECount()), which keeps its
    // place: AddIE for a caller that knows where the IE is.
    void ReplaceValueAt(int index, uniFieldValue value);
    // 1 and the value when the row holds the IE, else 0.
    virtual int GetIEValueByID(int ie, uniFieldValue& value) const;
    virtual bool RemoveIE(int ie);
    // Frees every value and the storage; the row is empty afterwards.
    virtual void Release();
    // A new row of the same class holding copies of everything.
    virtual CMemDataRow* Copy() const;

    int GetIECount() const { return static_cast<int>(m_count); }
    int GetParamID(int index) const { return IdAt(index); }
    uniFieldValue GetParamValue(int index) const { return ValueAt(index); }
    // True when the value at index is a text the row owns.
    bool IsTextAt(int index) const { return WordAt(index) & kOwnsText; }
    // The type to read the value at index by: text for a text the row owns,
    // else the IE's numeric type in the table (none when the table has made it
    // a text since).
    MemTableFieldTypeEnum GetParamType(int index) const {
        if (IsTextAt(index)) return MEMTABLE_FIELD_TEXT;
        const MemTableFieldTypeEnum type = g_memDataType.GetType(IdAt(index));
        return type == MEMTABLE_FIELD_TEXT ? MEMTABLE_FIELD_NONE : type;
    }
    bool HasIE(int ie) const { return Find(ie) >= 0; }
    // Value as text per GetParamType; false when absent.
    bool GetIEValueText(int ie, CString& text) const;

    void Reserve(int count);
    // Appends count values in one step, the storage grown once to hold them:
    // QuickAddIE for a run. Earlier values of the same IEs are not looked
    // for, so the caller keeps the numbers distinct and new to the row; a
    // negative number is not added. A run given to an empty row is taken as
    // the whole row: it is kept compact when it can be.
    void AppendIEs(const int32_t* ies, const uniFieldValue* values, int count);
    // Gives back unused capacity: the row is made compact when it can be.
    void Shrink();
    // The row's bytes, with its share of an IE number list it shares.
    size_t MemoryUsage() const;
    // True when the row is compact (see the top of this file).
    bool IsCompact() const { return m_shape != nullptr; }

    // The spectrum of a scanner row: a copy of its points (none for count <= 0).
    void SetFFTReport(const int16_t* points, int count);
    // The spectrum's points; null when the row has none.
    const std::vector<int16_t>* GetFFTReport() const { return m_fft.get(); }

protected:
    int Find(int ie) const;

private:
    // An IE number list shared by compact rows: its words follow it.
    struct Shape {
        uint64_t hash;
        uint32_t refs;
        uint32_t count;
        const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    };
    // The high bit of an IE number word marks a text the row owns; IE numbers
    // are never negative, so the bit is free.
    static constexpr uint32_t kOwnsText = 0x80000000u;
    const uint32_t* Words() const {
        return m_shape ? m_shape->Words() : reinterpret_cast<const uint32_t*>(m_block);
    }
    uint32_t WordAt(int i) const { return Words()[i]; }
    int32_t IdAt(int i) const { return static_cast<int32_t>(WordAt(i) & ~kOwnsText); }
    // The word of a value of ie added now: a text when the table says so.
    static uint32_t WordFor(int ie) {
        const auto word = static_cast<uint32_t>(ie);
        return g_memDataType.GetType(ie) == MEMTABLE_FIELD_TEXT ? word | kOwnsText : word;
    }
    uniFieldValue ValueAt(int i) const {
        if (m_shape) {
            uniFieldValue v;
            const uint32_t slot = reinterpret_cast<const uint32_t*>(m_block)[i];
            if ((m_shape->Words()[i] & kOwnsText) && slot)
                v.pText = Texts()[slot - 1];
            else
                v.raw = slot;
            return v;
        }
        return reinterpret_cast<const uniFieldValue*>(Values())[i];
    }
    // The wide values of a row that is not compact.
    unsigned char* Values() const { return m_block + ValuesOffset(m_capacity); }
    // The texts of a compact row, behind its values: a text's slot holds 1 +
    // its place here, 0 for none.
    char** Texts() const { return reinterpret_cast<char**>(m_block + ValuesOffset(m_count)); }
    static size_t ValuesOffset(uint32_t capacity) {
        return (capacity * sizeof(int32_t) + 7) & ~size_t(7);
    }
    // Whether a number fits a compact row's 4 bytes (texts always do).
    static bool Narrow(uint32_t word, uniFieldValue value) {
        return (word & kOwnsText) || (value.raw >> 32) == 0;
    }
    // Grows a row that is not compact; a compact row gets its own block first.
    void Grow(uint32_t capacity);
    // Gives a compact row its own block of at least capacity values again.
    void Expand(uint32_t capacity);
    // Makes the filled row compact when every value fits.
    bool Compact();
    void FreeValue(int index);
    void CopyFrom(const CMemDataRow& other);
    static Shape* ShareShape(const uint32_t* words, uint32_t count);
    static void DropShape(Shape* shape);

    // Not compact: [capacity x IE number words][padding to 8][capacity x value
    // words]. Compact: [count x 4-byte values][padding to 8][m_capacity x text
    // pointers], the numbers in m_shape.
    unsigned char* m_block = nullptr;
    Shape* m_shape = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;  // compact: the texts it owns
    std::unique_ptr<std::vector<int16_t>> m_fft;
};

// A row of a double-protocol stream: the two leading values and the row.
struct CMergeDataRow_2M {
    int32_t nFirst = 0;
    int32_t nSecond = 0;
    CMemDataRow* pRow = nullptr;
};
