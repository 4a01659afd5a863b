// The TD-SCDMA blocks a test record's row gets inline: the six blocks of the
// cumulative record (serving cell, neighbours, channels, measurement results,
// layer-1/2 configuration), the record's small blocks and code list, and the
// converter's transport-channel and allocation-list handlers.
//
// Family bindings where a block names only a first number:
// - channel groups: value j of entry i feeds 1995 + 32 * j + i (12 families);
// - measurement results: entry i feeds 1589, 1623, 1657, 1819, 1851 + i;
//   the short list's entry i feeds 1958 + i and 1971 + i, i < 11 (the
//   blanking numbers these entries 5 to 15);
// - layer-1/2 lists: 3724, 3756, 3788 + i (32 entries), 3820, 3831 + i (11
//   entries, numbered 5 to 15 like the short results), 3843, 4099, 4355 + i
//   (255 entries);
// - transport channels: group g, value k feeds the group's base + k, up to
//   the next group's base; family lists are as long as their families in the
//   IE table.
#include <algorithm>
#include <array>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/convert/TdValues.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Testdata.h"

using namespace td;

// Picks the writer call from the IE table's field type: a float IE gets code and value cast to
// float, any other type gets them as integers. One Coded value can therefore feed a family whose
// field type varies from IE to IE.
void td::PutByType(IEWriter& w, Coded c, int ie) {
    if (g_memDataType.GetType(ie) == MEMTABLE_FIELD_FLOAT)
        w.WriteFloatCoded(static_cast<float>(c.code), static_cast<float>(c.value), ie);
    else
        w.WriteCoded(c.code, c.value, ie);
}

