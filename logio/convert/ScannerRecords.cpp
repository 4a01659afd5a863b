// Rows of scanner records: the PCCPCH, DwPCH and RSSI families of a scanner
// block, the summary of a scan with the stream's memory of its cells, and the
// LTE scanner's lists. The TD-SCDMA scanner families are selected by name.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "logio/convert/FieldValues.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/Testdata.h"

namespace {

// One scanner family: the selection name it is matched by, and the IE of member 0. Member i is
// written to base + i.
struct Family {
    const char* name;
    int base;
};

// Index of a family in kFamilies.
enum FamilyIndex {
    kCellParameterID,
    kPCCPCH_RSCP,
    kPCCPCH_CIR,
    kPCCPCH_ISCP,
    kPCCPCH_EcIo,
    kPCCPCH_SIR,
    kPCCPCH_Timing,
    kUARFCN,
    kSYNC_DL,
    kDwPCH_RSCP,
    kDwPCH_CIR,
    kDwPCH_ISCP,
    kDwPCH_EcIo,
    kDwPCH_Timing,
    kRSSI_TS0,
    kRSSI_DwPTS,
    // Six consecutive indices, TS1 through TS6, matching the six RSSI_TS entries of kFamilies.
    // kRSSI_Frame is therefore 22 and kFamilyCount is 24.
    kRSSI_TS1,  // .. kRSSI_TS1 + 5 for TS6
    kRSSI_Frame = kRSSI_TS1 + 6,
    kUARFCN_RSSI,
    kFamilyCount
};

// The entries must follow FamilyIndex order, since the enum indexes this table. The cell families
// lie 38 apart and the RSSI families 76 apart. For example, the RSCP of PCCPCH cell 5 goes to 2710
// + 5 = 2715.
constexpr Family kFamilies[kFamilyCount] = {
    {"CellParameterID_Scan", 2500}, {"PCCPCH_RSCP_Scan", 2710},  {"PCCPCH_CIR_Scan", 2748},
    {"PCCPCH_ISCP_Scan", 2786},     {"PCCPCH_EcIo_Scan", 2824},  {"PCCPCH_SIR_Scan", 2862},
    {"PCCPCH_Timing_Scan", 2894},   {"UARFCN_Scan", 2436},       {"SYNC_DL_Scan", 2468},
    {"DwPCH_RSCP_Scan", 2532},      {"DwPCH_CIR_Scan", 2570},    {"DwPCH_ISCP_Scan", 2608},
    {"DwPCH_EcIo_Scan", 2646},      {"DwPCH_Timing_Scan", 2678}, {"RSSI_TS0_Scan", 2926},
    {"RSSI_DwPTS_Scan", 3002},      {"RSSI_TS1_Scan", 3078},     {"RSSI_TS2_Scan", 3154},
    {"RSSI_TS3_Scan", 3230},        {"RSSI_TS4_Scan", 3306},     {"RSSI_TS5_Scan", 3382},
    {"RSSI_TS6_Scan", 3458},        {"RSSI_Frame_Scan", 3534},   {"UARFCN_RSSI_Scan", 3610},
};
// Each family takes one bit of the 32-bit m_scannerFamilies.
static_assert(kFamilyCount <= 32);

// Members of a family: cells of a block, frequencies of the RSSI list.
constexpr size_t kCellsPerRecord = 32;
// This matches the 76-number spacing of the RSSI family bases.
constexpr size_t kRssiFrequencies = 76;

// Scanner block kinds whose type 8 records carry measurements.
constexpr uint8_t kMeasuringKinds[] = {0, 2, 3, 5, 6};

// The spectrum points a row takes.
constexpr size_t kSpectrumPoints = 800;

constexpr int kIEFFTPower = 3686;
constexpr int kIEFFTUARFCN = 3687;
// Integer division truncates, so 2010800000 Hz gives UARFCN 10054.
constexpr uint32_t kHzPerUARFCN = 200000;

// The LTE scanner's lists: seven families 32 apart.
constexpr int kLteScanFamilyStep = 32;
// This matches kLteScanFamilyStep, so the entries of one family never reach the next family.
constexpr size_t kLteScanEntries = 32;

// Values of the short header of a scanner row.
constexpr int kShortHeaderValues = 6;

// The most values the scanner parts of a record write.
int ScannerValues(const CTestdataBase& r) {
    size_t n = 0;
    if (const CIE_Scanner_Info* b = r.m_pScannerInfo) {
        // Two FFT IEs, 7 values per PCCPCH cell, 7 per DwPCH cell, 10 per RSSI frequency (TS0,
        // DwPTS, six slots, frame, UARFCN) and 3 per summary cell, with each list capped as the
        // writers cap it. Four PCCPCH cells and two RSSI frequencies give 2 + 28 + 20 = 50.
        n += 2 + 7 * std::min(b->vPCCPCH.size(), kCellsPerRecord) +
             7 * std::min(b->vDwPCH.size(), kCellsPerRecord) +
             10 * std::min(b->vRSSI.size(), kRssiFrequencies) +
             3 * std::min(b->vSummary.size(), kCellsPerRecord);
    }
    if (const CIE_LTE_Scan_List* l = r.m_pLTEScanList)
        for (const auto& list : l->vList) n += 7 * std::min(list.size(), kLteScanEntries);
    return static_cast<int>(n);
}

// A measurement truncated toward zero to 16 bits; -255 when it does not fit.
int Trunc16(float v) {
    // The negated test also sends NaN to kNoValue. 32767.9 gives 32767, -32768.5 gives -32768, and
    // 40000 gives kNoValue.
    if (!(v > -32769.0f && v < 32768.0f)) return kNoValue;
    return static_cast<int>(v);
}
// An RSSI of exactly 0 is none.
int Rssi(float v) { return v == 0.0f ? kNoValue : Trunc16(v); }

}  // namespace

