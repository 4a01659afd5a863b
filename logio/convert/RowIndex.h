// Where a row being filled holds each IE: the position of the IE's first
// value (the one a search of the row finds), looked up in O(1) instead of a
// walk over the row. A row of a few hundred values would otherwise cost a
// walk per test, and building it a quadratic number of steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "logio/host/MemDataRow.h"

class RowIndex {
public:
    // Forgets the row: the next lookup indexes its row from the start. Call it
    // whenever another row may stand at the same address.
    void Reset() { m_row = nullptr; }

    // Position of the first value of ie in row, -1 when the row has none.
    // Values appended to the row since the last lookup are indexed first;
    // values replaced in place keep their positions. A row whose values were
    // removed must be Reset.
    int Find(const CMemDataRow& row, int ie) {
        CatchUp(row);
        if (ie < 0) return -1;
        const auto i = static_cast<size_t>(ie);
        if (i < m_slots.size()) {
            const Slot& slot = m_slots[i];
            return slot.generation == m_generation ? static_cast<int>(slot.position) : -1;
        }
        for (const auto& [number, position] : m_large)
            if (number == ie) return static_cast<int>(position);
        return -1;
    }

private:
    // Numbers up to this get a slot; larger ones (no known IE) go to a list.
    static constexpr size_t kSlotLimit = size_t{1} << 20;

    struct Slot {
        uint32_t generation;
        uint32_t position;
    };

    void CatchUp(const CMemDataRow& row) {
        const auto count = static_cast<uint32_t>(row.GetIECount());
        if (&row != m_row || count < m_indexed) {
            m_row = &row;
            m_indexed = 0;
            m_large.clear();
            if (++m_generation == 0) {  // wrapped: no slot may look current
                for (Slot& slot : m_slots) slot.generation = 0;
                m_generation = 1;
            }
        }
        for (; m_indexed < count; ++m_indexed) Mark(row.GetParamID(static_cast<int>(m_indexed)));
    }

    void Mark(int ie) {
        if (ie < 0) return;
        const auto i = static_cast<size_t>(ie);
        if (i >= kSlotLimit) {
            for (const auto& entry : m_large)
                if (entry.first == ie) return;
            m_large.emplace_back(ie, m_indexed);
            return;
        }
        if (i >= m_slots.size()) m_slots.resize(i + 1 + i / 2, Slot{0, 0});
        Slot& slot = m_slots[i];
        if (slot.generation != m_generation) slot = Slot{m_generation, m_indexed};
    }

    std::vector<Slot> m_slots;
    std::vector<std::pair<int, uint32_t>> m_large;
    uint32_t m_generation = 0;
    const CMemDataRow* m_row = nullptr;
    uint32_t m_indexed = 0;  // the row's values indexed so far
};
