// Fixed-width little-endian values at an offset in a byte buffer (a vector
// or array of char or unsigned char), for tests that build binary input by
// hand or look into binary output.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace testsupport {

namespace detail {

template <class B>
concept ByteBuffer = requires(B& b) {
    std::data(b);
    std::size(b);
} && sizeof(*std::data(std::declval<B&>())) == 1;

template <class T>
concept FixedWidth = std::is_integral_v<T> && !std::is_same_v<T, bool>;

inline bool Fits(size_t size, size_t at, size_t width, const char* what) {
    if (at <= size && size - at >= width) return true;
    ADD_FAILURE() << what << " " << width << " bytes at " << at << " of " << size;
    return false;
}

}  // namespace detail

// The value stored at the offset; a value that does not fit fails the test
// and gives 0.
template <detail::FixedWidth T, class B>
requires detail::ByteBuffer<const B>
T GetLE(const B& bytes, size_t at) {
    if (!detail::Fits(std::size(bytes), at, sizeof(T), "reading")) return 0;
    const auto* p = std::data(bytes);
    std::make_unsigned_t<T> value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<decltype(value)>(value << 8 | static_cast<unsigned char>(p[at + i]));
    return static_cast<T>(value);
}

// Stores the value at the offset; a value that does not fit fails the test
// and leaves the bytes as they were.
template <detail::FixedWidth T, class B>
requires detail::ByteBuffer<B>
void PutLE(B& bytes, size_t at, T value) {
    if (!detail::Fits(std::size(bytes), at, sizeof(T), "writing")) return;
    auto* p = std::data(bytes);
    using Byte = std::remove_reference_t<decltype(*p)>;
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i, bits = static_cast<decltype(bits)>(bits >> 8))
        p[at + i] = static_cast<Byte>(bits & 0xFF);
}

}  // namespace testsupport
