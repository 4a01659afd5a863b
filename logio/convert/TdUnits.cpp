// The measurement-block and parameter-block units: the TD-SCDMA lists a test
// record carries for itself. Every list family obeys repeat-invalid: an entry
// absent now whose IE the stream already has is written as no value.
//
// Family bindings where a block names only a first number:
// - measured cells: cell i feeds 5133 + i and 5166 + i; the first IE of
//   each group (5132, 5165) is the family's selection number and the place
//   per-cell rows put one cell's value;
// - HSPA timeslots: entry i feeds 26612, 26618, 26624 + i (6 entries);
// - cell list: entry i feeds 4613, 4645, 21915 + i (32 entries);
// - 32-cell list: entry i feeds 26701 and 26733 + i;
// - parameter lists: value j of entry i feeds base + 200 * j + i, as many
//   values per entry as the list has families before the next list.
#include <algorithm>
#include <array>

#include "logio/convert/ConverterUnits.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/TdValues.h"
#include "logio/host/Testdata.h"

using namespace td;

namespace {

// ---- measurement list: up to 400 entries, families 400 apart
constexpr int kIEMeasListNum = 21355;
// The cap on how many entries of the measurement list and of the second list are read. When the
// measurement list is empty, it is also how many IEs of each family get blanked.
constexpr int kMeasListMax = 400;
constexpr int kFlagEntries = 32;  // entries that get nibbles and flags
// Entry i's high nibble goes to 5634 + i and its low nibble to 5667 + i, for the first
// kFlagEntries entries only.
constexpr int kIECellTypeBase = 5634, kIECellStateBase = 5667;
// Example: an entry with nFlags 0b10010 puts 1 at 5700 + i and at 5799 + i, and 0 in the other
// three families.
constexpr int kFlagBases[] = {5700, 5733, 5766, 5799, 5832};  // bits 4 .. 0
// When selected, these families get a present 0 for each flagged entry, whatever the entry holds.
constexpr int kReservedFlagBases[] = {5865, 5898};           // always 0

// One family of the measurement list: its first IE, the reader that turns an entry into a coded
// value, and whether the writer's basic-only mode drops it.
struct MeasListFamily {
    int base;
    Coded (*get)(const MeasListEntry_st&);
    bool detail;  // only when basic-only is clear
};
// Nine families. The first five are written in every mode; the last four are skipped when the
// writer is basic-only. The 21756 family also feeds the overlap mask used by the cell list.
constexpr MeasListFamily kMeasListFamilies[] = {
    {22556, [](const MeasListEntry_st& e) { return U16(e.n22556); }, false},
    {23356, [](const MeasListEntry_st& e) { return U16(e.n23356); }, false},
    {24556, [](const MeasListEntry_st& e) { return U16(e.n24556); }, false},
    {22156, [](const MeasListEntry_st& e) { return U8(e.n22156); }, false},
    {22956, [](const MeasListEntry_st& e) { return U8(e.n22956); }, false},
    {21356, [](const MeasListEntry_st& e) { return U16(e.n21356); }, true},
    {21756, [](const MeasListEntry_st& e) { return U8(e.n21756); }, true},
    {23756, [](const MeasListEntry_st& e) { return U8(e.n23756); }, true},
    {24156, [](const MeasListEntry_st& e) { return U8(e.n24156); }, true},
};
// The measurement-list family whose entries 159 to 190 are the same IEs as the cell list's 21915
// family.
constexpr int kIETimeslotFamily = 21756;

// ---- second list
constexpr int kIESecondListNum = 24956;
// Same shape as MeasListFamily but with no detail flag: every family of the second list is
// written.
struct SecondListFamily {
    int base;
    Coded (*get)(const SecondListEntry_st&);
};
constexpr SecondListFamily kSecondListFamilies[] = {
    {24957, [](const SecondListEntry_st& e) { return U16(e.n24957); }},
    {25357, [](const SecondListEntry_st& e) { return U16(e.n25357); }},
    {25757, [](const SecondListEntry_st& e) { return U8(e.n25757); }},
    {26157, [](const SecondListEntry_st& e) { return U8(e.n26157); }},
};

// ---- measured cells: groups of 33, the per-cell values one above the group's number
constexpr int kIECellParaNum = 5065;
// The group numbers act only as selection numbers. Cell i's values go one above, so cell 0's CPI
// lands at 5133 and cell 31's at 5164, just below the SyncID group at 5165.
constexpr int kIECellParaCPI = 5132, kIECellParaSyncID = 5165;
// Caps the cell parameter list, the cell list and the 32-cell list. It also sets the width of the
// overlap window, which gives one mask bit per cell-list entry.
constexpr int kCellMax = 32;

// ---- cell list
constexpr int kIECellListRSCP = 4613, kIECellListCPI = 4645, kIECellListState = 21915;
// The cell list's third family lies inside the measurement list's timeslot
// family: entry i of the one is entry 159 + i of the other.
constexpr int kOverlapFirst = kIECellListState - kIETimeslotFamily;

// ---- HSPA timeslots
constexpr int kHSTimeslotMax = 6;

// ---- parameter lists: values per entry before the next list's families
constexpr int kParamValues[5] = {5, 9, 5, 5, 16};
// Value j of an entry sits 200 IEs above value j - 1. Example: value 2 of entry 3 in list 1 goes
// to kBases[1] + 400 + 3.
constexpr int kParamStride = 200;
// Entries read from each parameter list; later entries are ignored.
constexpr int kParamEntryMax = 200;

// A family of a list: the entries written, absent ones by repeat-invalid.
template <class Entries, class Get>
void WriteFamily(IEWriter& w, const ImportStreamState& stream, int base, const Entries& entries,
                 int n, Get get) {
    // Only the base IE's selection is checked, and it decides for the whole family. The members
    // base + i are not checked one by one.
    if (!w.IsSelectedId(base)) return;
    // Only the first n entries are written. RepeatInvalid turns an absent value into invalid when
    // the stream has already carried that IE.
    for (int i = 0; i < n; ++i)
        Put(w, RepeatInvalid(get(entries[static_cast<size_t>(i)]), stream, base + i), base + i);
}

// Blanks count IEs starting at base, each one only if the stream already has it.
void BlankFamily(IEWriter& w, int base, int count) {
    // The type is looked up once, and the base IE's type is used for every member of the family.
    const MemTableFieldTypeEnum type = g_memDataType.GetType(base);
    for (int i = 0; i < count; ++i) w.BlankIfPresent(base + i, type);
}

}  // namespace

