// Record conversion: generated TD-SCDMA test records (moving fixes, a serving
// cell in the cumulative record, a text, every 20th record an RRC message)
// converted into rows, as the import run does it. Reports records per second
// and allocations per record through operator new: the row object and the
// texts (record text, message name and bytes), and the detailed decoding of
// the RRC messages. The row's IE block is taken with malloc by the host
// (Reserve, then Shrink: two per row) and is not in that count.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/Decode.h"
#include "logio/host/Project.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// Every allocation counts; the replaced operators pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kDistinct = 1000;
constexpr int kBatch = 10000;
constexpr int kRecords = 1000000;

std::vector<std::unique_ptr<CTestdataBase>> MakeRecords() {
    std::vector<std::unique_ptr<CTestdataBase>> records;
    for (int i = 0; i < kDistinct; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        r->m_nRecordType = RECORD_TEST;
        r->m_nUENo = 1;
        r->m_nNetworkMode = NETMODE_TD;
        r->m_RecordTime.hour = static_cast<uint8_t>(8 + i / 3600);
        r->m_RecordTime.minute = static_cast<uint8_t>(i / 60 % 60);
        r->m_RecordTime.second = static_cast<uint8_t>(i % 60);
        r->m_nMessageID = i;
        r->m_dLongitude = 116.3 + i * 1e-5;
        r->m_dLatitude = 39.9 + i * 1e-5;
        r->m_strRecordText = "FTP download";
        r->m_nSequenceNumber = i + 1;
        r->m_nTimeStamp = i * 100;
        r->m_pServiceState = new CIE_Service_State();
        r->m_pServiceState->n26770 = 3;
        if (i % 20 == 0) {
            std::vector<unsigned char> bytes;
            EncodeL3Detail({{"ul-AddReconfTransChInfoList", 0, 0, ""},
                            {"transportChannelIdentity", 1, 1 + i % 8, ""},
                            {"transportFormatSet", 1, 0, ""},
                            {"crc-Size", 2, 0, "crc16"}},
                           bytes);
            r->m_MsgInfo.strMsgName = "Radio Bearer Setup (DL-DCCH)";
            r->m_Buffer.SetBuffer(bytes.data(), bytes.size());
        }
        records.push_back(std::move(r));
    }
    return records;
}

// range(0): 0 every IE written, 1 only the selected ones.
void ConvertTestRecords(benchmark::State& state) {
    const bool selection = state.range(0) != 0;
    g_sysProject.GetIETable();
    auto records = MakeRecords();
    RecordConverter conv;
    ImpIESettingMap selected;
    for (const char* n : {"Longitude", "Latitude", "Distance", "UARFCN", "L3", "Total_BLER"})
        selected[n] = struct_ImpIESetting{n};
    if (selection) conv.SetIESelection(&selected);
    ImportStreamState stream;
    stream.nStreamType = 1;
    stream.nLogVersion = 150;
    stream.cumulative.m_pSCellPara->nCellID = 1001;
    stream.cumulative.m_pSCellPara->nUARFCN = 10055;
    stream.cumulative.m_pSCellMeas->nRSCP = 40;
    std::vector<CMemDataRow*> rows;
    rows.reserve(kBatch);
    uint64_t allocations = 0;
    for (auto _ : state) {
        for (int done = 0; done < kRecords; done += kBatch) {
            const uint64_t before = g_allocations.load();
            for (int i = 0; i < kBatch; ++i) {
                CTestdataBase* r = records[static_cast<size_t>((done + i) % kDistinct)].get();
                stream.nSync = done + i + 1;
                rows.push_back(conv.ConvertTestRecord(r, &stream.cumulative, &stream,
                                                      selection ? kFilterSelected : 0));
            }
            allocations += g_allocations.load() - before;
            state.PauseTiming();
            for (CMemDataRow* row : rows) delete row;
            rows.clear();
            state.ResumeTiming();
        }
    }
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocations_per_record"] =
        static_cast<double>(allocations) /
        (static_cast<double>(kRecords) * static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(ConvertTestRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
