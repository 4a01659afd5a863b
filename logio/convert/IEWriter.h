// Writes IE values into the row being filled: applies the value codes and the
// user's IE selection, and registers every written IE with the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "logio/convert/IENumberBits.h"
#include "logio/convert/RowIndex.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"

struct ImportStreamState;

// Codes that units turn raw record fields into before writing.
constexpr int kCodeAbsent = -1;           // nothing is written
constexpr int kCodeInvalid = -2;          // written as the no-value code
constexpr int kCodeGsmAbsent = -99000000;  // nothing is written (GSM unit)
constexpr float kCodeAbsentF = -1.0f;
constexpr float kCodeInvalidF = -2.0f;

// Filter mode that writes only the selected IEs.
constexpr int kFilterSelected = 1;

// Raw-field conversions of the units.
inline int CodeTdU16(uint16_t raw) {
    return raw == 65535 ? kCodeAbsent : raw == 65534 ? kCodeInvalid : raw;
}
inline int CodeTdU8(uint8_t raw) {
    return raw == 255 ? kCodeAbsent : raw == 254 ? kCodeInvalid : raw;
}
inline int CodeGsmU16(uint16_t raw) {
    return raw == 65535 ? kCodeGsmAbsent : raw == 65534 ? kCodeInvalid : raw;
}
inline int CodeGsmU8(unsigned raw) {
    return raw >= 255 ? kCodeGsmAbsent : raw == 254 ? kCodeInvalid : static_cast<int>(raw);
}
// A signed 16-bit level or quality: 32767 is invalid.
inline int CodeLevel16(int16_t raw) { return raw == 32767 ? kNoValue : raw; }

class IEWriter {
public:
    struct SelectedIE {
        CString strName;
        double dFirst = 0;
        double dSecond = 0;
    };

    // Keeps the map and rebuilds the selected ids from it.
    void SetSelection(const ImpIESettingMap* selection);
    const ImpIESettingMap* GetSelection() const { return m_selection; }
    const std::map<int, SelectedIE>& GetSelectedIds() const { return m_selectedIds; }

    void SetStream(ImportStreamState* stream);
    ImportStreamState* GetStream() const { return m_stream; }
    void SetFilterMode(int mode) { m_filterMode = mode; }
    int GetFilterMode() const { return m_filterMode; }
    void SetRow(CMemDataRow* row) {
        m_row = row;
        m_index.Reset();
    }
    CMemDataRow* GetRow() const { return m_row; }
    void SetContext(ImportStreamState* stream, int filterMode, CMemDataRow* row) {
        SetStream(stream);
        m_filterMode = filterMode;
        SetRow(row);
    }
    bool IsBasicOnly() const { return m_basicOnly; }
    void SetBasicOnly(bool basicOnly) { m_basicOnly = basicOnly; }

    // Position of the first value of ie in row (-1: none) through the writer's
    // index, which follows the row set last; rows filled by appending and by
    // replacing in place only.
    int Find(const CMemDataRow& row, int ie) { return m_index.Find(row, ie); }
    bool RowHas(int ie) { return m_row && m_index.Find(*m_row, ie) >= 0; }

    // Writes unfiltered and registers the IE. Inline: it is the step of
    // nearly every value, and the stream has nearly every IE already.
    void WriteValue(int ie, uniFieldValue value) {
        if (!m_row) return;
        m_row->QuickAddIE(ie, value);
        if (m_streamBits && ie >= 0 && !m_streamBits->Test(ie)) Register(*m_stream, ie);
    }
    // WriteValue, replacing a value the row holds already.
    void ReplaceValue(int ie, uniFieldValue value);
    void WriteCoded(int code, int value, int ie) {
        if (code == kCodeAbsent) return;
        WriteValue(ie, IntFieldValue(code == kCodeInvalid ? kNoValue : value));
    }
    // filterIE < 0 filters by ie itself.
    void WriteCodedIfSelected(int code, int value, int ie, int filterIE = -1) {
        if (!IsSelectedId(filterIE < 0 ? ie : filterIE)) return;
        WriteCoded(code, value, ie);
    }
    void WriteFloatCoded(float code, float value, int ie);
    void WriteFloatCodedIfSelected(float code, float value, int ie, int filterIE = -1);
    // A zero-terminated copy of len bytes, which the row owns; nothing for null bytes.
    void WriteTextIfSelected(const char* bytes, size_t len, int ie, int filterIE = -1);

    bool IsSelectedId(int ie) const {
        return m_filterMode != kFilterSelected || m_selectedBits.Test(ie);
    }
    bool IsSelectedName(const CString& name) const;
    // When the stream uses the IE, writes the empty value of the field type.
    void BlankIfPresent(int ie, MemTableFieldTypeEnum type);

    // Adds the IE to the stream's number set and, the first time, its name.
    static void Register(ImportStreamState& stream, int ie);

private:
    const ImpIESettingMap* m_selection = nullptr;
    std::map<int, SelectedIE> m_selectedIds;
    IENumberBits m_selectedBits;  // the keys of m_selectedIds
    ImportStreamState* m_stream = nullptr;
    const IENumberBits* m_streamBits = nullptr;  // the stream's ieBits
    int m_filterMode = 0;
    CMemDataRow* m_row = nullptr;
    RowIndex m_index;
    bool m_basicOnly = false;
};