namespace {

// ---- serving-cell parameter block
struct ParaField {
    // The IE number the member is written to.
    int ie;
    // Reads the member from the block and widens it to int; the PARA macro builds it as a
    // capture-less lambda so the table can stay constexpr.
    int (*get)(const CIE_SCell_Para&);
    bool detail;  // only when basic-only is clear
};
// Builds a ParaField from an IE number, a member name of CIE_SCell_Para and the detail flag; it is
// undefined right after the table.
#define PARA(ie, member, detail) \
    { ie, [](const CIE_SCell_Para& b) { return static_cast<int>(b.member); }, detail }
// WriteServingCellPara writes these in table order, each through Signed and PutIfSelected; entries
// marked true are dropped when the writer is basic-only.
constexpr ParaField kSCellPara[] = {
    PARA(140, nCellParameterID, false), PARA(142, nMCC, false),  PARA(143, nMNC, false),
    PARA(144, nLAC, false),             PARA(145, nRAC, false),  PARA(146, nCellID, false),
    PARA(147, nUARFCN, false),          PARA(149, n149, true),   PARA(150, n150, true),
    PARA(151, n151, true),              PARA(158, n158, true),   PARA(152, n152, false),
    PARA(153, n153, false),             PARA(154, n154, false),  PARA(26765, n26765, false),
    PARA(155, n155, false),             PARA(156, n156, false),  PARA(157, n157, false),
    PARA(169, n169, true),              PARA(159, n159, false),
};
#undef PARA
// Sentinel of the two offset members: an offset equal to it is not written at all, so the IE keeps
// whatever it had instead of being blanked.
constexpr int kOffsetNoValue = -3000;
constexpr int kIEOffset5261 = 5261, kIEOffset5260 = 5260;
// URA identities go to 160..166, seven IEs, and their count goes to 168.
constexpr int kIEURACount = 168, kIEURABase = 160, kURAMax = 7;

// ---- serving-cell measurement block
constexpr int kIEServingRSCP = 499;
// Serving C/I, derived as the stream's last serving RSCP minus its last timeslot-0 ISCP.
constexpr int kIEServingCI = 507;
constexpr int kIENeighbourCount = 1108;
constexpr int kIETimeslotISCPBase = 511;     // + ts, ts 0..6
constexpr int kIEDPCHRSCPBase = 5407;        // + ts - 2, ts 2..6
constexpr int kIETimeslotCIRBase = 5428;     // + ts - 2
// Serving timeslots 0..6 map to 5433..5439.
constexpr int kIETxPowerByTimeslot = 5433;   // + serving timeslot
// The first DPCH timeslot, 2..6, maps to 5421..5425.
constexpr int kIEDPCHSIRByTimeslot = 5419;   // + ts of the first DPCH entry
constexpr int kTimeslots = 7;
constexpr int kFirstDPCHTimeslot = 2;

// ---- channel parameter block
constexpr int kIETrCHNum = 200;
// Families indexed by transport channel ID 1..32, so channel 5's BLER goes to 1038.
constexpr int kIETrCHErrorBase = 935, kIETrCHBlocksBase = 1000, kIETrCHBLERBase = 1033;
constexpr int kTrCHMax = 32;
// For value j and entry index i the IE is 1994 + 32 * j + i; value 0 of entry 1 is 1995.
constexpr int kIEChannelGroupBase = 1994;  // + 32 * j + index, index from 1
constexpr int kChannelGroupValues = 12, kChannelGroupMax = 32;

// ---- measurement result block
constexpr int kIEMeasLevel = 489, kIEMeasQuality = 490, kIEMeasNum = 491,
              kIEMeasShortNum = 492, kIEMeasMode = 493;
constexpr int kMeasResultMax = 32;
constexpr int kMeasShortMax = 11;
constexpr int kMeasShortFirstIndex = 5;  // the blanking's number of entry 0

// ---- layer-1/2 configuration block
constexpr int kIEConfigNum = 495, kIEConfigShortNum = 496, kIEConfigLongNum = 497;
// Longer lists are cut to these lengths before writing.
constexpr int kConfigListMax = 32, kConfigShortMax = 11, kConfigLongMax = 255;
constexpr int kIEConfigVersion = 31562;

// ---- small blocks of the record
constexpr int kIEQualityWord = 5403;
constexpr int kIEExtraValues = 26766;  // .. 26769

// ---- transport channels: the length of each family list, as the IE table has it
constexpr std::array<int, 36> kTrCHFamilyLengths = {
    16, 16, 7,  7,  16, 16, 1,  32, 32, 32, 32, 32, 32, 32, 32, 16, 32, 32,
    32, 32, 24, 1,  1,  1,  20, 32, 32, 32, 36, 36, 36, 36, 36, 36, 36, 36};
// The four group counts go to 21325..21328.
constexpr int kIECountsBase = 21325;            // .. 21328
constexpr int kIERadioBearerIdentity = 26966;   // a family whose 0xFFFFFFFF is broadcast
constexpr int kBroadcastTextOffset = 192;       // its text family lies this far above
constexpr char kBroadcast[] = "Broadcast";
// The raw value of that family which is written as text instead of a number.
constexpr uint32_t kBroadcastIdentity = 0xFFFFFFFFu;

// ---- allocation list: families of 20
constexpr int kAllocMax = 20;

}  // namespace

// The cumulative record's blocks are written first, then the record's own quality word, extra
// values and code list. A null cumulative record or a null block pointer skips that block only.
void RecordConverter::WriteTdBlocks(const CTestdataBase& record, const CTestdataBase* cumulative,
                                    ImportStreamState& stream, int filterMode) {
    if (cumulative) {
        if (cumulative->m_pSCellPara) WriteServingCellPara(*cumulative->m_pSCellPara);
        if (cumulative->m_pSCellMeas)
            WriteServingCellMeas(*cumulative->m_pSCellMeas, cumulative->m_pNCellMeas, stream,
                                 filterMode);
        if (cumulative->m_pChannelPara) WriteChannelPara(*cumulative->m_pChannelPara, stream);
        if (cumulative->m_pMeasRes) WriteMeasResult(*cumulative->m_pMeasRes, stream);
        if (cumulative->m_pLayer12ConfigPara)
            WriteLayer12Config(*cumulative->m_pLayer12ConfigPara, stream);
    }
    IEWriter& w = m_writer;
    if (record.m_pTDQualityWord)
        PutIfSelected(w, U16(record.m_pTDQualityWord->n5403), kIEQualityWord);
    // Four values go to 26766..26769; a value equal to kNoValue leaves its IE unwritten.
    if (record.m_pTDExtraValues) {
        for (int k = 0; k < 4; ++k) {
            const int v = record.m_pTDExtraValues->nValue[k];
            if (v != kNoValue) PutIfSelected(w, Present(v), kIEExtraValues + k);
        }
    }
    // The code list goes into the writer's current row; stream and filter mode are passed on
    // because WriteTimeslotConfig sets them on the writer again.
    if (record.m_pTDCodeList)
        WriteTimeslotConfig(record.m_pTDCodeList, w.GetRow(), &stream, filterMode);
}

