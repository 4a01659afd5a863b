// The store's field codec: visitors that write and read the fields of the
// log header, the record head and every block in the order and widths their
// Visit functions give (see FORMAT). A Visit calls v("name", field) for each
// field and v.List("name", list, limit) for each list; the binary codec
// ignores the names, the JSON codec uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "logio/host/IEBaseStruct.h"

namespace logstore {

template <class T>
concept StoreScalar = std::is_arithmetic_v<T>;

// A value with a Visit of its own (a block, a list entry, a header).
template <class T>
concept StoreComposite = !std::is_arithmetic_v<T> && !std::is_array_v<T> &&
                         !std::is_same_v<T, std::string> && !std::is_same_v<T, sys_time>;

// The Value of composites and of arrays of composites: their members are
// visited. Each visitor declares these in its own class, beside its scalar
// Value templates: clang 14 lets a class's own Value templates hide those a
// using-declaration brings from its base, whatever their constraints.
#define LOGSTORE_VISIT_COMPOSITES                        \
    template <class T>                                   \
    requires StoreComposite<T>                           \
    void Value(T& item) { item.Visit(*this); }           \
    template <class T, size_t N>                         \
    requires(!StoreScalar<T>) void Value(T(&array)[N]) { \
        for (auto& item : array) Value(item);            \
    }

// What every field visitor does alike: visits a field by its value and each
// list of an array of lists like a list. Derived holds List, the Value of
// scalars, scalar arrays, texts and times, and LOGSTORE_VISIT_COMPOSITES.
template <class Derived>
class FieldVisitor {
public:
    template <class T>
    void operator()(const char*, T& value) {
        Self().Value(value);
    }
    // An array of lists, each with the same limit.
    template <class L, size_t N>
    void Lists(const char* name, L (&lists)[N], size_t max) {
        for (auto& items : lists) Self().List(name, items, max);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// Appends fields in the store's order and widths.
class FieldWriter : public FieldVisitor<FieldWriter> {
public:
    LOGSTORE_VISIT_COMPOSITES
    explicit FieldWriter(std::vector<unsigned char>& out) : m_out(out) {}
    bool Ok() const { return m_ok; }

    template <class L>
    void List(const char*, L& items, size_t max) {
        using T = std::remove_reference_t<decltype(items[0])>;
        if (items.size() > max) {
            m_ok = false;
            return;
        }
        Value(static_cast<uint16_t>(items.size()));
        if constexpr (StoreScalar<T>)
            Append(items.data(), items.size() * sizeof(T));
        else
            for (auto& item : items) Value(item);
    }

    template <class T>
    requires StoreScalar<T>
    void Value(const T& value) { Append(&value, sizeof value); }
    template <class T, size_t N>
    requires StoreScalar<T>
    void Value(T (&array)[N]) { Append(array, sizeof array); }
    void Value(std::string& text) {
        if (text.size() > 0xFFFF) {
            m_ok = false;
            return;
        }
        Value(static_cast<uint16_t>(text.size()));
        Append(text.data(), text.size());
    }
    // A time of day is stored as milliseconds since midnight.
    void Value(sys_time& time) { Value(time.ToMilliseconds()); }

private:
    void Append(const void* bytes, size_t len) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        m_out.insert(m_out.end(), p, p + len);
    }
    std::vector<unsigned char>& m_out;
    bool m_ok = true;
};

// Bytes a value takes in the store when it holds no list or text (then its
// size is fixed); flat is false otherwise.
class FieldSizer : public FieldVisitor<FieldSizer> {
public:
    LOGSTORE_VISIT_COMPOSITES
    size_t size = 0;
    bool flat = true;
    template <class L>
    void List(const char*, L&, size_t) {
        flat = false;
    }
    template <class T>
    requires StoreScalar<T>
    void Value(T&) { size += sizeof(T); }
    template <class T, size_t N>
    requires StoreScalar<T>
    void Value(T (&array)[N]) { size += sizeof array; }
    void Value(std::string&) { flat = false; }
    void Value(sys_time&) { size += sizeof(uint32_t); }
};

// Stored size of a value of type T that holds no list or text; 0 otherwise.
template <class T>
size_t FlatSize() {
    static const size_t size = [] {
        T probe;
        FieldSizer v;
        v.Value(probe);
        return v.flat ? v.size : 0;
    }();
    return size;
}

// Reads a value of fixed size whose bytes are known to be there.
class UncheckedFieldReader : public FieldVisitor<UncheckedFieldReader> {
public:
    LOGSTORE_VISIT_COMPOSITES
    explicit UncheckedFieldReader(const unsigned char* p) : m_p(p) {}
    // Flat values hold neither texts nor lists.
    template <class L>
    void List(const char*, L&, size_t) {}

