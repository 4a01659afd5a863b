// The converter's TD-SCDMA neighbour list and timeslot configuration, and
// the blanking of IE groups that a record no longer reports: a blanked IE
// gets the empty value of its field type, and only where the stream already
// has the IE, so that a column once present stays present without a stale value.
#include <algorithm>
#include <array>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/convert/TdValues.h"
#include "logio/host/Testdata.h"

using namespace td;

namespace {

// ---- neighbour list: cell i of at most 32
constexpr int kNeighbourMax = 32;
// Each is the IE of cell 0 in a 32-long family, so cell i's RSCP is 1205 + i. The 224 ISCP IEs
// from 1365 end at 1588, just below the measurement result families.
constexpr int kIENborCPI = 1141, kIENborUARFCN = 1173, kIENborRSCP = 1205, kIENborRn = 1237,
              kIENborQoffset = 1269, kIENborRSSI = 1109, kIENborPathLoss = 1301,
              kIENborTimeslots = 1333, kIENborISCP = 1365;
constexpr int kTimeslots = 7;
// The ISCP of timeslot t of cell i: (i + 195) * 7 + t, that is 1365 + 7 * i + t.
constexpr int NeighbourISCP(int i, int t) { return (i + 195) * kTimeslots + t; }

// ---- timeslot configuration
constexpr int kCodeMax = 96;
// Two 96-long families: data at 297..392 and code timeslot at 393..488.
constexpr int kIECodeTimeslot = 393, kIECodeData = 297;  // + n
// Seven-long families: 176..182, 183..189 and 191..197.
constexpr int kIEMidambleConfig = 176, kIEMidambleShift = 183, kIEDirection = 191;  // + t

// A value whose raw "absent" is written as no value: a neighbour the list
// names has every column.
Coded NoValueWhen(bool missing, int v) { return missing ? Coded{kCodeInvalid, 0} : Present(v); }
// Signed raw values: -1 absent, -2 invalid.
bool Missing(int raw) { return raw == kCodeAbsent || raw == kCodeInvalid; }

// Blanks an IE with the field type the IE table gives it.
void BlankByType(IEWriter& w, int ie) { w.BlankIfPresent(ie, g_memDataType.GetType(ie)); }

}  // namespace

// Null row or stream returns at once. Null cells, or a count of zero or less, write nothing and
// blank all 32 cells; a count above 32 is cut to 32.
void RecordConverter::WriteNeighbourList(int cellCount, const NCell_st* cells, CMemDataRow* row,
                                         ImportStreamState* stream, int filterMode) {
    if (!row || !stream) return;
    IEWriter& w = m_writer;
    w.SetContext(stream, filterMode, row);
    const bool basicOnly = w.IsBasicOnly();
    const int n = cells ? std::clamp(cellCount, 0, kNeighbourMax) : 0;
    // These four families are written whenever selected; the rest also need the writer not to be
    // basic-only.
    const bool cpi = w.IsSelectedId(kIENborCPI), uarfcn = w.IsSelectedId(kIENborUARFCN),
               rscp = w.IsSelectedId(kIENborRSCP), rn = w.IsSelectedId(kIENborRn);
    const bool qoffset = !basicOnly && w.IsSelectedId(kIENborQoffset),
               rssi = !basicOnly && w.IsSelectedId(kIENborRSSI),
               pathLoss = !basicOnly && w.IsSelectedId(kIENborPathLoss),
               timeslots = !basicOnly && w.IsSelectedId(kIENborTimeslots),
               iscp = !basicOnly && w.IsSelectedId(kIENborISCP);
    for (int i = 0; i < n; ++i) {
        const NCell_st& c = cells[i];
        if (cpi) Put(w, NoValueWhen(Missing(c.nCellParameterID), c.nCellParameterID), kIENborCPI + i);
        if (uarfcn) Put(w, NoValueWhen(Missing(c.nUARFCN), c.nUARFCN), kIENborUARFCN + i);
        // Missing is tested on the raw value, and the offset is applied only to a present one.
        if (rscp) Put(w, NoValueWhen(Missing(c.nRSCP), c.nRSCP - kRSCPOffset), kIENborRSCP + i);
        // 255 marks a missing value in these three columns.
        if (rn) Put(w, NoValueWhen(c.n1237 == 255, c.n1237), kIENborRn + i);
        if (qoffset) Put(w, NoValueWhen(c.n1269 == 255, c.n1269), kIENborQoffset + i);
        if (rssi) Put(w, NoValueWhen(Missing(c.nRSSI), c.nRSSI - kRSSIOffset), kIENborRSSI + i);
        if (pathLoss) Put(w, NoValueWhen(c.n1301 == 255, c.n1301), kIENborPathLoss + i);
        if (timeslots) {
            // A negative timeslot count blanks the cell's IE instead of writing it.
            if (c.nTimeslotCount < 0)
                BlankByType(w, kIENborTimeslots + i);
            else
                Put(w, Present(c.nTimeslotCount), kIENborTimeslots + i);
        }
        if (iscp) {
            // Rebuilt for each cell; a later entry for a timeslot overwrites an earlier one.
            std::array<int8_t, kTimeslots> byTimeslot;
            byTimeslot.fill(-1);
            for (const ISCP_st& e : c.vISCP)
                if (e.nTimeslot >= 0 && e.nTimeslot < kTimeslots)
                    byTimeslot[static_cast<size_t>(e.nTimeslot)] = e.nISCP;
            for (int t = 0; t < kTimeslots; ++t) {
                // Cell 2, timeslot 3 maps to 1365 + 14 + 3 = 1382.
                const Coded v = Rscp(byTimeslot[static_cast<size_t>(t)]);
                if (v.code == kCodeAbsent)
                    BlankByType(w, NeighbourISCP(i, t));
                else
                    Put(w, v, NeighbourISCP(i, t));
            }
        }
    }
    // Cells past the list are blanked, so a list shorter than before clears the columns of the
    // dropped cells.
    for (int k = n; k < kNeighbourMax; ++k) BlankNeighbour(k, row, stream, filterMode);
}