// Writes the table fields, the two offsets, then the URA identity family. The URA part runs only
// when the writer is not basic-only and the family name is selected.
void RecordConverter::WriteServingCellPara(const CIE_SCell_Para& b) {
    IEWriter& w = m_writer;
    const bool basicOnly = w.IsBasicOnly();
    for (const ParaField& f : kSCellPara)
        if (!f.detail || !basicOnly) PutIfSelected(w, Signed(f.get(b)), f.ie);
    if (b.nOffset5261 != kOffsetNoValue) PutIfSelected(w, Present(b.nOffset5261), kIEOffset5261);
    if (b.nOffset5260 != kOffsetNoValue) PutIfSelected(w, Present(b.nOffset5260), kIEOffset5260);
    static const CString kURAIdentities("URAIdentities");
    if (basicOnly || !w.IsSelectedName(kURAIdentities)) return;
    const int count = static_cast<int>(b.vURAIdentities.size());
    // Once the family is selected, the count is written even when it is zero.
    w.WriteCoded(kPresent, count, kIEURACount);
    // With no identities, each of 160..166 is blanked with its type from the IE table.
    if (count == 0) {
        for (int k = 0; k < kURAMax; ++k)
            w.BlankIfPresent(kIEURABase + k, g_memDataType.GetType(kIEURABase + k));
        return;
    }
    // More than seven identities are cut to seven; with three, only 160..162 are written.
    for (int k = 0; k < std::min(count, kURAMax); ++k)
        Put(w, Signed(b.vURAIdentities[static_cast<size_t>(k)]), kIEURABase + k);
}

