#include "logio/convert/IEWriter.h"

#include "logio/convert/ImportStreamState.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"

void IEWriter::SetSelection(const ImpIESettingMap* selection) {
    m_selection = selection;
    m_selectedIds.clear();
    m_selectedBits.Clear();
    if (!selection) return;
    for (const auto& [name, setting] : *selection) {
        const int ie = g_sysProject.GetIEID(setting.strName);
        if (ie == kNoValue) continue;  // unknown names are dropped
        m_selectedIds[ie] = SelectedIE{setting.strName, setting.dMin, setting.dMax};
        m_selectedBits.Insert(ie);
    }
}

void IEWriter::Register(ImportStreamState& stream, int ie) {
    if (!stream.ieBits.Insert(ie)) return;
    stream.ieNumbers.insert(ie);
    const CString name = g_project.GetIEName(ie);
    if (!name.IsEmpty()) stream.ieNames.insert(name);
}

void IEWriter::WriteValue(int ie, uniFieldValue value) {
    if (!m_row) return;
    m_row->QuickAddIE(ie, value);
    if (m_stream && ie >= 0) Register(*m_stream, ie);
}

void IEWriter::ReplaceValue(int ie, uniFieldValue value) {
    if (!m_row) return;
    const int at = m_index.Find(*m_row, ie);
    if (at < 0) return WriteValue(ie, value);
    m_row->ReplaceValueAt(at, value);
    if (m_stream && ie >= 0) Register(*m_stream, ie);
}

void IEWriter::WriteCoded(int code, int value, int ie) {
    if (code == kCodeAbsent) return;
    WriteValue(ie, IntFieldValue(code == kCodeInvalid ? kNoValue : value));
}

void IEWriter::WriteCodedIfSelected(int code, int value, int ie, int filterIE) {
    if (!IsSelectedId(filterIE < 0 ? ie : filterIE)) return;
    WriteCoded(code, value, ie);
}

void IEWriter::WriteFloatCoded(float code, float value, int ie) {
    if (code == kCodeAbsentF) return;
    WriteValue(ie, FloatFieldValue(code == kCodeInvalidF ? static_cast<float>(kNoValueD) : value));
}

void IEWriter::WriteFloatCodedIfSelected(float code, float value, int ie, int filterIE) {
    if (!IsSelectedId(filterIE < 0 ? ie : filterIE)) return;
    WriteFloatCoded(code, value, ie);
}

void IEWriter::WriteTextIfSelected(const char* bytes, size_t len, int ie, int filterIE) {
    if (!bytes || !IsSelectedId(filterIE < 0 ? ie : filterIE)) return;
    WriteValue(ie, MakeTextFieldValue(bytes, len));
}

bool IEWriter::IsSelectedName(const CString& name) const {
    return m_filterMode != kFilterSelected || (m_selection && m_selection->count(name) != 0);
}

void IEWriter::BlankIfPresent(int ie, MemTableFieldTypeEnum type) {
    if (!m_stream || !m_stream->ieBits.Test(ie)) return;
    uniFieldValue empty{};
    InitMemTableFieldByType(type, empty);
    WriteValue(ie, empty);
}