// Bit f is set when the selection map holds family f's name. With no selection all bits stay
// clear, so a kFilterSelected scan writes no family values.
void RecordConverter::CacheScannerSelection() {
    m_scannerFamilies = 0;
    const ImpIESettingMap* selection = m_writer.GetSelection();
    if (!selection) return;
    for (int f = 0; f < kFamilyCount; ++f)
        if (selection->count(kFamilies[f].name)) m_scannerFamilies |= 1u << f;
}

namespace {

// Writes the members of the scanner families into one row: the selection
// taken once, the row grown once, each value in its IE's field type.
class FamilyWriter {
public:
    FamilyWriter(CMemDataRow& row, ImportStreamState& stream, uint32_t selected)
        : m_row(row), m_stream(stream), m_selected(selected) {}
    void Reserve(size_t values) { m_row.Reserve(m_row.GetIECount() + static_cast<int>(values)); }
    // The family bit decides whether anything is written. An IE is registered with the stream only
    // the first time its bit in ieBits is clear, which keeps repeated members from registering
    // again.
    void operator()(int family, size_t i, int value) {
        if (!(m_selected >> family & 1u)) return;
        const int ie = kFamilies[family].base + static_cast<int>(i);
        // Values are appended directly, so the writer's own selection checks do not apply here,
        // only the family bits.
        m_row.QuickAddIE(ie, NumberFieldValue(ie, value));
        if (!m_stream.ieBits.Test(ie)) IEWriter::Register(m_stream, ie);
    }

private:
    CMemDataRow& m_row;
    ImportStreamState& m_stream;
    uint32_t m_selected;
};

}  // namespace

CMemDataRow* RecordConverter::ConvertScannerRecord(CTestdataBase* record, ImportStreamState* stream,
                                                   int filterMode) {
    if (!record || !stream) return nullptr;
    auto* row = new CConvertedRow();
    // Room for every value the record may give, so the row grows only once.
    row->Reserve(std::max(kReserveTestRow, kShortHeaderValues + ScannerValues(*record)));
    m_writer.SetContext(stream, filterMode, row);
    WriteShortHeader(row, *record, *stream, false);
    const CIE_Scanner_Info* scanner = record->m_pScannerInfo;
    // Summary records, scanner records whose block kind is a measuring kind, and test subtype 16
    // (the LTE lists) each get their part. Any other record gets the short header only.
    if (record->m_nRecordType == RECORD_SCANNER_SUMMARY) {
        WriteScannerSummary(row, record, stream, filterMode);
    } else if (record->m_nRecordType == RECORD_SCANNER && scanner &&
               std::find(std::begin(kMeasuringKinds), std::end(kMeasuringKinds), scanner->nModel) !=
                   std::end(kMeasuringKinds)) {
        WriteScannerMeasurements(row, record, stream, filterMode);
    } else if (record->m_nRecordType == RECORD_TEST && record->m_nSubType == 16) {
        // The host's list of the record's IEs (mode 8) is a const query whose
        // result nobody reads; the lists are written from the record itself.
        WriteScannerIEList(row, record, stream, filterMode);
    }
    // The writer is detached so it no longer refers to the row being handed out.
    m_writer.SetRow(nullptr);
    row->Shrink();
    return row;
}