// Builds per-timeslot ISCP and DPCH RSCP arrays, writes the serving values and their conversions,
// and hands the neighbour block to WriteNeighbourList. It then writes the three timeslot families.
void RecordConverter::WriteServingCellMeas(const CIE_SCell_Meas& b,
                                           const CIE_NCell_Meas* neighbours,
                                           ImportStreamState& stream, int filterMode) {
    IEWriter& w = m_writer;
    const bool basicOnly = w.IsBasicOnly();

    // Timeslot arrays; missing entries stay absent.
    std::array<int8_t, kTimeslots> iscp, dpch;
    // -1 fills every slot no entry names; a later entry for the same timeslot overwrites an
    // earlier one.
    iscp.fill(-1);
    dpch.fill(-1);
    for (const ISCP_st& e : b.vISCP)
        if (e.nTimeslot >= 0 && e.nTimeslot < kTimeslots) iscp[static_cast<size_t>(e.nTimeslot)] = e.nISCP;
    // The first DPCH entry in list order with timeslot 2..6, not the lowest timeslot, picks the IE
    // for the per-timeslot SIR below.
    int firstDPCH = -1;
    for (const DPCH_RSCP_st& e : b.vDPCHRSCP) {
        if (e.nTimeslot < kFirstDPCHTimeslot || e.nTimeslot >= kTimeslots) continue;
        dpch[static_cast<size_t>(e.nTimeslot)] = e.nRSCP;
        if (firstDPCH < 0) firstDPCH = e.nTimeslot;
    }

    // Serving RSCP and C/I: the C/I takes both inputs from the stream, so a
    // record that brings only one of them still gets one.
    const Coded rscp = Rscp(b.nRSCP);
    PutIfSelected(w, rscp, kIEServingRSCP);
    const Coded ts0 = Rscp(iscp[0]);
    // A present code stores its value and an invalid code stores kNo16. An absent code keeps the
    // previous value, so C/I can pair this record's RSCP with an earlier record's ISCP.
    auto remember = [](Coded c, int16_t& slot) {
        if (c.code == kPresent) slot = static_cast<int16_t>(c.value);
        else if (c.code == kCodeInvalid) slot = ImportStreamState::kNo16;
    };
    remember(rscp, stream.nLastServingRSCP);
    remember(ts0, stream.nLastTs0ISCP);
    // Written only when this record brings at least one of the two. Stored -80 and -95 give C/I
    // 15; kNoValue in either slot writes kNoValue.
    if (rscp.code != kCodeAbsent || ts0.code != kCodeAbsent) {
        const int a = stream.nLastServingRSCP, c = stream.nLastTs0ISCP;
        const int ci = a == kNoValue || c == kNoValue ? kNoValue : a - c;
        PutIfSelected(w, Present(ci), kIEServingCI);
    }

    PutIfSelected(w, U8(b.n498), 498);
    // Raw 255 is written as absent and 254 as invalid.
    PutIfSelected(w, b.n508 == 255 ? Coded{kCodeAbsent, 0}
                     : b.n508 == 254 ? Coded{kCodeInvalid, 0} : Present(b.n508), 508);
    PutIfSelected(w, Signed(b.n509), 509);
    PutIfSelected(w, Signed(b.n510), 510);
    PutIfSelected(w, Signed(b.n518), 518);
    PutIfSelected(w, Signed(b.n519), 519);

    // Converted values; the raw codes are tested before the conversion.
    auto converted = [](Coded raw, float v) { return CodedF{static_cast<float>(raw.code), v}; };
    const Coded r501 = U16(b.n501);
    // Raw 129 gives (129 - 1) / 8 - 16 = 0.
    PutFIfSelected(w, converted(r501, (r501.value - 1) / 8.0f - 16), 501);
    // The offset is applied after coding, so raw 95 gives 24; the offset value is reused for the
    // per-timeslot IE below.
    Coded txPower = Signed(b.n502);
    txPower.value -= 71;
    PutIfSelected(w, txPower, 502);
    const Coded r503 = Signed(b.n503);
    // Raw 43 gives (43 - 23) / 2 = 10; the same value is reused for the per-timeslot SIR.
    const CodedF sir = converted(r503, (r503.value - 23) / 2.0f);
    PutFIfSelected(w, sir, 503);
    if (!basicOnly) {
        const Coded r504 = Signed(b.n504);
        // Raw 30 gives 30 / 2 - 11 = 4.
        PutFIfSelected(w, converted(r504, r504.value / 2.0f - 11), 504);
    }
    PutIfSelected(w, Signed(b.n505), 505);
    Coded rssi = Signed(b.n506);
    rssi.value -= kRSSIOffset;
    PutIfSelected(w, rssi, 506);
    if (!basicOnly) PutIfSelected(w, Signed(b.n175), 175);
    // Serving timeslot 3 writes the transmit power to 5436.
    if (b.nServingTimeslot < kTimeslots)
        PutIfSelected(w, txPower, kIETxPowerByTimeslot + b.nServingTimeslot);
    // First DPCH timeslot 2 puts the SIR at 5421.
    if (firstDPCH >= 0) PutFIfSelected(w, sir, kIEDPCHSIRByTimeslot + firstDPCH);

    // The neighbour count is written before the list, and the list goes into the writer's current
    // row.
    if (neighbours) {
        const int count = static_cast<int>(neighbours->vCells.size());
        PutIfSelected(w, Present(count), kIENeighbourCount);
        WriteNeighbourList(count, neighbours->vCells.data(), w.GetRow(), &stream, filterMode);
    }

    // Timeslot families, each selected by its family name.
    if (b.nTimeslotCount < 0) return;
    static const CString kISCPName("TimeslotISCP"), kDPCHName("Timeslot_DPCH_RSCP"),
        kCIRName("Timeslot_CIR");
    // An absent code blanks the IE as an int field; any other code is written.
    auto put = [&](Coded c, int ie) {
        if (c.code == kCodeAbsent)
            w.BlankIfPresent(ie, MEMTABLE_FIELD_INT);
        else
            Put(w, c, ie);
    };
    if (w.IsSelectedName(kISCPName))
        for (int ts = 0; ts < kTimeslots; ++ts)
            put(Rscp(iscp[static_cast<size_t>(ts)]), kIETimeslotISCPBase + ts);
    if (w.IsSelectedName(kDPCHName))
        for (int ts = kFirstDPCHTimeslot; ts < kTimeslots; ++ts)
            put(Rscp(dpch[static_cast<size_t>(ts)]), kIEDPCHRSCPBase + ts - kFirstDPCHTimeslot);
    if (w.IsSelectedName(kCIRName)) {
        for (int ts = kFirstDPCHTimeslot; ts < kTimeslots; ++ts) {
            const Coded d = Signed(dpch[static_cast<size_t>(ts)]);
            const Coded i = Signed(iscp[static_cast<size_t>(ts)]);
            // An absent input wins over an invalid one. DPCH -70 and ISCP -90 give 20, written to
            // 5428 for timeslot 2.
            Coded cir = Present(d.value - i.value);
            if (d.code == kCodeAbsent || i.code == kCodeAbsent) cir.code = kCodeAbsent;
            else if (d.code == kCodeInvalid || i.code == kCodeInvalid) cir.code = kCodeInvalid;
            put(cir, kIETimeslotCIRBase + ts - kFirstDPCHTimeslot);
        }
    }
}

