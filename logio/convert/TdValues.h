// Raw TD-SCDMA block fields to coded values, and the family writers the
// TD-SCDMA handlers share. A coded value carries the code (-1 absent, -2
// invalid, 0 present) apart from the value, so that a converted value that
// happens to be -1 or -2 is still written as it is.
#pragma once

#include <cstdint>

#include "logio/convert/IEWriter.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/host/HostDefs.h"

class CTestdataBase;

namespace td {

constexpr int kPresent = 0;

struct Coded {
    int code = kCodeAbsent;
    int value = 0;
};
struct CodedF {
    float code = kCodeAbsentF;
    float value = 0;
};

inline Coded Present(int v) { return {kPresent, v}; }
inline CodedF PresentF(float v) { return {0.0f, v}; }

// Signed values whose -1 is absent and -2 invalid (32-bit, 16-bit, bytes).
inline Coded Signed(int raw) {
    return raw == -1 ? Coded{kCodeAbsent, 0} : raw == -2 ? Coded{kCodeInvalid, 0} : Present(raw);
}
inline Coded U8(uint8_t raw) { return {CodeTdU8(raw) < 0 ? CodeTdU8(raw) : kPresent, raw}; }
inline Coded U16(uint16_t raw) { return {CodeTdU16(raw) < 0 ? CodeTdU16(raw) : kPresent, raw}; }

// RSCP-type byte: dBm + 116.
constexpr int kRSCPOffset = 116;
// RSSI-type byte: dBm + 101.
constexpr int kRSSIOffset = 101;
inline Coded Rscp(int8_t raw) {
    Coded c = Signed(raw);
    c.value -= kRSCPOffset;
    return c;
}

inline CodedF Float(float raw) {
    if (raw == kCodeAbsentF) return {kCodeAbsentF, 0};
    if (raw == kCodeInvalidF) return {kCodeInvalidF, 0};
    return PresentF(raw);
}

// A list entry that is absent now but was in an earlier row of the stream is
// written as invalid, so that a column once present stays present.
inline Coded RepeatInvalid(Coded c, const ImportStreamState& stream, int ie) {
    if (c.code == kCodeAbsent && stream.ieBits.Test(ie)) c.code = kCodeInvalid;
    return c;
}
inline CodedF RepeatInvalid(CodedF c, const ImportStreamState& stream, int ie) {
    if (c.code == kCodeAbsentF && stream.ieBits.Test(ie)) c.code = kCodeInvalidF;
    return c;
}

inline void Put(IEWriter& w, Coded c, int ie) { w.WriteCoded(c.code, c.value, ie); }
inline void PutF(IEWriter& w, CodedF c, int ie) { w.WriteFloatCoded(c.code, c.value, ie); }
inline void PutIfSelected(IEWriter& w, Coded c, int ie) {
    w.WriteCodedIfSelected(c.code, c.value, ie);
}
inline void PutFIfSelected(IEWriter& w, CodedF c, int ie) {
    w.WriteFloatCodedIfSelected(c.code, c.value, ie);
}
// Written by the IE's type in the table: floats as floats, the rest as integers.
void PutByType(IEWriter& w, Coded c, int ie);

// About how many values the record's own lists give its row: the row is
// grown once for them rather than step by step.
int EstimateListValues(const CTestdataBase& record);

// The empty value of the field type, where the stream has the IE.
inline void BlankIfPresent(IEWriter& w, int ie, MemTableFieldTypeEnum type) {
    w.BlankIfPresent(ie, type);
}

}  // namespace td
