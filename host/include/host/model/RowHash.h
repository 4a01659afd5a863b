// FNV-1a hashes of rows: the benchmarks print them beside their figures, so
// that a change made for speed can be shown to keep every row and every byte,
// and logio project check --rows prints one per kept stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "logio/host/MemDataRow.h"

struct Fnv1a {
    uint64_t h = 14695981039346656037ull;
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
    // A stream's rows: number, record time, sync number, and each IE with its
    // value as its type reads it (a text IE may have none).
    void AddRows(const std::map<int, CMemDataRow*>& rows) {
        for (const auto& [number, row] : rows) {
            Add(number);
            if (!row) continue;
            Add(row->GetRecordTime());
            Add(row->GetSynFieldValue());
            const int count = row->GetIECount();
            Add(count);
            for (int i = 0; i < count; ++i) {
                const uniFieldValue v = row->GetParamValue(i);
                const MemTableFieldTypeEnum type = row->GetParamType(i);
                Add(row->GetParamID(i));
                Add(type);
                switch (type) {
                    case MEMTABLE_FIELD_TEXT:
                        if (v.pText) Add(v.pText, std::strlen(v.pText));
                        break;
                    case MEMTABLE_FIELD_BOOL: Add(v.bValue); break;
                    case MEMTABLE_FIELD_SHORT: Add(v.sValue); break;
                    case MEMTABLE_FIELD_FLOAT: Add(v.fValue); break;
                    default: Add(v.iValue); break;
                }
            }
        }
    }
};