// Writes the scalar fields, then the transport channel families keyed by channel ID, then the
// channel group families keyed by list position.
void RecordConverter::WriteChannelPara(const CIE_Channel_Para& b, ImportStreamState& stream) {
    IEWriter& w = m_writer;
    PutIfSelected(w, U8(b.n170), 170);
    PutIfSelected(w, U8(b.n171), 171);
    PutIfSelected(w, Signed(b.n172), 172);
    PutIfSelected(w, Signed(b.n173), 173);
    PutIfSelected(w, U8(b.n174), 174);
    PutIfSelected(w, U8(b.n198), 198);
    PutIfSelected(w, U8(b.n199), 199);

    const int channels = static_cast<int>(b.vTrCH.size());
    PutIfSelected(w, Present(channels), kIETrCHNum);
    // With no channels, all 32 channel slots are blanked across their three families.
    if (channels == 0) {
        for (int t = 1; t <= kTrCHMax; ++t) BlankTransportChannel(t, w.GetRow(), &stream);
    } else {
        // Each family's selection is tested once, on channel 1's IE, and it governs all 32
        // channels.
        const bool errors = w.IsSelectedId(kIETrCHErrorBase + 1);
        const bool blocks = w.IsSelectedId(kIETrCHBlocksBase + 1);
        const bool bler = w.IsSelectedId(kIETrCHBLERBase + 1);
        uint64_t seen = 0;  // a channel named twice is written once
        for (const TrCH_st& c : b.vTrCH) {
            const int t = c.nTrCHID;
            // IDs outside 1..32 are dropped, and a repeated ID keeps the first entry's values.
            if (t < 1 || t > kTrCHMax || (seen >> t & 1u)) continue;
            seen |= uint64_t{1} << t;
            if (errors) Put(w, Signed(c.nErrorBlocks), kIETrCHErrorBase + t);
            if (blocks) Put(w, Signed(c.nTotalBlocks), kIETrCHBlocksBase + t);
            if (bler) PutF(w, Float(c.fBLER), kIETrCHBLERBase + t);
        }
    }

    // An empty group list blanks entries 1..32 across all 12 families.
    if (b.vChannelGroup.empty()) {
        for (int k = 1; k <= kChannelGroupMax; ++k) BlankChannelGroupEntry(k, w.GetRow(), &stream);
        return;
    }
    const int groups = std::min<int>(static_cast<int>(b.vChannelGroup.size()), kChannelGroupMax);
    for (int j = 0; j < kChannelGroupValues; ++j) {
        // Value j = 2 gives base 1994 + 64 + 1 = 2059; only this first IE's selection is tested.
        const int base = kIEChannelGroupBase + kChannelGroupMax * j + 1;
        if (!w.IsSelectedId(base)) continue;
        for (int i = 0; i < groups; ++i)
            PutByType(w, Signed(b.vChannelGroup[static_cast<size_t>(i)].nValue[j]), base + i);
    }
}

