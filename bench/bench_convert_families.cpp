// Record conversion of the other record families, as the import run does it:
// GSM test records (every GSM block, six neighbours, moving fixes), scanner
// records (TD-SCDMA cells, frequencies, spectra and summaries, and LTE scanner
// lists) and LTE records (UE blocks of subtype 14 with the inline
// block, every other record a block of subtype 15; a serving cell whose site
// is looked up). Reports records per second of each kind in CPU time: the
// machines it runs on are shared.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/Project.h"

namespace {

// Same scale as the test-record benchmark: 1000 distinct records, batches of 10000, 1000000
// records per iteration.
constexpr int kDistinct = 1000;
constexpr int kBatch = 10000;
constexpr int kRecords = 1000000;

using Records = std::vector<std::unique_ptr<CTestdataBase>>;

// Fills the fields every family shares; only record type and network mode differ. The clock and
// position advance per record as i grows, e.g. i = 61 gives 08:01:01.
void Header(CTestdataBase& r, int i, int type, int mode) {
    r.m_nRecordType = type;
    r.m_nUENo = 1;
    r.m_nNetworkMode = mode;
    r.m_RecordTime.hour = static_cast<uint8_t>(8 + i / 3600);
    r.m_RecordTime.minute = static_cast<uint8_t>(i / 60 % 60);
    r.m_RecordTime.second = static_cast<uint8_t>(i % 60);
    r.m_nMessageID = i;
    r.m_dLongitude = 116.3 + i * 1e-5;
    r.m_dLatitude = 39.9 + i * 1e-5;
    r.m_nSequenceNumber = i + 1;
    r.m_nTimeStamp = i * 100;
}

Records GsmRecords() {
    Records records;
    for (int i = 0; i < kDistinct; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        Header(*r, i, RECORD_TEST, NETMODE_GSM);
        r->m_strRecordText = "Voice call";
        auto* radio = r->Attach(r->m_pGSMSCellRadioInfo);
        // Per-record variation: n31706 runs 60..79, RxLevFull 30..59 and n31719 0..7.
        radio->n31706 = static_cast<uint16_t>(60 + i % 20);
        radio->n31701 = 60;
        radio->n31705 = 33;
        radio->nRxLevFull = static_cast<uint8_t>(30 + i % 30);
        radio->n31719 = static_cast<uint8_t>(i % 8);
        radio->n32265 = 1;
        r->Attach(r->m_pGSMSCellDSC)->n31717 = 3;
        auto* resel = r->Attach(r->m_pGSMSCellReselSysInfo);
        resel->nSelector = 1;
        resel->n32078 = 20;
        resel->n31707 = 10;
        resel->nCriterion[0] = 25;
        auto* ncells = r->Attach(r->m_pGSMNCellInfo);
        // Eight neighbour cells with BCCH 70..77, BSIC 0..7, CI 10000..10007 and RxLev -70..-77.
        ncells->vCells.resize(8);
        for (size_t c = 0; c < ncells->vCells.size(); ++c) {
            auto& cell = ncells->vCells[c];
            cell.nBCCH = static_cast<uint16_t>(70 + c);
            cell.nBSIC = static_cast<uint8_t>(c);
            cell.nCI = static_cast<uint16_t>(10000 + c);
            cell.nLAC = 4100;
            // c is size_t, so it is cast to int to keep the subtraction signed.
            cell.nRxLev = static_cast<int16_t>(-70 - static_cast<int>(c));
            cell.nC1 = 12;
            cell.nSelector = 1;
            cell.nC2 = 14;
        }
        ncells->n31721 = 0;
        ncells->n31722 = 6;
        r->Attach(r->m_pGSMMSClass)->n32202 = 4;
        auto* ded = r->Attach(r->m_pGSMDedCHInfo);
        ded->nBand = 2;
        ded->n31724 = 1;
        // Odd records use a hopping channel with four hopping entries, even ones a single channel.
        ded->nChannelKind =
            i % 2 ? CIE_GSM_Ded_CH_Info::CHANNEL_HOPPING : CIE_GSM_Ded_CH_Info::CHANNEL_SINGLE;
        ded->nChannel = 66;
        ded->vHoppingChannels = {1, 5, 9, 13};
        auto* meas = r->Attach(r->m_pGSMDedMeasInfo);
        const uint8_t values[8] = {1, 2, 3, 5, 40, 41, 20, 0};
        std::copy(values, values + 8, meas->nValue);
        auto* counter = r->Attach(r->m_pGSMSCellChRadioLinkCounter);
        counter->nFirst = 2;
        counter->nSecond = 66;
        r->Attach(r->m_pGSMRATIndicate)->n31718 = 100;
        auto* rlc = r->Attach(r->m_pGSMRLCGPRSQosInfo);
        rlc->n32195 = 40000;
        rlc->n32196 = 20000;
        rlc->n32199 = 2;
        auto* sys = r->Attach(r->m_pGSMSCellSysInfo);
        sys->nMCC = 460;
        sys->nMNC = 0;
        sys->nLAC = 4100;
        sys->nCI = 10001;
        sys->nBCCH = 60;
        sys->nBSIC = 33;
        auto* list = r->Attach(r->m_pGSMNCellMeasList);
        // Six neighbour measurement entries, each {70, -80}.
        list->vEntries.resize(6, GSMNCellMeas_st{70, -80});
        records.push_back(std::move(r));
    }
    return records;
}

// The mix a drive's scanners give: mostly a few cells and frequencies, now
// and then a full frequency scan (76), a spectrum (800 points) or a summary;
// every fourth record one of the LTE scanner.
Records ScannerRecords() {
    Records records;
    for (int i = 0; i < kDistinct; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        // Records with i % 4 == 3, 250 of the 1000, become LTE scanner records of network mode 7,
        // subtype 16.
        if (i % 4 == 3) {
            Header(*r, i, RECORD_TEST, 7);
            r->m_nSubType = 16;
            auto* l = r->Attach(r->m_pLTEScanList);
            // Only i % 4 == 3 reaches this point, so list 1 always has 3 entries. List 0 has 32
            // entries when i % 10 == 3 (i = 3, 23, 43, …), otherwise 1 + i % 12. List 2 has i % 3
            // entries. For i = 7 that gives 8, 3 and 1.
            l->vList[0].resize(i % 10 == 3 ? 32 : 1 + i % 12);
            l->vList[1].resize(i % 4);
            l->vList[2].resize(i % 3);
            for (auto& list : l->vList)
                for (auto& c : list) c = {38950, 101, -85.5f, -9.5f, 12.5f, -60.5f, 3.0f};
            records.push_back(std::move(r));
            continue;
        }
        const bool summary = i % 20 == 19;
        Header(*r, i, summary ? RECORD_SCANNER_SUMMARY : RECORD_SCANNER, 0);
        auto* b = r->Attach(r->m_pScannerInfo);
        b->nModel = SCANNER_FENGHUO;
        // A full scan of 76 frequencies when i % 33 == 0, otherwise 1..8. UARFCNs step by 8 from
        // 10055, so k = 75 reaches 10655.
        const int frequencies = i % 33 == 0 ? 76 : 1 + i % 8;
        for (int k = 0; k < frequencies; ++k) {
            ScanRSSI_st rssi;
            rssi.fTS0 = -60.5f;
            rssi.fDwPTS = -61.5f;
            for (float& ts : rssi.fTS) ts = -62.5f;
            rssi.fFrame = -58.0f - k;
            rssi.nUARFCN = 10055 + 8 * k;
            b->vRSSI.push_back(rssi);
        }
        if (summary) {
            for (int c = 0; c < 1 + i % 8; ++c)
                b->vSummary.push_back({10055 + 8 * (c % 3), c * 4, -70.5f - c});
        } else {
            // An 800-point spectrum on i % 20 == 1 (i = 1, 21, …).
            if (i % 20 == 1) b->vSpectrum.assign(800, -90);
            // When i % 10 < 3 the record carries a frequency and exactly 3 PCCPCH cells. Otherwise
            // there are i % 12 cells, which may be none.
            if (i % 10 < 3) {
                b->bHasFrequency = 1;
                b->nFrequency = 2010000000u;
                b->fFrequencySecond = -71.5f;
            }
            for (int c = 0; c < (i % 10 < 3 ? 3 : i % 12); ++c)
                b->vPCCPCH.push_back({c * 4, -70.5f - c, 3.2f, -90.1f, -5.5f, 6.7f, 100.0f + c});
            // i % 8 DwPCH entries, with UARFCN cycling through 10055, 10063 and 10071.
            for (int c = 0; c < i % 8; ++c)
                b->vDwPCH.push_back(
                    {10055 + 8 * (c % 3), c, -72.5f - c, 2.5f, -91.0f, -4.5f, 50.0f});
        }
        records.push_back(std::move(r));
    }
    return records;
}

// Even records are subtype 14 with the UE block plus the inline block; odd records are subtype 15
// with the second block. All have network mode 7.
Records LteRecords() {
    Records records;
    for (int i = 0; i < kDistinct; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        Header(*r, i, RECORD_TEST, 7);
        if (i % 2 == 0) {
            r->m_nSubType = 14;
            auto* b = r->Attach(r->m_pLTEUEInfo);
            for (int k = 0; k < 9; ++k) b->nIdentity[k] = static_cast<uint8_t>(0x46 + k);
            b->n33355 = 1;
            b->n33356 = 2;
            b->n33357 = 7;
            b->n33359 = 20;
            b->n33360 = 20;
            b->n33362 = 38950;
            b->n33366 = 2;
            b->nEARFCN = 38950;
            for (size_t k = 0; k < std::size(b->nServing); ++k)
                b->nServing[k] = static_cast<uint16_t>(10 + k + i % 30);
            b->nCellKey = 1001;
            for (size_t k = 0; k < std::size(b->n33650); ++k)
                b->n33650[k] = static_cast<uint16_t>(k * 7);
            b->nFrequencies[0] = 38950;
            b->nFrequencies[1] = 38098;
            b->vNeighbours.resize(6, LTENCell_st{38950, 101, 45, 12});
            b->n33423 = 20000;
            auto* in = r->Attach(r->m_pLTEInlineInfo);
            in->n34160[0] = 101;
            in->n34160[1] = 38950;
            in->n34164 = 4;
            for (auto& l : in->vList) l.assign(4, 100);
        } else {
            r->m_nSubType = 15;
            auto* b = r->Attach(r->m_pLTESecondInfo);
            b->nEARFCN = 38950;
            b->n33362 = 38950;
            b->n33363 = 101;
            b->n33415[0] = 45;
            b->n33415[1] = 12;
            b->nCellKey = 1001;
            for (size_t k = 0; k < std::size(b->n33421); ++k) b->n33421[k] = 5;
            for (size_t k = 0; k < std::size(b->n33650); ++k) b->n33650[k] = 9;
        }
        records.push_back(std::move(r));
    }
    return records;
}

// The enumerators 0, 1 and 2 are passed as range(0) and cast back in the benchmark.
enum Kind { kGsm, kScanner, kLte };

// range(0): the kind; range(1): 0 every IE written, 1 only the selected ones.
void ConvertFamilyRecords(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const bool selection = state.range(1) != 0;
    g_sysProject.GetIETable();
    // Only the chosen family is built, before timing.
    const Records records = kind == kGsm       ? GsmRecords()
                            : kind == kScanner ? ScannerRecords()
                                               : LteRecords();
    RecordConverter conv;
    ImpIESettingMap selected;
    // One name list covers all families, so each run selects only the names its family writes.
    for (const char* n : {"Longitude", "Latitude", "RxLev", "NborRxLev", "PCCPCH_RSCP_Scan",
                          "RSSI_Frame_Scan", "Cell_BCH_RP_1", "PBCH_RSRP", "PBCH_RSRQ", "L3"})
        selected[n] = struct_ImpIESetting{n};
    if (selection) conv.SetIESelection(&selected);
    const int filterMode = selection ? kFilterSelected : 0;
    ImportStreamState stream;
    // Scanner records go through a stream of type 14, the others through type 1.
    stream.nStreamType = kind == kScanner ? 14 : 1;
    stream.nLogVersion = 150;
    std::vector<CMemDataRow*> rows;
    rows.reserve(kBatch);
    for (auto _ : state) {
        for (int done = 0; done < kRecords; done += kBatch) {
            for (int i = 0; i < kBatch; ++i) {
                CTestdataBase* r = records[static_cast<size_t>((done + i) % kDistinct)].get();
                stream.nSync = done + i + 1;
                CMemDataRow* row = nullptr;
                // Each kind has its own converter entry. The scanner entry takes no cumulative
                // record.
                switch (kind) {
                    case kGsm:
                        row = conv.ConvertTestRecord(r, &stream.cumulative, &stream, filterMode);
                        break;
                    case kScanner:
                        row = conv.ConvertScannerRecord(r, &stream, filterMode);
                        break;
                    case kLte:
                        row = conv.ConvertLteRecord(r, &stream.cumulative, &stream, filterMode);
                        break;
                }
                rows.push_back(row);
            }
            // Deleting the rows is paused so only conversion is timed.
            state.PauseTiming();
            for (CMemDataRow* row : rows) delete row;
            rows.clear();
            state.ResumeTiming();
        }
    }
    state.SetLabel(kind == kGsm ? "GSM" : kind == kScanner ? "scanner" : "LTE");
    // kRecords times the iteration count over the measured time; with no UseRealTime set, that
    // time is CPU time.
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// The product gives six runs, each of the three kinds with every IE and with the selection.
BENCHMARK(ConvertFamilyRecords)
    ->ArgsProduct({{kGsm, kScanner, kLte}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
