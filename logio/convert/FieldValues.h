// The value word of a number for an IE, in the IE's own field type, so that
// a float IE gets a float and a 16-bit IE a 16-bit value whoever wrote it.
#pragma once

#include "logio/host/MemDataRow.h"

inline uniFieldValue NumberFieldValue(int ie, int value) {
    switch (g_memDataType.GetType(ie)) {
        case MEMTABLE_FIELD_FLOAT:
            return FloatFieldValue(static_cast<float>(value));
        case MEMTABLE_FIELD_SHORT:
            return ShortFieldValue(static_cast<int16_t>(value));
        case MEMTABLE_FIELD_BOOL:
            return BoolFieldValue(value != 0);
        default:
            return IntFieldValue(value);
    }
}

inline uniFieldValue NumberFieldValue(int ie, float value) {
    return g_memDataType.GetType(ie) == MEMTABLE_FIELD_FLOAT
               ? FloatFieldValue(value)
               : NumberFieldValue(ie, static_cast<int>(value));
}