void RecordConverter::WriteMeasResult(const CIE_Meas_Res& b, ImportStreamState& stream) {
    IEWriter& w = m_writer;
    if (!w.IsBasicOnly()) {
        // Raw 50 becomes -70 after the 120 offset, and the quality is shifted down by one; neither
        // is written when the writer is basic-only.
        Coded level = U8(b.n489);
        level.value -= 120;
        PutIfSelected(w, level, kIEMeasLevel);
        Coded quality = Signed(b.n490);
        quality.value -= 1;
        PutIfSelected(w, quality, kIEMeasQuality);
    }
    const int results = static_cast<int>(b.vResults.size());
    PutIfSelected(w, Present(results), kIEMeasNum);
    const int shorts = static_cast<int>(b.vShortResults.size());
    PutIfSelected(w, Present(shorts), kIEMeasShortNum);
    // 255 is written as absent.
    PutIfSelected(w, b.n493 == 255 ? Coded{kCodeAbsent, 0} : Present(b.n493), kIEMeasMode);

    // No results blank entries 1..32, which is 1589..1620 for the first family.
    if (results == 0) {
        for (int k = 1; k <= kMeasResultMax; ++k)
            BlankMeasurementResultEntry(k, w.GetRow(), &stream);
    } else {
        struct Family {
            int base;
            bool isFloat;
        };
        static constexpr Family kFamilies[] = {
            {1589, true}, {1623, true}, {1657, true}, {1819, false}, {1851, true}};
        const int n = std::min(results, kMeasResultMax);
        // The switch picks the member by the family's position in kFamilies, so the table order
        // and the cases must match.
        for (size_t f = 0; f < std::size(kFamilies); ++f) {
            const int base = kFamilies[f].base;
            if (!w.IsSelectedId(base)) continue;
            for (int i = 0; i < n; ++i) {
                const MeasResult_st& e = b.vResults[static_cast<size_t>(i)];
                switch (f) {
                case 0: PutF(w, Float(e.f1589), base + i); break;
                case 1: PutF(w, Float(e.f1623), base + i); break;
                case 2: PutF(w, Float(e.f1657), base + i); break;
                case 3: Put(w, Signed(e.n1819), base + i); break;
                default: {
                    // A count kept as a float: written by the IE's type.
                    const CodedF c = Float(e.f1851);
                    // The float code and value are truncated to int before being written by type.
                    PutByType(w, {static_cast<int>(c.code), static_cast<int>(c.value)}, base + i);
                }
                }
            }
        }
    }

    // No short results blank entries 5..15; bases 1953 and 1966 plus 5 line up with 1958 and 1971.
    if (shorts == 0) {
        for (int k = kMeasShortFirstIndex; k < kMeasShortFirstIndex + kMeasShortMax; ++k)
            BlankShortResultEntry(k, w.GetRow(), &stream);
        return;
    }
    const int n = std::min(shorts, kMeasShortMax);
    if (w.IsSelectedId(1958))
        for (int i = 0; i < n; ++i) PutF(w, Float(b.vShortResults[static_cast<size_t>(i)].f1958), 1958 + i);
    if (w.IsSelectedId(1971))
        for (int i = 0; i < n; ++i) PutF(w, Float(b.vShortResults[static_cast<size_t>(i)].f1971), 1971 + i);
}

