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
// Counts every call to the replaced operator new over the whole process. The benchmarks read only
// the difference across a batch of conversions, so relaxed ordering is enough.
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// Every allocation counts; the replaced operators pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    // The count is taken before malloc, so an allocation that then fails is still counted.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, and operator new must not return null for a zero-size request.
    // Asking for at least one byte means a null from malloc can only be a real failure, which
    // becomes bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Array new goes through scalar new, so each new[] is counted once, the same as a single object.
void* operator new[](size_t size) { return operator new(size); }
// Every delete form, sized or not, releases with free, matching the malloc in operator new; the
// sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// 1000 distinct records are reused round-robin. A batch of 10000 rows is held before deletion, and
// 1000000 records make up one benchmark iteration, which is 100 batches.
constexpr int kDistinct = 1000;
constexpr int kBatch = 10000;
constexpr int kRecords = 1000000;

// Builds the kDistinct records once, before timing. Their own allocations (the record, its
// service-state block, the RRC bytes) happen before any batch snapshot, so they are not in
// allocations_per_record.
std::vector<std::unique_ptr<CTestdataBase>> MakeRecords() {
    std::vector<std::unique_ptr<CTestdataBase>> records;
    for (int i = 0; i < kDistinct; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        r->m_nRecordType = RECORD_TEST;
        r->m_nUENo = 1;
        r->m_nNetworkMode = NETMODE_TD;
        // The time starts at 08:00:00 and advances one second per record: i = 999 gives 08:16:39.
        r->m_RecordTime.hour = static_cast<uint8_t>(8 + i / 3600);
        r->m_RecordTime.minute = static_cast<uint8_t>(i / 60 % 60);
        r->m_RecordTime.second = static_cast<uint8_t>(i % 60);
        r->m_nMessageID = i;
        // Position moves 1e-5 degrees per record in both axes, so consecutive fixes differ.
        r->m_dLongitude = 116.3 + i * 1e-5;
        r->m_dLatitude = 39.9 + i * 1e-5;
        r->m_strRecordText = "FTP download";
        r->m_nSequenceNumber = i + 1;
        r->m_nTimeStamp = i * 100;
        r->m_pServiceState = new CIE_Service_State();
        r->m_pServiceState->n26770 = 3;
        // Every 20th record (i = 0, 20, …, 980, fifty in all) carries an encoded RRC message whose
        // transport channel identity cycles 1..8 through 1 + i % 8. Only these records pay for
        // message name, bytes and detailed decoding.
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
    // range(0) chooses the mode: 1 restricts the written IEs to the six names in the selection map
    // below.
    const bool selection = state.range(0) != 0;
    // Called once before the records are built and before timing, so any setup the first call
    // performs stays out of the measured loop and the allocation count.
    g_sysProject.GetIETable();
    auto records = MakeRecords();
    RecordConverter conv;
    ImpIESettingMap selected;
    // The map is filled in both modes but handed to the converter only when selection is on. It
    // must outlive conv; here both are locals of this function.
    for (const char* n : {"Longitude", "Latitude", "Distance", "UARFCN", "L3", "Total_BLER"})
        selected[n] = struct_ImpIESetting{n};
    if (selection) conv.SetIESelection(&selected);
    ImportStreamState stream;
    // Stream type 1 and log version 150 are fixed for every conversion. The serving-cell values in
    // the cumulative record are set once and seen by every record converted.
    stream.nStreamType = 1;
    stream.nLogVersion = 150;
    stream.cumulative.m_pSCellPara->nCellID = 1001;
    stream.cumulative.m_pSCellPara->nUARFCN = 10055;
    stream.cumulative.m_pSCellMeas->nRSCP = 40;
    std::vector<CMemDataRow*> rows;
    // Reserving the whole batch up front keeps push_back from reallocating inside the counted
    // span. A growing vector would otherwise add its own allocations to the per-record figure.
    rows.reserve(kBatch);
    uint64_t allocations = 0;
    for (auto _ : state) {
        // done steps 0, 10000, …, 990000: 100 batches cover kRecords per iteration.
        for (int done = 0; done < kRecords; done += kBatch) {
            // Snapshot before the batch. The difference after it holds only the conversions'
            // allocations, because the rows are deleted after the second read.
            const uint64_t before = g_allocations.load();
            for (int i = 0; i < kBatch; ++i) {
                // Record index wraps at kDistinct: done = 10000, i = 5 picks record 5.
                CTestdataBase* r = records[static_cast<size_t>((done + i) % kDistinct)].get();
                // nSync runs 1..1000000 within an iteration and starts again at 1 in the next.
                stream.nSync = done + i + 1;
                rows.push_back(conv.ConvertTestRecord(r, &stream.cumulative, &stream,
                                                      selection ? kFilterSelected : 0));
            }
            // Accumulates over all batches of all iterations; the total is divided out at the end.
            allocations += g_allocations.load() - before;
            // Deleting the rows is paused so freeing is not timed. The frees do not touch the
            // allocation counter.
            state.PauseTiming();
            for (CMemDataRow* row : rows) delete row;
            rows.clear();
            state.ResumeTiming();
        }
    }
    // kIsIterationInvariantRate multiplies kRecords by the iteration count and divides by the
    // measured time, giving records converted per second.
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
    // Total allocations over kRecords times iterations. For example, 6000000 allocations over 2
    // iterations give 6000000 / 2000000 = 3 per record.
    state.counters["allocations_per_record"] =
        static_cast<double>(allocations) /
        (static_cast<double>(kRecords) * static_cast<double>(state.iterations()));
}

}  // namespace