// Returns true only when the row gained IEs during this call. Each optional block of the record is
// read in a fixed order, and each missing pointer is skipped. The measurement list must run before
// the cell list: it fills overlapWritten, which the cell list reads later. The second record
// argument is not used.
bool MeasurementBlockUnit::ConvertMeasurementBlocks(CTestdataBase* record, CTestdataBase*,
                                                    CMemDataRow* row, ImportStreamState* stream,
                                                    int filterMode) {
    // The context is set before the null checks, so the writer holds this call's stream, filter
    // and row even on an early false return.
    m_writer.SetContext(stream, filterMode, row);
    if (!record || !row || !stream) return false;
    IEWriter& w = m_writer;
    const ImportStreamState& s = *stream;
    // Compared with the final count to produce the return value.
    const int before = row->GetIECount();
    const bool basicOnly = w.IsBasicOnly();
    // The timeslot entries 159 .. 190 the measurement list wrote (see below).
    uint32_t overlapWritten = 0;

    // A single byte, written only when its IE is selected.
    if (const CIE_TD_First_Byte* b = record->m_pTDFirstByte) PutIfSelected(w, U8(b->n4610), 4610);

    if (const CIE_TD_Meas_List* b = record->m_pTDMeasList) {
        const int count = static_cast<int>(b->vEntries.size());
        // The count is written as a present value even when it is 0.
        PutIfSelected(w, Present(count), kIEMeasListNum);
        // An empty list blanks all nine value families over 400 IEs and every nibble and flag
        // family over 32 IEs, wherever the stream already has them. This ignores the basic-only
        // mode. After that, n and flagged are 0, so the loops below write nothing.
        if (count == 0) {
            for (const MeasListFamily& f : kMeasListFamilies) BlankFamily(w, f.base, kMeasListMax);
            for (int base : {kIECellTypeBase, kIECellStateBase}) BlankFamily(w, base, kFlagEntries);
            for (int base : kFlagBases) BlankFamily(w, base, kFlagEntries);
            for (int base : kReservedFlagBases) BlankFamily(w, base, kFlagEntries);
        }
        // Entries past 400 are dropped. All families and the overlap scan use this same n.
        const int n = std::min(count, kMeasListMax);
        for (const MeasListFamily& f : kMeasListFamilies) {
            // In basic-only mode the detail families are neither written nor scanned, so
            // overlapWritten stays 0.
            if (f.detail && basicOnly) continue;
            WriteFamily(w, s, f.base, b->vEntries, n, f.get);
            // An entry i from 159 to 190 counts as written when its byte is not 255 or the stream
            // has 21756 + i. It sets bit i - 159. Example: with n = 170, bits 0 to 10 can be set.
            // With n ≤ 159 the mask stays 0.
            if (f.base == kIETimeslotFamily && w.IsSelectedId(f.base))
                for (int i = kOverlapFirst; i < std::min(n, kOverlapFirst + kCellMax); ++i)
                    if (b->vEntries[static_cast<size_t>(i)].n21756 != 255 ||
                        s.ieBits.Test(f.base + i))
                        overlapWritten |= 1u << (i - kOverlapFirst);
        }
        // Nibble and flag families cover the first 32 entries and are always written as present,
        // without RepeatInvalid.
        const int flagged = std::min(n, kFlagEntries);
        // Example: nNibbles 0x3A gives 3 with shift 4 and 10 with shift 0.
        auto nibbles = [&](int base, int shift) {
            if (!w.IsSelectedId(base)) return;
            for (int i = 0; i < flagged; ++i)
                Put(w, Present(b->vEntries[static_cast<size_t>(i)].nNibbles >> shift & 0xF), base + i);
        };
        nibbles(kIECellTypeBase, 4);
        nibbles(kIECellStateBase, 0);
        // bit 0 reads the highest of the five bits (shift 4) and bit 4 reads the lowest (shift 0).
        for (int bit = 0; bit < 5; ++bit) {
            const int base = kFlagBases[bit];
            if (!w.IsSelectedId(base)) continue;
            for (int i = 0; i < flagged; ++i)
                Put(w, Present(b->vEntries[static_cast<size_t>(i)].nFlags >> (4 - bit) & 1), base + i);
        }
        for (int base : kReservedFlagBases) {
            if (!w.IsSelectedId(base)) continue;
            for (int i = 0; i < flagged; ++i) Put(w, Present(0), base + i);
        }
    }

    // Unlike the measurement list, an empty second list blanks nothing: with n = 0 only the count
    // is written.
    if (const CIE_TD_Second_List* b = record->m_pTDSecondList) {
        const int count = static_cast<int>(b->vEntries.size());
        PutIfSelected(w, Present(count), kIESecondListNum);
        const int n = std::min(count, kMeasListMax);
        for (const SecondListFamily& f : kSecondListFamilies)
            WriteFamily(w, s, f.base, b->vEntries, n, f.get);
    }

    // Count at 5065, then two families of up to 32 cells. The per-cell IEs are one above the
    // selection number, as the binding notes describe.
    if (const CIE_TD_Cell_Para_List* b = record->m_pTDCellParaList) {
        const int count = static_cast<int>(b->vCells.size());
        PutIfSelected(w, Present(count), kIECellParaNum);
        const int n = std::min(count, kCellMax);
        if (w.IsSelectedId(kIECellParaCPI))
            for (int i = 0; i < n; ++i)
                Put(w, RepeatInvalid(U8(b->vCells[static_cast<size_t>(i)].n5132), s, kIECellParaCPI + 1 + i),
                    kIECellParaCPI + 1 + i);
        if (w.IsSelectedId(kIECellParaSyncID))
            for (int i = 0; i < n; ++i)
                Put(w, RepeatInvalid(U8(b->vCells[static_cast<size_t>(i)].n5165), s, kIECellParaSyncID + 1 + i),
                    kIECellParaSyncID + 1 + i);
    }

    // Signed maps raw -1 to absent and -2 to invalid; other values are written as they are.
    if (const CIE_TD_Quality* b = record->m_pTDQuality) {
        PutIfSelected(w, Signed(b->n5248), 5248);
        PutIfSelected(w, Signed(b->n26608), 26608);
        PutIfSelected(w, Signed(b->n26609), 26609);
        PutFIfSelected(w, Float(b->f5249), 5249);
    }

    // Up to 6 entries feed three Rscp families. Rscp subtracts 116 from the raw signed byte, so
    // raw 20 becomes -96 dBm. An absent raw value keeps its absent code.
    if (const CIE_TD_Timeslot_List* b = record->m_pTDTimeslotList) {
        PutFIfSelected(w, Float(b->f26610), 26610);
        PutIfSelected(w, Signed(b->n26611), 26611);
        const int n = std::min<int>(static_cast<int>(b->vEntries.size()), kHSTimeslotMax);
        WriteFamily(w, s, 26612, b->vEntries, n, [](const TimeslotEntry_st& e) { return Rscp(e.n26612); });
        WriteFamily(w, s, 26618, b->vEntries, n, [](const TimeslotEntry_st& e) { return Rscp(e.n26618); });
        WriteFamily(w, s, 26624, b->vEntries, n, [](const TimeslotEntry_st& e) { return Rscp(e.n26624); });
    }

    // Ten consecutive IEs, 26632 to 26641.
    if (const CIE_TD_Ten_Values* b = record->m_pTDTenValues)
        for (int k = 0; k < 10; ++k) PutIfSelected(w, Signed(b->nValue[k]), 26632 + k);

    if (const CIE_TD_Two_Values* b = record->m_pTDTwoValues) {
        PutIfSelected(w, Signed(b->n26642), 26642);
        PutIfSelected(w, Signed(b->n26643), 26643);
    }

    if (const CIE_TD_Three_Values* b = record->m_pTDThreeValues) {
        PutIfSelected(w, Signed(b->n5254), 5254);
        PutFIfSelected(w, Float(b->f5253), 5253);
        Put(w, Signed(b->n5255), 5255);  // unfiltered
    }

    // Two single values, then three families of up to 32 entries. The third family yields to the
    // measurement list wherever the overlap mask says so.
    if (const CIE_TD_Cell_List* b = record->m_pTDCellList) {
        PutIfSelected(w, Signed(b->n4612), 4612);
        PutIfSelected(w, Signed(b->n4699), 4699);
        const int n = std::min<int>(static_cast<int>(b->vEntries.size()), kCellMax);
        WriteFamily(w, s, kIECellListRSCP, b->vEntries, n,
                    [](const CellListEntry_st& e) { return Rscp(e.n4613); });
        WriteFamily(w, s, kIECellListCPI, b->vEntries, n,
                    [](const CellListEntry_st& e) { return U8(e.n4645); });
        // Where the measurement list has written the same IE, its value stays
        // the only one: a row holds one value per IE.
        if (w.IsSelectedId(kIECellListState))
            for (int i = 0; i < n; ++i) {
                // Bit i is set only when the measurement list already wrote 21756 + 159 + i, which
                // is the same IE as 21915 + i. Without a measurement list block the mask is 0 and
                // every entry is written.
                if (overlapWritten >> i & 1u) continue;
                const int ie = kIECellListState + i;
                Put(w, RepeatInvalid(U8(b->vEntries[static_cast<size_t>(i)].n21915), s, ie), ie);
            }
    }

    // Unlike the other lists, the count written here is the capped n. For example, 40 entries
    // write 32 to 26668.
    if (const CIE_TD_Cell32_List* b = record->m_pTDCell32List) {
        const int count = static_cast<int>(b->vEntries.size());
        const int n = std::min(count, kCellMax);
        PutIfSelected(w, Present(n), 26668);
        WriteFamily(w, s, 26701, b->vEntries, n, [](const Cell32Entry_st& e) { return U8(e.n26701); });
        WriteFamily(w, s, 26733, b->vEntries, n, [](const Cell32Entry_st& e) { return U16(e.n26733); });
    }

    if (const CIE_TD_Three_Values_B* b = record->m_pTDThreeValuesB) {
        PutIfSelected(w, Signed(b->n5251), 5251);
        PutIfSelected(w, Signed(b->n5252), 5252);
        PutFIfSelected(w, Float(b->f5250), 5250);
    }

    if (const CIE_TD_Four_Values* b = record->m_pTDFourValues) {
        PutIfSelected(w, Signed(b->n5247), 5247);
        PutIfSelected(w, Signed(b->n5256), 5256);
        PutIfSelected(w, Signed(b->n5258), 5258);
        PutFIfSelected(w, Float(b->f5257), 5257);
    }

    if (const CIE_TD_Last_Two* b = record->m_pTDLastTwo) {
        // 4611 is written only when nFlag is 1. 5259 is written regardless of the flag.
        if (b->nFlag == 1) PutIfSelected(w, U16(b->n4611), 4611);
        PutIfSelected(w, U16(b->n5259), 5259);
    }
    // Any IE written by any block above makes this true, including blanks and the unfiltered 5255.
    return row->GetIECount() != before;
}