void RecordConverter::WriteLayer12Config(const CIE_Layer12_Config_Para& b,
                                         ImportStreamState& stream) {
    IEWriter& w = m_writer;
    const int list = static_cast<int>(b.vList.size());
    const int shorts = static_cast<int>(b.vShortList.size());
    const int longs = static_cast<int>(b.vLongList.size());
    PutIfSelected(w, Present(list), kIEConfigNum);
    PutIfSelected(w, Present(shorts), kIEConfigShortNum);
    PutIfSelected(w, Present(longs), kIEConfigLongNum);

    if (list == 0) {
        for (int k = 1; k <= kConfigListMax; ++k) BlankConfigListEntry(k, w.GetRow(), &stream);
    } else {
        // Only the first 32 entries are written, each family gated by the selection of its first
        // IE.
        const int n = std::min(list, kConfigListMax);
        const bool a = w.IsSelectedId(3724), c = w.IsSelectedId(3756), d = w.IsSelectedId(3788);
        for (int i = 0; i < n; ++i) {
            const ConfigEntry_st& e = b.vList[static_cast<size_t>(i)];
            if (a) Put(w, Signed(e.n3724), 3724 + i);
            if (c) Put(w, Signed(e.n3756), 3756 + i);
            if (d) Put(w, Signed(e.n3788), 3788 + i);
        }
    }
    // Short entries are blanked as 5..15, so 3815 + 5 = 3820 lines up with the first written IE.
    if (shorts == 0) {
        for (int k = kMeasShortFirstIndex; k < kMeasShortFirstIndex + kConfigShortMax; ++k)
            BlankConfigShortEntry(k, w.GetRow(), &stream);
    } else {
        const int n = std::min(shorts, kConfigShortMax);
        const bool a = w.IsSelectedId(3820), c = w.IsSelectedId(3831);
        for (int i = 0; i < n; ++i) {
            const ConfigShort_st& e = b.vShortList[static_cast<size_t>(i)];
            if (a) Put(w, Signed(e.n3816), 3820 + i);
            if (c) Put(w, Signed(e.n3827), 3831 + i);
        }
    }
    if (longs == 0) {
        for (int k = 1; k <= kConfigLongMax; ++k) BlankConfigLongEntry(k, w.GetRow(), &stream);
    } else {
        // The long list is cut at 255, which gives 3843..4097, 4099..4353 and 4355..4609.
        const int n = std::min(longs, kConfigLongMax);
        const bool a = w.IsSelectedId(3843), c = w.IsSelectedId(4099), d = w.IsSelectedId(4355);
        for (int i = 0; i < n; ++i) {
            const ConfigLong_st& e = b.vLongList[static_cast<size_t>(i)];
            if (a) Put(w, Signed(e.n3843), 3843 + i);
            if (c) Put(w, Signed(e.n4099), 4099 + i);
            if (d) PutF(w, Float(e.f4355), 4355 + i);
        }
    }

    // kValueIEs pairs each nValue slot with its IE; 65535 leaves that IE unwritten.
    for (size_t k = 0; k < std::size(CIE_Layer12_Config_Para::kValueIEs); ++k)
        if (b.nValue[k] != 65535)
            PutIfSelected(w, Present(b.nValue[k]), CIE_Layer12_Config_Para::kValueIEs[k]);
    // Empty strings are skipped, so they never overwrite a text IE.
    auto text = [&](const std::string& s, int ie) {
        if (!s.empty()) w.WriteTextIfSelected(s.data(), s.size(), ie);
    };
    text(b.str3689, 3689);
    text(b.str3698, 3698);
    text(b.str3723, 3723);
    // 255 means no version and writes nothing.
    if (b.n31562 != 255) PutIfSelected(w, Present(b.n31562), kIEConfigVersion);
}

