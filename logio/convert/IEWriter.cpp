/*
 * Keeps the writer's selection as IE numbers, records which IEs each stream has produced, and
 * writes, replaces or blanks values in the current row. SetSelection resolves selection names
 * through g_sysProject into m_selectedIds and a bit set. SetStream caches the stream's own bit
 * set, which BlankIfPresent reads. Register adds an IE to a stream's number and name sets once,
 * guarded by the stream's bits, so repeated writes of the same IE cost one bit test.
 */
#include "logio/convert/IEWriter.h"

#include <array>

#include "logio/convert/ImportStreamState.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"

// Rebuilt from scratch on each call; when two names resolve to the same IE, the one visited later
// sets its min and max.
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

// A negative IE, or one already in the stream, returns at once; names the project does not know
// are not added.
void IEWriter::Register(ImportStreamState& stream, int ie) {
    if (!stream.ieBits.Insert(ie)) return;
    stream.ieNumbers.insert(ie);
    const CString name = g_project.GetIEName(ie);
    if (!name.IsEmpty()) stream.ieNames.insert(name);
}

void IEWriter::SetStream(ImportStreamState* stream) {
    m_stream = stream;
    m_streamBits = stream ? &stream->ieBits : nullptr;
}

void IEWriter::ReplaceValue(int ie, uniFieldValue value) {
    if (!m_row) return;
    const int at = m_index.Find(*m_row, ie);
    // An IE not yet in the row is added through WriteValue instead.
    if (at < 0) return WriteValue(ie, value);
    m_row->ReplaceValueAt(at, value);
    if (m_stream && ie >= 0) Register(*m_stream, ie);
}

void IEWriter::WriteFloatCoded(float code, float value, int ie) {
    if (code == kCodeAbsentF) return;
    WriteValue(ie, FloatFieldValue(code == kCodeInvalidF ? static_cast<float>(kNoValueD) : value));
}

void IEWriter::WriteFloatCodedIfSelected(float code, float value, int ie, int filterIE) {
    // A negative filterIE means the IE is filtered on itself.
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

namespace {

// The empty value of each field type, worked out once: most values a row of
// a long-running stream gets are blanks.
uniFieldValue EmptyValue(MemTableFieldTypeEnum type) {
    // Types up to MEMTABLE_FIELD_FLOAT are built once, on first use; any higher type is built on
    // every call.
    static const std::array<uniFieldValue, MEMTABLE_FIELD_FLOAT + 1> kEmpty = [] {
        std::array<uniFieldValue, MEMTABLE_FIELD_FLOAT + 1> empty{};
        for (size_t t = 0; t < empty.size(); ++t)
            InitMemTableFieldByType(static_cast<MemTableFieldTypeEnum>(t), empty[t]);
        return empty;
    }();
    const auto t = static_cast<size_t>(type);
    if (t < kEmpty.size()) return kEmpty[t];
    uniFieldValue other{};
    InitMemTableFieldByType(type, other);
    return other;
}

}  // namespace

void IEWriter::BlankIfPresent(int ie, MemTableFieldTypeEnum type) {
    // Nothing is added when no stream is set or the stream never had the IE.
    if (!m_streamBits || !m_streamBits->Test(ie)) return;
    // The stream has the IE: there is nothing to register.
    if (m_row) m_row->QuickAddIE(ie, EmptyValue(type));
}