// Works like ConvertMeasurementBlocks but returns nothing. The context is set before the null
// checks for the same reason.
void ParameterBlockUnit::ConvertParameterBlocks(CTestdataBase* record, CTestdataBase*,
                                                CMemDataRow* row, ImportStreamState* stream,
                                                int filterMode) {
    m_writer.SetContext(stream, filterMode, row);
    if (!record || !row || !stream) return;
    IEWriter& w = m_writer;
    const ImportStreamState& s = *stream;

    // Ten consecutive IEs from 21255, read with the conversion each field needs: Signed, U16 or
    // U8.
    if (const CIE_TD_Param_Ten* b = record->m_pTDParamTen) {
        const Coded values[10] = {Signed(b->n21255), U16(b->n21256), Signed(b->n21257),
                                  U16(b->n21258),    Signed(b->n21259), U16(b->n21260),
                                  Signed(b->n21261), U16(b->n21262), Signed(b->n21263),
                                  U8(b->n21264)};
        for (int k = 0; k < 10; ++k) PutIfSelected(w, values[k], 21255 + k);
    }

    // Five lists. In entry i of a list, value j goes to kBases[list] + 200 * j + i. Each list has
    // kParamValues[list] values per entry.
    if (const CIE_TD_Param_Lists* b = record->m_pTDParamLists) {
        for (int list = 0; list < 5; ++list) {
            const auto& entries = b->vList[list];
            const int n = std::min<int>(static_cast<int>(entries.size()), kParamEntryMax);
            // Each value family is selected on its own base, so one column of values can be
            // skipped while the others are written.
            for (int j = 0; j < kParamValues[list]; ++j) {
                const int base = CIE_TD_Param_Lists::kBases[list] + kParamStride * j;
                if (!w.IsSelectedId(base)) continue;
                for (int i = 0; i < n; ++i) {
                    const auto& values = entries[static_cast<size_t>(i)].vValues;
                    // An entry with fewer values than its list expects yields absent for the
                    // missing ones, which RepeatInvalid may then turn into invalid.
                    const Coded c = static_cast<size_t>(j) < values.size()
                                        ? Signed(values[static_cast<size_t>(j)])
                                        : Coded{kCodeAbsent, 0};
                    // PutByType writes a float or an integer depending on the IE's type in the
                    // table.
                    PutByType(w, RepeatInvalid(c, s, base + i), base + i);
                }
            }
        }
    }

    if (const CIE_TD_Param_Singles* b = record->m_pTDParamSingles) {
        // Six consecutive IEs from 21249.
        for (int k = 0; k < 6; ++k) PutIfSelected(w, Signed(b->n21249[k]), 21249 + k);
        // The raw value counts in steps of 0.05.
        const CodedF raw = Float(b->f21138);
        // The table's type for 21138 picks the form. Raw 300 gives 15.0 as a float and 15 as an
        // integer. Raw 7 gives 0.35 as a float but 0 as an integer, because the cast truncates.
        // The code of raw passes through unchanged.
        if (w.IsSelectedId(21138)) {
            if (g_memDataType.GetType(21138) == MEMTABLE_FIELD_FLOAT)
                PutF(w, {raw.code, raw.value * 0.05f}, 21138);
            else
                Put(w, {static_cast<int>(raw.code), static_cast<int>(raw.value * 0.05f)}, 21138);
        }
        // Selection is checked per IE here, unlike the families above, which check only their
        // base.
        for (int k = 0; k < 3; ++k)
            if (w.IsSelectedId(21139 + k)) PutByType(w, Signed(b->n21139[k]), 21139 + k);
        PutIfSelected(w, Signed(b->n21166), 21166);
        for (int k = 0; k < 9; ++k) PutIfSelected(w, Signed(b->n21240[k]), 21240 + k);
        for (int k = 0; k < 13; ++k) PutIfSelected(w, Signed(b->n21207[k]), 21207 + k);
        PutIfSelected(w, Signed(b->n5930), 5930);
        PutIfSelected(w, Signed(b->n5931), 5931);
    }
}