// Two runs, every IE (0) and selected IEs (1), reported in wall time with the paused deletions
// excluded.
BENCHMARK(ConvertTestRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// A full TD-SCDMA record: every block and list present, every list half as
// long as the converter takes. The cumulative record carries the six
// serving-cell blocks, the record itself every list of the units, the
// transport-channel, allocation and code lists and the small blocks.
void MakeFullRecord(CTestdataBase& r, CTestdataBase& cum, int i) {
    r.m_nRecordType = RECORD_TEST;
    r.m_nUENo = 1;
    r.m_nNetworkMode = NETMODE_TD;
    r.m_RecordTime.second = static_cast<uint8_t>(i % 60);
    r.m_nMessageID = i;
    r.m_dLongitude = 116.3 + i * 1e-5;
    r.m_dLatitude = 39.9 + i * 1e-5;
    r.m_strRecordText = "FTP download";

    // Every call writes the same blocks of the shared cumulative record. After the 50 calls those
    // blocks hold the values of the last one, i = 49, for example nRSCP = 40 + 49 % 20 = 49.
    auto& para = *cum.Attach(cum.m_pSCellPara);
    para.nCellParameterID = 12, para.nMCC = 460, para.nMNC = 0, para.nLAC = 4100, para.nRAC = 1;
    para.nCellID = 1001, para.nUARFCN = 10055, para.n149 = 1, para.n150 = 2, para.n151 = 3;
    para.n158 = 0, para.n152 = 4, para.n153 = 5, para.n154 = 2, para.n26765 = 1, para.n155 = 24;
    para.n156 = 1, para.n157 = 7, para.n169 = 0, para.n159 = 2, para.nOffset5260 = 0;
    para.vURAIdentities = {1, 2, 3};
    auto& meas = *cum.Attach(cum.m_pSCellMeas);
    meas.nTimeslotCount = 7;
    // Clearing before refilling keeps ISCP at 7 entries (timeslots 0..6, values 20..26) and DPCH
    // RSCP at 5 (timeslots 2..6), even if Attach hands back a block filled by an earlier call.
    meas.vISCP.clear();
    for (int8_t t = 0; t < 7; ++t) meas.vISCP.push_back({t, static_cast<int8_t>(20 + t)});
    meas.vDPCHRSCP.clear();
    for (int8_t t = 2; t < 7; ++t) meas.vDPCHRSCP.push_back({t, static_cast<int8_t>(40 + t)});
    meas.nRSCP = static_cast<int8_t>(40 + i % 20), meas.n498 = 1, meas.n508 = 100, meas.n509 = 3;
    meas.n510 = 4, meas.n518 = 2, meas.n519 = 1, meas.n501 = 200, meas.n502 = 80, meas.n503 = 40;
    meas.n504 = 40, meas.n505 = 3, meas.n506 = 40, meas.n175 = 1, meas.nServingTimeslot = 3;
    auto& ncells = *cum.Attach(cum.m_pNCellMeas);
    // Resizing to 16 and then overwriting each cell, with its ISCP list cleared first, keeps the
    // neighbour list at 16 cells of 4 timeslots however often this runs.
    ncells.vCells.resize(16);
    for (auto& c : ncells.vCells) {
        c.nCellParameterID = 20, c.nUARFCN = 10063, c.nRSCP = 30, c.n1237 = 1, c.n1269 = 2;
        c.nRSSI = 40, c.n1301 = 90, c.nTimeslotCount = 4;
        c.vISCP.clear();
        for (int8_t t = 0; t < 4; ++t) c.vISCP.push_back({t, 25});
    }
    auto& channels = *cum.Attach(cum.m_pChannelPara);
    channels.n170 = 1, channels.n171 = 1, channels.n172 = 1, channels.n173 = 8, channels.n174 = 8;
    channels.n198 = 2, channels.n199 = 2;
    channels.vTrCH.resize(16);
    for (size_t t = 0; t < channels.vTrCH.size(); ++t)
        channels.vTrCH[t] = {static_cast<uint8_t>(t + 1), 1, 50, 2.0f};
    channels.vChannelGroup.resize(16);
    for (auto& g : channels.vChannelGroup)
        for (auto& v : g.nValue) v = 3;
    auto& results = *cum.Attach(cum.m_pMeasRes);
    results.n489 = 60, results.n490 = 2, results.n493 = 1;
    // assign replaces any earlier contents, so repeated calls leave 16 results and 6 short
    // results.
    results.vResults.assign(16, MeasResult_st{-70, -60, 90, 3, 4});
    results.vShortResults.assign(6, ShortResult_st{-80, -81});
    auto& config = *cum.Attach(cum.m_pLayer12ConfigPara);
    config.vList.assign(16, ConfigEntry_st{1, 2, 3});
    config.vShortList.assign(6, ConfigShort_st{4, 5});
    // 128 long entries, the largest list in the cumulative record.
    config.vLongList.assign(128, ConfigLong_st{6, 7, 0.5f});
    for (auto& v : config.nValue) v = 9;
    config.str3689 = "AM", config.str3698 = "MAC-d", config.str3723 = "TFCS", config.n31562 = 2;

    // From here on the blocks belong to the record r itself, one set per record.
    r.Attach(r.m_pTDFirstByte)->n4610 = 1;
    auto& list = *r.Attach(r.m_pTDMeasList);
    // 200 identical measurement entries; the second list below is also 200 long.
    list.vEntries.resize(200);
    for (auto& e : list.vEntries)
        e = {10055, 40, 3, 2010, 12, 45, 3, 0x21, 30, 0x15, 80};
    auto& second = *r.Attach(r.m_pTDSecondList);
    second.vEntries.assign(200, SecondListEntry_st{10055, 12, 40, 30});
    auto& cells = *r.Attach(r.m_pTDCellParaList);
    cells.vCells.assign(16, CellParaEntry_st{40, 3});
    auto& quality = *r.Attach(r.m_pTDQuality);
    quality.n5248 = 20, quality.n26608 = 5, quality.n26609 = 1, quality.f5249 = 0.1f;
    auto& slots = *r.Attach(r.m_pTDTimeslotList);
    slots.f26610 = 10, slots.n26611 = 3;
    slots.vEntries.assign(3, TimeslotEntry_st{40, 30, 20});
    for (auto& v : r.Attach(r.m_pTDTenValues)->nValue) v = 100;
    r.Attach(r.m_pTDTwoValues)->n26642 = 1;
    // The block attached on the line above is reached through the member pointer that Attach
    // filled in.
    r.m_pTDTwoValues->n26643 = 2;
    r.Attach(r.m_pTDThreeValues)->n5254 = 1;
    auto& cellList = *r.Attach(r.m_pTDCellList);
    cellList.n4612 = 16, cellList.n4699 = 0;
    cellList.vEntries.assign(16, CellListEntry_st{40, 12, 1});
    r.Attach(r.m_pTDCell32List)->vEntries.assign(16, Cell32Entry_st{12, 10055});
    r.Attach(r.m_pTDThreeValuesB)->n5251 = 90;
    r.Attach(r.m_pTDFourValues)->n5247 = 800;
    r.Attach(r.m_pTDLastTwo)->nFlag = 1;
    r.m_pTDLastTwo->n4611 = 300, r.m_pTDLastTwo->n5259 = 200;
    auto& ten = *r.Attach(r.m_pTDParamTen);
    ten.n21255 = 1, ten.n21256 = 2, ten.n21264 = 1;
    auto& params = *r.Attach(r.m_pTDParamLists);
    // Five parameter lists of 100 entries, with 5, 9, 5, 5 and 8 values per entry: 100 × 32 = 3200
    // values in all.
    const size_t values[5] = {5, 9, 5, 5, 8};
    for (int k = 0; k < 5; ++k) {
        params.vList[k].resize(100);
        for (auto& e : params.vList[k]) e.vValues.assign(values[k], 7);
    }
    auto& singles = *r.Attach(r.m_pTDParamSingles);
    for (auto& v : singles.n21249) v = 1;
    singles.f21138 = 100, singles.n21166 = 10055, singles.n5930 = 1;
    auto& trch = *r.Attach(r.m_pTDTrCHLists);
    for (auto& c : trch.nCount) c = 3;
    for (auto& g : trch.nGroup)
        for (auto& v : g) v = 2;
    trch.vFamilies.resize(36);
    for (size_t f = 0; f < trch.vFamilies.size(); ++f) {
        trch.vFamilies[f].nFamily = static_cast<uint8_t>(f);
        // Family 7 holds 0xFFFFFFFF in all eight values, the other 35 families hold 5.
        trch.vFamilies[f].vValues.assign(8, f == 7 ? 0xFFFFFFFFu : 5u);
    }
    r.Attach(r.m_pTDAllocList)->vEntries.assign(10, AllocEntry_st{10055, 2, 3, 16, 8, 1, 1, 0});
    auto& codes = *r.Attach(r.m_pTDCodeList);
    codes.vEntries.resize(48);
    for (size_t n = 0; n < codes.vEntries.size(); ++n)
        codes.vEntries[n] = {static_cast<int16_t>(n % 7), static_cast<int16_t>(n % 16), 100, 1, 8, 2};
    r.Attach(r.m_pTDQualityWord)->n5403 = 5;
    for (auto& v : r.Attach(r.m_pTDExtraValues)->nValue) v = 1000;
    r.Attach(r.m_pServiceState)->n26770 = 3;
}

// Full TD-SCDMA records into rows, every IE written. The rows' values are
// mostly list families; allocations per record as above: the row object and
// its texts (record text, three configuration texts, eight "Broadcast"
// bearer names); the row's IE block is malloc'ed by the host and left out.
void ConvertFullTdRecords(benchmark::State& state) {
    g_sysProject.GetIETable();
    // 50 full records, converted 1000 per iteration, so each record appears 20 times per batch.
    constexpr int kFullDistinct = 50;
    constexpr int kFullBatch = 1000;
    std::vector<std::unique_ptr<CTestdataBase>> records;
    ImportStreamState stream;
    stream.nStreamType = 1;
    stream.nLogVersion = 150;
    // All records share stream.cumulative, so its blocks end with the values written for i = 49.
    for (int i = 0; i < kFullDistinct; ++i) {
        records.push_back(std::make_unique<CTestdataBase>());
        MakeFullRecord(*records.back(), stream.cumulative, i);
    }
    RecordConverter conv;
    // The stream meets its IEs once (a set node and a name each); the count
    // below is the steady state of a stream that has them.
    delete conv.ConvertTestRecord(records[0].get(), &stream.cumulative, &stream, 0);
    std::vector<CMemDataRow*> rows;
    rows.reserve(kFullBatch);
    uint64_t allocations = 0, converted = 0, values = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations.load();
        for (int i = 0; i < kFullBatch; ++i) {
            // nSync continues across iterations because converted counts earlier batches: in the
            // second iteration, i = 0 gives 1001.
            stream.nSync = static_cast<int>(converted) + i + 1;
            rows.push_back(conv.ConvertTestRecord(records[static_cast<size_t>(i % kFullDistinct)].get(),
                                                  &stream.cumulative, &stream, 0));
        }
        // Only the conversions fall between the two reads; the deletions come after.
        allocations += g_allocations.load() - before;
        converted += kFullBatch;
        state.PauseTiming();
        for (CMemDataRow* row : rows) {
            // The IE count is read while timing is paused, so summing values costs nothing in the
            // measured time.
            values += static_cast<uint64_t>(row->GetIECount());
            delete row;
        }
        rows.clear();
        state.ResumeTiming();
    }
    // converted already totals all iterations, so a plain kIsRate divides it by the elapsed time.
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(converted), benchmark::Counter::kIsRate);
    state.counters["allocations_per_record"] =
        static_cast<double>(allocations) / static_cast<double>(converted);
    state.counters["values_per_record"] =
        static_cast<double>(values) / static_cast<double>(converted);
}

}  // namespace

// One run, reported in wall time with the paused deletions excluded.
BENCHMARK(ConvertFullTdRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