// An index outside 0..31 is ignored; when the writer is basic-only, only the first four families
// and no ISCP IEs are blanked.
void RecordConverter::BlankNeighbour(int index, CMemDataRow* row, ImportStreamState* stream,
                                     int filterMode) {
    if (!row || !stream || index < 0 || index >= kNeighbourMax) return;
    IEWriter& w = m_writer;
    w.SetContext(stream, filterMode, row);
    for (int base : {kIENborCPI, kIENborUARFCN, kIENborRSCP, kIENborRn}) BlankByType(w, base + index);
    if (w.IsBasicOnly()) return;
    for (int base : {kIENborQoffset, kIENborRSSI, kIENborPathLoss, kIENborTimeslots})
        BlankByType(w, base + index);
    for (int t = 0; t < kTimeslots; ++t) BlankByType(w, NeighbourISCP(index, t));
}

void RecordConverter::WriteTimeslotConfig(const CIE_TD_Code_List* codes, CMemDataRow* row,
                                          ImportStreamState* stream, int filterMode) {
    if (!codes || !row || !stream) return;
    IEWriter& w = m_writer;
    w.SetContext(stream, filterMode, row);
    static const CString kDirection("TimeslotDirection_0"),
        kMidambleConfig("MidambleConfiguration_0"), kMidambleShift("MidambleShift_0");
    const bool direction = !w.IsBasicOnly() && w.IsSelectedName(kDirection);
    const bool config = w.IsSelectedName(kMidambleConfig);
    const bool shift = w.IsSelectedName(kMidambleShift);

    // At most 96 entries are written.
    const int n = std::min<int>(static_cast<int>(codes->vEntries.size()), kCodeMax);
    unsigned timeslotsMet = 0;  // a timeslot named twice is written once
    for (int i = 0; i < n; ++i) {
        const CodeEntry_st& e = codes->vEntries[static_cast<size_t>(i)];
        // Code and data are written for every entry with no selection check; the code is narrowed
        // to int8 first, so a byte of 255 reaches Signed as -1.
        Put(w, Signed(static_cast<int8_t>(e.nCode)), kIECodeTimeslot + i);
        Put(w, Signed(e.nData), kIECodeData + i);
        // Timeslots 0..6 have their families; a seventh would fall on the next one.
        const int t = e.nTimeslot;
        // Entries with a timeslot outside 0..6 still get their code and data; a repeated timeslot
        // keeps the first entry's values.
        if (t < 0 || t >= kTimeslots || (timeslotsMet >> t & 1u)) continue;
        timeslotsMet |= 1u << t;
        if (direction) Put(w, Signed(e.nDirection), kIEDirection + t);
        if (config) Put(w, Signed(e.nMidambleConfig), kIEMidambleConfig + t);
        if (shift) Put(w, Signed(e.nMidambleShift), kIEMidambleShift + t);
    }
    // Blanks the unused code slots, then the three families of each timeslot no entry named, as
    // short fields.
    for (int k = n; k < kCodeMax; ++k) BlankCodeEntry(k, row, stream);
    for (int t = 0; t < kTimeslots; ++t) {
        if (timeslotsMet >> t & 1u) continue;
        for (int base : {kIEDirection, kIEMidambleConfig, kIEMidambleShift})
            w.BlankIfPresent(base + t, MEMTABLE_FIELD_SHORT);
    }
}

