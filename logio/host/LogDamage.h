// What reading a stored log skipped: damaged records, by the stretch of the
// file they lay in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Damaged records that lay together: how many, and the bytes from the end of
// the last intact record before them to the start of the next intact one (or
// the end of the file).
struct DamagedStretch {
    uint64_t records = 0;
    uint64_t from = 0;
    uint64_t to = 0;
    bool operator==(const DamagedStretch&) const = default;
};

// Every damaged record and stretch is counted; the first kMaxStretches
// stretches are kept, so that a log of garbage costs no more memory than a
// sound one.
struct LogDamage {
    static constexpr size_t kMaxStretches = 100;
    uint64_t records = 0;
    uint64_t stretchCount = 0;
    std::vector<DamagedStretch> stretches;

    // A stretch read past; one that starts where the last kept one ends
    // joins it.
    void Add(uint64_t count, uint64_t from, uint64_t to) {
        records += count;
        if (!stretches.empty() && stretchCount == stretches.size() &&
            stretches.back().to == from) {
            stretches.back().records += count;
            stretches.back().to = to;
            return;
        }
        ++stretchCount;
        if (stretches.size() < kMaxStretches) stretches.push_back({count, from, to});
    }
    bool Empty() const { return records == 0; }
};
