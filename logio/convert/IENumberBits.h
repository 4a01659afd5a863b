// A set of IE numbers with an O(1) membership test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Membership of IE numbers in O(1): a bit per number, grown on demand.
class IENumberBits {
public:
    bool Test(int ie) const {
        const auto i = static_cast<size_t>(ie) >> 6;
        return ie >= 0 && i < m_words.size() && (m_words[i] >> (ie & 63) & 1u);
    }
    // Sets the bit; true when it was clear before.
    bool Insert(int ie) {
        if (ie < 0) return false;
        const auto i = static_cast<size_t>(ie) >> 6;
        if (i >= m_words.size()) m_words.resize(i + 1 + i / 2, 0);
        const uint64_t bit = uint64_t{1} << (ie & 63);
        if (m_words[i] & bit) return false;
        m_words[i] |= bit;
        return true;
    }

    void Clear() { m_words.clear(); }

private:
    std::vector<uint64_t> m_words;
};