    template <class T>
    requires StoreScalar<T>
    void Value(T& value) {
        std::memcpy(&value, m_p, sizeof value);
        m_p += sizeof value;
    }
    template <class T, size_t N>
    requires StoreScalar<T>
    void Value(T (&array)[N]) {
        std::memcpy(array, m_p, sizeof array);
        m_p += sizeof array;
    }
    void Value(std::string&) {}
    void Value(sys_time& time) {
        uint32_t ms;
        Value(ms);
        time = sys_time::FromMilliseconds(ms);
    }

private:
    const unsigned char* m_p;
};

// Reads fields back; never reads past the end. Once anything is wrong, the
// rest reads as zero and Ok() is false.
class FieldReader : public FieldVisitor<FieldReader> {
public:
    LOGSTORE_VISIT_COMPOSITES
    FieldReader(const unsigned char* p, size_t len) : m_p(p), m_end(p + len) {}
    bool Ok() const { return m_ok; }
    size_t Left() const { return static_cast<size_t>(m_end - m_p); }
    const unsigned char* Position() const { return m_p; }
    void Fail() {
        m_ok = false;
        m_p = m_end;
    }
    bool Skip(size_t len) {
        if (Left() < len) {
            Fail();
            return false;
        }
        m_p += len;
        return true;
    }

    template <class L>
    void List(const char*, L& items, size_t max) {
        using T = std::remove_reference_t<decltype(items[0])>;
        uint16_t count = 0;
        Value(count);
        // Every entry takes at least one byte, so a count beyond what is left
        // is damage, not a reason to allocate.
        if (!m_ok || count > max || count > Left()) {
            Fail();
            items.clear();
            return;
        }
        items.resize(count);
        if constexpr (StoreScalar<T>) {
            if (Left() < count * sizeof(T)) {
                Fail();
                items.clear();
                return;
            }
            if (count) std::memcpy(items.data(), m_p, count * sizeof(T));
            m_p += count * sizeof(T);
        } else if (const size_t flat = FlatSize<T>(); flat && count * flat <= Left()) {
            UncheckedFieldReader fast(m_p);
            for (auto& item : items) fast.Value(item);
            m_p += count * flat;
        } else {
            for (auto& item : items) {
                Value(item);
                if (!m_ok) break;
            }
        }
    }

    template <class T>
    requires StoreScalar<T>
    void Value(T& value) {
        if (Left() < sizeof value) {
            Fail();
            value = T();
            return;
        }
        std::memcpy(&value, m_p, sizeof value);
        m_p += sizeof value;
    }
    template <class T, size_t N>
    requires StoreScalar<T>
    void Value(T (&array)[N]) {
        if (Left() < sizeof array) {
            Fail();
            std::memset(array, 0, sizeof array);
            return;
        }
        std::memcpy(array, m_p, sizeof array);
        m_p += sizeof array;
    }
    void Value(std::string& text) {
        uint16_t len = 0;
        Value(len);
        if (Left() < len) {
            Fail();
            text.clear();
            return;
        }
        text.assign(reinterpret_cast<const char*>(m_p), len);
        m_p += len;
    }
    void Value(sys_time& time) {
        uint32_t ms = 0;
        Value(ms);
        time = sys_time::FromMilliseconds(ms);
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    bool m_ok = true;
};

}  // namespace logstore