// Writes the four counts, the four fixed groups, then each listed family; a null block writes
// nothing.
void RecordConverter::WriteTransportChannels(const CTestdataBase& record,
                                             ImportStreamState&) {
    const CIE_TD_TrCH_Lists* b = record.m_pTDTrCHLists;
    if (!b) return;
    IEWriter& w = m_writer;
    for (int k = 0; k < 4; ++k) PutIfSelected(w, U8(b->nCount[k]), kIECountsBase + k);
    constexpr int kGroups = 4;
    for (int g = 0; g < kGroups; ++g) {
        const int base = CIE_TD_TrCH_Lists::kGroupBases[g];
        if (!w.IsSelectedId(base)) continue;
        // The first group is five long: the second one starts there.
        const int next = g + 1 < kGroups ? CIE_TD_TrCH_Lists::kGroupBases[g + 1] : base + 7;
        for (int k = 0; k < std::min(7, next - base); ++k)
            Put(w, Signed(b->nGroup[g][k]), base + k);
    }
    uint64_t written = 0;  // a family listed twice is written once
    for (const TrCHFamily_st& f : b->vFamilies) {
        // Family numbers at or past 36 are dropped, and a repeated family keeps its first list;
        // the 64-bit mask covers all 36.
        if (f.nFamily >= kTrCHFamilyLengths.size() || (written >> f.nFamily & 1u)) continue;
        written |= uint64_t{1} << f.nFamily;
        const int base = CIE_TD_TrCH_Lists::kFamilyBases[f.nFamily];
        const bool identity = base == kIERadioBearerIdentity;
        const bool values = w.IsSelectedId(base);
        const bool texts = identity && w.IsSelectedId(base + kBroadcastTextOffset);
        // Values past the family's length in kTrCHFamilyLengths are dropped.
        const int n = std::min<int>(static_cast<int>(f.vValues.size()), kTrCHFamilyLengths[f.nFamily]);
        for (int i = 0; i < n; ++i) {
            const uint32_t v = f.vValues[static_cast<size_t>(i)];
            // A broadcast identity is written as text at base + 192 + i and never as a number;
            // entry 2 goes to 26966 + 192 + 2 = 27160.
            if (identity && v == kBroadcastIdentity) {
                if (texts)
                    w.WriteValue(base + kBroadcastTextOffset + i,
                                 MakeTextFieldValue(kBroadcast, sizeof(kBroadcast) - 1));
                continue;
            }
            // The unsigned value is reinterpreted as int32 before coding.
            if (values) PutByType(w, Signed(static_cast<int32_t>(v)), base + i);
        }
    }
}

// Only lists of 1..20 entries are written; an empty or longer list writes nothing and blanks
// nothing.
void RecordConverter::WriteAllocationList(const CTestdataBase& record, ImportStreamState&) {
    const CIE_TD_Alloc_List* b = record.m_pTDAllocList;
    if (!b || b->vEntries.empty() || b->vEntries.size() > static_cast<size_t>(kAllocMax)) return;
    IEWriter& w = m_writer;
    struct Family {
        int base;
        Coded (*get)(const AllocEntry_st&);
    };
    // Eight families lie 20 apart, each getter choosing the coding of its member; entry 3 of the
    // third family goes to 31405.
    static constexpr Family kFamilies[] = {
        {31362, [](const AllocEntry_st& e) { return Signed(e.n31362); }},
        {31382, [](const AllocEntry_st& e) { return U16(e.n31382); }},
        {31402, [](const AllocEntry_st& e) { return U16(e.n31402); }},
        {31422, [](const AllocEntry_st& e) { return U16(e.n31422); }},
        {31442, [](const AllocEntry_st& e) { return U8(e.n31442); }},
        {31462, [](const AllocEntry_st& e) { return U8(e.n31462); }},
        {31482, [](const AllocEntry_st& e) { return U8(e.n31482); }},
        {31502, [](const AllocEntry_st& e) { return U8(e.n31502); }},
    };
    const int n = static_cast<int>(b->vEntries.size());
    for (const Family& f : kFamilies) {
        // Each family is gated by the selection of its first IE.
        if (!w.IsSelectedId(f.base)) continue;
        for (int j = 0; j < n; ++j) Put(w, f.get(b->vEntries[static_cast<size_t>(j)]), f.base + j);
    }
}