void RecordConverter::WriteScannerMeasurements(CMemDataRow* row, CTestdataBase* record,
                                               ImportStreamState* stream, int filterMode) {
    if (!row || !record || !stream || !record->m_pScannerInfo) return;
    m_writer.SetContext(stream, filterMode, row);
    const CIE_Scanner_Info& b = *record->m_pScannerInfo;
    const size_t pccpch = std::min(b.vPCCPCH.size(), kCellsPerRecord);
    const size_t dwpch = std::min(b.vDwPCH.size(), kCellsPerRecord);
    const size_t rssi = std::min(b.vRSSI.size(), kRssiFrequencies);
    // Outside kFilterSelected every family bit is set, so all families are written.
    FamilyWriter write(*row, *stream, filterMode == kFilterSelected ? m_scannerFamilies : ~0u);
    write.Reserve(2 + 7 * pccpch + 7 * dwpch + 10 * rssi);

    // The spectrum is capped at kSpectrumPoints values.
    if (!b.vSpectrum.empty())
        row->SetFFTReport(b.vSpectrum.data(),
                          static_cast<int>(std::min(b.vSpectrum.size(), kSpectrumPoints)));
    // The two FFT IEs are checked one by one through the writer's selection, not through the
    // family bits.
    if (b.bHasFrequency) {
        if (m_writer.IsSelectedId(kIEFFTPower))
            m_writer.WriteValue(kIEFFTPower,
                                NumberFieldValue(kIEFFTPower, Trunc16(b.fFrequencySecond)));
        if (m_writer.IsSelectedId(kIEFFTUARFCN))
            m_writer.WriteValue(
                kIEFFTUARFCN,
                NumberFieldValue(kIEFFTUARFCN, static_cast<int>(b.nFrequency / kHzPerUARFCN)));
    }
    // Cell i of each PCCPCH family goes to that family's base + i. kCellsPerRecord caps i below
    // 32, inside the 38-number spacing.
    for (size_t i = 0; i < pccpch; ++i) {
        const ScanPCCPCH_st& c = b.vPCCPCH[i];
        write(kCellParameterID, i, c.nCellParameterID);
        write(kPCCPCH_RSCP, i, Trunc16(c.fRSCP));
        write(kPCCPCH_CIR, i, Trunc16(c.fCIR));
        write(kPCCPCH_ISCP, i, Trunc16(c.fISCP));
        write(kPCCPCH_EcIo, i, Trunc16(c.fEcIo));
        write(kPCCPCH_SIR, i, Trunc16(c.fSIR));
        write(kPCCPCH_Timing, i, Trunc16(c.fTiming));
    }
    for (size_t i = 0; i < dwpch; ++i) {
        const ScanDwPCH_st& c = b.vDwPCH[i];
        write(kUARFCN, i, c.nUARFCN);
        write(kSYNC_DL, i, c.nSyncDL);
        write(kDwPCH_RSCP, i, Trunc16(c.fRSCP));
        write(kDwPCH_CIR, i, Trunc16(c.fCIR));
        write(kDwPCH_ISCP, i, Trunc16(c.fISCP));
        write(kDwPCH_EcIo, i, Trunc16(c.fEcIo));
        write(kDwPCH_Timing, i, Trunc16(c.fTiming));
    }
    for (size_t k = 0; k < rssi; ++k) {
        const ScanRSSI_st& f = b.vRSSI[k];
        write(kRSSI_TS0, k, Rssi(f.fTS0));
        write(kRSSI_DwPTS, k, Rssi(f.fDwPTS));
        // Slot ts is written under family kRSSI_TS1 + ts, so TS1 through TS6 each have their own
        // family.
        for (int ts = 0; ts < 6; ++ts) write(kRSSI_TS1 + ts, k, Rssi(f.fTS[ts]));
        write(kRSSI_Frame, k, Rssi(f.fFrame));
        write(kUARFCN_RSSI, k, f.nUARFCN);
    }
}

