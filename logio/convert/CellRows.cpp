// Per-cell rows: a record that reports several measured cells gives the
// import one row per further cell, each carrying that cell's values under
// the first number of each per-cell group (the group's own cells follow it,
// cell i at first + 1 + i).
#include <iterator>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/IENumbers.h"

namespace {

// The groups of the serving cell's measured cells, and of the measurement
// block's cell list.
constexpr int kCellGroups[] = {5066, 5099, 5132, 5165, 5198};
constexpr int kMeasurementCellGroups[] = {5132, 5165};

constexpr int kCellsPerGroup = 32;

// Copied from the source as they are.
constexpr int kCopiedIEs[] = {kIEMessageID, kIELongitude, kIELatitude, kIENetworkMode};

}  // namespace

CMemDataRow* RecordConverter::ExtractCellRow(const CMemDataRow& source, int cellIndex,
                                             ImportStreamState* stream, int filterMode) {
    return ExtractRow(source, cellIndex, stream, filterMode, kCellGroups, std::size(kCellGroups));
}

CMemDataRow* RecordConverter::ExtractMeasurementCellRow(const CMemDataRow& source, int cellIndex,
                                                        ImportStreamState* stream,
                                                        int filterMode) {
    return ExtractRow(source, cellIndex, stream, filterMode, kMeasurementCellGroups,
                      std::size(kMeasurementCellGroups));
}

CMemDataRow* RecordConverter::ExtractRow(const CMemDataRow& source, int cellIndex,
                                         ImportStreamState* stream, int filterMode,
                                         const int* families, int familyCount) {
    if (!stream || cellIndex < 0) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveShortRow);
    m_writer.SetContext(stream, filterMode, row);
    row->SetSynFieldValue(stream->nSync);
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream->nSync));
    row->SetRecordTime(source.GetRecordTime());
    uniFieldValue v{};
    for (int ie : kCopiedIEs)
        if (source.GetIEValueByID(ie, v)) m_writer.WriteValue(ie, v);
    // A group holds 32 cells: a further index would read the next group.
    if (cellIndex >= kCellsPerGroup) familyCount = 0;
    for (int k = 0; k < familyCount; ++k) {
        const int base = families[k];
        if (m_writer.IsSelectedId(base) && source.GetIEValueByID(base + 1 + cellIndex, v))
            m_writer.WriteValue(base, v);
    }
    row->Shrink();
    return row;
}