// Counts, per present list, its capped entries times its number of families. The measurement list
// also counts 9 flag-type families of 32 (two nibble, five flag, two reserved). Example: 10
// measurement entries add 90 + 288 = 378. A fixed 160 is then added for the single values.
int td::EstimateListValues(const CTestdataBase& r) {
    size_t n = 0;
    if (r.m_pTDMeasList)
        n += std::min<size_t>(r.m_pTDMeasList->vEntries.size(), kMeasListMax) * 9 + kFlagEntries * 9;
    if (r.m_pTDSecondList) n += std::min<size_t>(r.m_pTDSecondList->vEntries.size(), kMeasListMax) * 4;
    if (r.m_pTDCellParaList) n += std::min<size_t>(r.m_pTDCellParaList->vCells.size(), kCellMax) * 2;
    if (r.m_pTDCellList) n += std::min<size_t>(r.m_pTDCellList->vEntries.size(), kCellMax) * 3;
    if (r.m_pTDCell32List) n += std::min<size_t>(r.m_pTDCell32List->vEntries.size(), kCellMax) * 2;
    if (r.m_pTDParamLists)
        for (int list = 0; list < 5; ++list)
            n += std::min<size_t>(r.m_pTDParamLists->vList[list].size(), kParamEntryMax) *
                 static_cast<size_t>(kParamValues[list]);
    if (r.m_pTDTrCHLists)
        for (const TrCHFamily_st& f : r.m_pTDTrCHLists->vFamilies) n += std::min<size_t>(f.vValues.size(), 36);
    // At most 20 allocation entries, 8 values each.
    if (r.m_pTDAllocList) n += std::min<size_t>(r.m_pTDAllocList->vEntries.size(), 20) * 8;
    constexpr size_t kSingles = 160;  // the small blocks and counts
    return static_cast<int>(n + kSingles);
}