// Each summary cell writes three families and is also kept in stream->scannerCells under
// ComposeFreqCPI of its frequency and cell parameter ID. A later summary with the same key
// overwrites the entry. The memory is updated whatever the selection, and an RSCP that does not
// fit is stored as kNoValue.
void RecordConverter::WriteScannerSummary(CMemDataRow* row, CTestdataBase* record,
                                          ImportStreamState* stream, int filterMode) {
    if (!row || !record || !stream || !record->m_pScannerInfo) return;
    m_writer.SetContext(stream, filterMode, row);
    const CIE_Scanner_Info& b = *record->m_pScannerInfo;
    const size_t cells = std::min(b.vSummary.size(), kCellsPerRecord);
    const size_t rssi = std::min(b.vRSSI.size(), kRssiFrequencies);
    FamilyWriter write(*row, *stream, filterMode == kFilterSelected ? m_scannerFamilies : ~0u);
    // Three values per summary cell and two per RSSI frequency.
    write.Reserve(3 * cells + 2 * rssi);
    for (size_t i = 0; i < cells; ++i) {
        const ScanSummaryCell_st& c = b.vSummary[i];
        const int rscp = Trunc16(c.fRSCP);
        write(kUARFCN, i, c.nUARFCN);
        write(kCellParameterID, i, c.nCellParameterID);
        write(kPCCPCH_RSCP, i, rscp);
        stream->scannerCells[ComposeFreqCPI(c.nUARFCN, c.nCellParameterID)] =
            ImportStreamState::CellMemory{static_cast<int16_t>(rscp),
                                          static_cast<int16_t>(c.nCellParameterID),
                                          static_cast<int16_t>(c.nUARFCN)};
    }
    for (size_t k = 0; k < rssi; ++k) {
        write(kUARFCN_RSSI, k, b.vRSSI[k].nUARFCN);
        write(kRSSI_Frame, k, Rssi(b.vRSSI[k].fFrame));
    }
}

void RecordConverter::WriteScannerIEList(CMemDataRow* row, CTestdataBase* record,
                                         ImportStreamState* stream, int filterMode) {
    if (!row || !record || !record->m_pLTEScanList) return;
    m_writer.SetContext(stream, filterMode, row);
    for (size_t k = 0; k < std::size(CIE_LTE_Scan_List::kBases); ++k) {
        const auto& list = record->m_pLTEScanList->vList[k];
        const size_t n = std::min(list.size(), kLteScanEntries);
        // An empty list writes nothing and skips the selection checks.
        if (n == 0) continue;
        // Each family is selected by its first member.
        bool selected[7];
        // Family f of list k starts at kBases[k] + f * 32, and only that first member is looked
        // up, once per list. Entry 3's RSRP (family 2) then goes to kBases[k] + 3 + 64.
        for (int f = 0; f < 7; ++f)
            selected[f] =
                m_writer.IsSelectedId(CIE_LTE_Scan_List::kBases[k] + f * kLteScanFamilyStep);
        for (size_t i = 0; i < n; ++i) {
            const LTEScanCell_st& c = list[i];
            const int at = CIE_LTE_Scan_List::kBases[k] + static_cast<int>(i);
            auto write = [&](int f, int value) {
                const int ie = at + f * kLteScanFamilyStep;
                if (selected[f]) m_writer.WriteValue(ie, NumberFieldValue(ie, value));
            };
            write(0, static_cast<int>(c.nEARFCN));
            // 16-bit codes of the scanner: 65535 none, 65534 invalid.
            if (c.nPCI != 65535) write(1, c.nPCI == 65534 ? kNoValue : c.nPCI);
            write(2, Trunc16(c.fRSRP));
            write(3, Trunc16(c.fRSRQ));
            write(4, Trunc16(c.fSINR));
            write(5, Trunc16(c.fRSSI));
            write(6, Trunc16(c.fTiming));
        }
    }
}