// The index is unused; only row and stream are set, and no filter mode is passed.
void RecordConverter::BlankTimeslotConfig(int, CMemDataRow* row, ImportStreamState* stream) {
    if (!row || !stream) return;
    IEWriter& w = m_writer;
    w.SetRow(row);
    w.SetStream(stream);
    for (int t = 0; t < kTimeslots; ++t)
        for (int base : {kIEMidambleConfig, kIEMidambleShift, kIEDirection})
            w.BlankIfPresent(base + t, MEMTABLE_FIELD_SHORT);
}

namespace {

// The IEs of entry k of a blanked group: base + k for each base.
template <size_t N>
void BlankEntry(IEWriter& w, CMemDataRow* row, ImportStreamState* stream, int index,
                const std::array<int, N>& bases) {
    // There is no upper bound on the index; callers keep it within the family lengths.
    if (!row || !stream || index < 0) return;
    w.SetRow(row);
    w.SetStream(stream);
    for (int base : bases) BlankByType(w, base + index);
}

}  // namespace

void RecordConverter::BlankCodeEntry(int index, CMemDataRow* row, ImportStreamState* stream) {
    // Indexed from 0, like the writes in WriteTimeslotConfig.
    BlankEntry(m_writer, row, stream, index, std::array{kIECodeTimeslot, kIECodeData});
}

void RecordConverter::BlankTransportChannel(int index, CMemDataRow* row,
                                            ImportStreamState* stream) {
    // Indexed by channel ID 1..32: channel 5 blanks 1038, 1005 and 940.
    BlankEntry(m_writer, row, stream, index, std::array{1033, 1000, 935});
}

void RecordConverter::BlankMeasurementResultEntry(int index, CMemDataRow* row,
                                                  ImportStreamState* stream) {
    // Indexed from 1, so 1588 + 1 = 1589 is the first result's IE.
    BlankEntry(m_writer, row, stream, index, std::array{1588, 1622, 1656, 1818, 1850});
}

void RecordConverter::BlankShortResultEntry(int index, CMemDataRow* row,
                                            ImportStreamState* stream) {
    // Indexed 5..15: 1953 + 5 = 1958 and 1966 + 5 = 1971; the families at 1942 and 1979 are
    // blanked too.
    BlankEntry(m_writer, row, stream, index, std::array{1942, 1953, 1966, 1979});
}

void RecordConverter::BlankChannelGroupEntry(int index, CMemDataRow* row,
                                             ImportStreamState* stream) {
    // Value j's base is 1994 + 32 * j, and entries are indexed from 1.
    constexpr std::array<int, 12> kBases = {1994,        1994 + 32,   1994 + 64,  1994 + 96,
                                            1994 + 128,  1994 + 160,  1994 + 192, 1994 + 224,
                                            1994 + 256,  1994 + 288,  1994 + 320, 1994 + 352};
    BlankEntry(m_writer, row, stream, index, kBases);
}

void RecordConverter::BlankConfigListEntry(int index, CMemDataRow* row,
                                           ImportStreamState* stream) {
    // 3723 + 1 = 3724 is the first list entry's IE.
    BlankEntry(m_writer, row, stream, index, std::array{3723, 3755, 3787});
}

void RecordConverter::BlankConfigShortEntry(int index, CMemDataRow* row,
                                            ImportStreamState* stream) {
    // Indexed 5..15, so 3815 + 5 = 3820.
    BlankEntry(m_writer, row, stream, index, std::array{3815, 3826});
}

void RecordConverter::BlankConfigLongEntry(int index, CMemDataRow* row,
                                           ImportStreamState* stream) {
    // Indexed from 1, so 3842 + 1 = 3843.
    BlankEntry(m_writer, row, stream, index, std::array{3842, 4098, 4354});
}
