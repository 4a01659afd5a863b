// Serving-cell statistics of scanner streams: per stretch of records with the
// same strongest cell, how often it was measured and its RSCP sum, maximum
// and minimum (the values the rows carry, truncated to whole dB).
#include <cstdint>

#include "logio/convert/ImportStreamState.h"
#include "logio/host/HostDefs.h"
#include "logio/importer/LogImporter.h"

namespace {

// The rows take at most this many cells of a record.
constexpr size_t kCellsPerRecord = 32;
// Scanner kinds whose type 8 records carry measurements (the others make
// header-only rows).
constexpr uint8_t kMeasuringKinds[] = {0, 2, 3, 5, 6};
constexpr uint32_t kHzPerUARFCN = 200000;

bool Measuring(uint8_t kind) {
    for (uint8_t k : kMeasuringKinds)
        if (k == kind) return true;
    return false;
}

// RSCP as the rows carry it; false when the value is none.
bool Rscp(float v, int& out) {
    if (!(v > -32769.0f && v < 32768.0f)) return false;
    out = static_cast<int>(v);
    return out != kNoValue;
}

struct Best {
    bool found = false;
    int freq = kNoValue;
    int cell = kNoValue;
    int rscp = 0;
    void Offer(int f, int c, float value) {
        int r = 0;
        if (c < 0 || !Rscp(value, r)) return;
        if (found && r <= rscp) return;  // the first of equals stays
        found = true, freq = f, cell = c, rscp = r;
    }
};

// One measurement of the strongest cell: another cell than the pending
// entry's closes that entry.
void Count(STRUCT_SCANNERSCELLSTAT& pending, std::list<STRUCT_SCANNERSCELLSTAT>& done,
           const Best& best) {
    if (!best.found) return;
    if (pending.nCount > 0 && (pending.nFreq != best.freq || pending.nCellParamID != best.cell)) {
        done.push_back(pending);
        pending = STRUCT_SCANNERSCELLSTAT{};
    }
    if (pending.nCount == 0) {
        pending.nFreq = best.freq;
        pending.nCellParamID = best.cell;
        pending.dMaxRscp = pending.dMinRscp = best.rscp;
    }
    ++pending.nCount;
    pending.dSumRscp += best.rscp;
    if (best.rscp > pending.dMaxRscp) pending.dMaxRscp = best.rscp;
    if (best.rscp < pending.dMinRscp) pending.dMinRscp = best.rscp;
}

}  // namespace

void CountScannerStatistics(const CTestdataBase& record, ImportStreamState& state) {
    const CIE_Scanner_Info* b = record.m_pScannerInfo;
    if (!b) return;
    Best scell, dwpch;
    if (record.m_nRecordType == RECORD_SCANNER_SUMMARY) {
        for (size_t i = 0; i < b->vSummary.size() && i < kCellsPerRecord; ++i)
            scell.Offer(b->vSummary[i].nUARFCN, b->vSummary[i].nCellParameterID,
                        b->vSummary[i].fRSCP);
    } else if (record.m_nRecordType == RECORD_SCANNER && Measuring(b->nModel)) {
        // PCCPCH cells carry no frequency: the record's frequency entry tells it.
        const int freq =
            b->bHasFrequency ? static_cast<int>(b->nFrequency / kHzPerUARFCN) : kNoValue;
        for (size_t i = 0; i < b->vPCCPCH.size() && i < kCellsPerRecord; ++i)
            scell.Offer(freq, b->vPCCPCH[i].nCellParameterID, b->vPCCPCH[i].fRSCP);
        for (size_t i = 0; i < b->vDwPCH.size() && i < kCellsPerRecord; ++i)
            dwpch.Offer(b->vDwPCH[i].nUARFCN, b->vDwPCH[i].nSyncDL, b->vDwPCH[i].fRSCP);
    }
    Count(state.pendingSCellStat, state.scellStats, scell);
    Count(state.pendingDwPCHStat, state.dwpchStats, dwpch);
}

void CloseScannerStatistics(ImportStreamState& state) {
    if (state.pendingSCellStat.nCount > 0) state.scellStats.push_back(state.pendingSCellStat);
    if (state.pendingDwPCHStat.nCount > 0) state.dwpchStats.push_back(state.pendingDwPCHStat);
    // A state that serves two keys is completed twice: count its entries once.
    state.pendingSCellStat = STRUCT_SCANNERSCELLSTAT{};
    state.pendingDwPCHStat = STRUCT_SCANNERSCELLSTAT{};
}
