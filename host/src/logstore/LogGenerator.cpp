// The log generator: who records what, where and when.
#include "host/logstore/LogGenerator.h"
#include "logio/host/HostDefs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

#include "GeneratorParts.h"
#include "host/logstore/LogWriter.h"

namespace logstore {

using gen::Rng;
using gen::Serving;

namespace {

// Each kind of record the generator can make. Make maps each kind to a record type, a UE and the
// fillers for its blocks.
enum Kind {
    K_MARK,
    K_LOG_EVENT,  // an event of the whole log (UE 0)
    K_HANDSET,    // a TD-SCDMA or GSM handset's test record
    K_SWITCH,     // the first handset hands over to the other network
    K_MESSAGE,    // a handset's test record with a layer-3 message
    K_UE_EVENT,
    K_LTE,
    K_SCANNER,
    K_SCAN_SUMMARY,
    K_LTE_SCANNER,
    K_DOUBLE,
    K_BLOCK,
    K_SAGEM,  // GSM handset records of type 10
    K_TYPE16,
};

// One simulated handset. Its mode and serving cell persist from record to record, so its
// measurements drift instead of jumping.
struct Handset {
    int ue = 1;
    int type = 7;          // the device field of its test records
    int mode = 2;          // 2 TD-SCDMA, 3 GSM
    bool announce = true;  // the next record carries the network mode
    // Pre-incremented in Make, so a handset's first record has sequence number 1.
    int32_t seq = 0;
    Serving serving;
};

// Handset types the handsets cycle through: every named type and one that
// has no name.
constexpr int kHandsetTypes[] = {7, 2, 6, 9, 8, 10, 5, 3};
// Scanner models, the first twice (both versions).
constexpr int kScannerModels[] = {0, 0, 1, 2, 3, 4, 5, 6};

constexpr int kLogEvents[] = {1603, 1604, 1701, 1702, 1711, 1712, 1721, 1722, 1731, 1732};
constexpr int kTDEvents[] = {1001, 1002, 1003, 1004, 1005, 1011,
                             1012, 1021, 1031, 1032, 1033, 1051};
constexpr int kGSMEvents[] = {2001, 2002, 2003, 2004, 2011, 2012, 2021, 2031, 2052, 2053};

}  // namespace

// All generator state. Start runs once; after that, each Next calls Move, Choose and Make in that
// order, so the clock and position advance before Common stamps them on the record.
struct CLogGenerator::State {
    explicit State(const LogGenOptions& o) : opt(o), rng(o.seed) {}

    LogGenOptions opt;
    LogHeader header;
    Rng rng;
    // Records made so far. It indexes the opening list, and Common derives the message ID (made +
    // 1) and the timestamp from it.
    uint64_t made = 0;
    // Time of day in milliseconds, always below 86400000.
    uint32_t ms = 0;
    double lon = 0, lat = 0, heading = 0;
    int gpsLost = 0;  // records left without a fix
    std::vector<Handset> handsets;
    // UE numbers are handed out after the handsets and capped at 8. For example, 4 handsets with
    // LTE and scanners give LTE UEs 5 and 6, scanners 7 and 8, and the GSM handset UE 8.
    int lteUE[2] = {0, 0};
    int scannerUE = 0, lteScannerUE = 0, sagemUE = 0;
    // Counters that cycle through scanner models, double-protocol kinds, the two block types, RRC
    // messages and mark numbers.
    int scannerTurn = 0, doubleKind = 0, blockTurn = 0, rrcTurn = 0, marks = 0;
    std::vector<Kind> opening;  // every kind once, at the start
    Serving sagem;

    void Start();
    Kind Choose();
    void Move();
    void Make(Kind kind, CTestdataBase& r);
    void Common(CTestdataBase& r, int type, int ue);
    // Requires at least one handset; Choose and the opening list produce handset kinds only when
    // there is one.
    Handset& AnyHandset() { return handsets[rng.Below(static_cast<int>(handsets.size()))]; }
};

void CLogGenerator::State::Start() {
    header = opt.header;
    ms = opt.startMs % 86400000u;
    // A start near a city, moved by the seed.
    lon = 116.20 + (rng.Below(2000) / 10000.0);
    lat = 39.85 + (rng.Below(2000) / 10000.0);
    heading = rng.Real() * 360;
    int ue = 1;
    // The handset count is clamped to 0..4.
    const int count = std::clamp(opt.handsets, 0, 4);
    for (int i = 0; i < count; ++i) {
        Handset h;
        h.ue = ue++;
        // The type follows the seed: seed 3 gives the first handset kHandsetTypes[3] = 9 and the
        // second 8.
        h.type = kHandsetTypes[(opt.seed + static_cast<uint64_t>(i)) % 8];
        if (i == 0 && opt.unknownHandset) h.type = 0;
        h.serving.cellParameterID = rng.Range(0, 127);
        // A UARFCN from 10055 to 10119, in steps of 8.
        h.serving.uarfcn = 10055 + 8 * rng.Range(0, 8);
        h.serving.cellKey = rng.Range(1, 5000);
        h.serving.bcch = rng.Range(1, 124);
        handsets.push_back(h);
    }
    // The header takes the first handset's type, or 0 when there are no handsets.
    header.handsetType = handsets.empty() ? 0 : handsets[0].type;
    if (opt.lte) lteUE[0] = std::min(ue++, 8), lteUE[1] = std::min(ue++, 8);
    if (opt.scanners) scannerUE = std::min(ue++, 8), lteScannerUE = std::min(ue++, 8);
    sagemUE = std::min(ue, 8);

    // Each kind appears here early, so even a short log holds every kind. Because the K_HANDSET
    // entries sit at made 2 .. 2 + n - 1, Make's (made - 2) % size gives each handset one record
    // in turn.
    opening = {K_MARK, K_LOG_EVENT};
    if (!handsets.empty()) {
        for (size_t i = 0; i < handsets.size(); ++i) opening.push_back(K_HANDSET);
        opening.insert(opening.end(),
                       {K_MESSAGE, K_MESSAGE, K_MESSAGE, K_SWITCH, K_HANDSET, K_SWITCH, K_UE_EVENT,
                        K_DOUBLE, K_DOUBLE, K_DOUBLE, K_DOUBLE, K_BLOCK, K_BLOCK, K_TYPE16});
    }
    if (opt.lte) opening.insert(opening.end(), {K_LTE, K_LTE});
    if (opt.scanners) {
        for (size_t i = 0; i < std::size(kScannerModels); ++i) opening.push_back(K_SCANNER);
        opening.insert(opening.end(), {K_SCAN_SUMMARY, K_LTE_SCANNER});
    }
    opening.push_back(K_SAGEM);
}

Kind CLogGenerator::State::Choose() {
    // The opening list comes first; random choice starts only after it.
    if (made < opening.size()) return opening[made];
    for (;;) {
        // The weights are out of 1000: for example, 480 for a handset record, 60 for a message and
        // 120 for LTE. A kind that cannot be made is rolled again, so its share spreads over the
        // remaining kinds.
        const int roll = rng.Below(1000);
        Kind k;
        if (roll < 480)
            k = K_HANDSET;
        else if (roll < 540)
            k = K_MESSAGE;
        else if (roll < 660)
            k = K_LTE;
        else if (roll < 750)
            k = K_SCANNER;
        else if (roll < 770)
            k = K_SCAN_SUMMARY;
        else if (roll < 800)
            k = K_LTE_SCANNER;
        else if (roll < 860)
            k = K_UE_EVENT;
        else if (roll < 880)
            k = K_LOG_EVENT;
        else if (roll < 920)
            k = K_DOUBLE;
        else if (roll < 940)
            k = K_BLOCK;
        else if (roll < 970)
            k = K_SAGEM;
        else if (roll < 995)
            k = K_TYPE16;
        else
            k = K_MARK;
        const bool handsetKind = k == K_HANDSET || k == K_MESSAGE || k == K_UE_EVENT ||
                                 k == K_DOUBLE || k == K_BLOCK || k == K_TYPE16;
        if (handsetKind && handsets.empty()) continue;
        if (k == K_LTE && !opt.lte) continue;
        if ((k == K_SCANNER || k == K_SCAN_SUMMARY || k == K_LTE_SCANNER) && !opt.scanners)
            continue;
        return k;
    }
}

void CLogGenerator::State::Move() {
    // The step is 0..2*stepMs, so it averages stepMs. The modulo wraps the time past midnight.
    ms = (ms + static_cast<uint32_t>(rng.Range(0, static_cast<int>(2 * opt.stepMs)))) % 86400000u;
    // About 12 m/s outdoors, a walk indoors, turning now and then.
    const double metres = (header.testType == 2 ? 1.2 : 12.0) * opt.stepMs / 1000.0;
    heading += rng.Range(-8, 8);
    // One step in a hundred adds a turn of 60 to 120 degrees.
    if (rng.Percent(1)) heading += rng.Range(60, 120);
    const double rad = heading * 3.14159265358979 / 180;
    // Uses 111320 m per degree of latitude. A degree of longitude shrinks by cos(latitude), hence
    // the divisor on the next line.
    lat += metres * std::cos(rad) / 111320.0;
    lon += metres * std::sin(rad) / (111320.0 * std::cos(lat * 3.14159265358979 / 180));
    // During a loss gpsLost counts down to 0; otherwise each step has a 3 in 1000 chance of
    // starting a loss of 3..20 records.
    if (gpsLost > 0)
        --gpsLost;
    else if (rng.Below(1000) < 3)
        gpsLost = rng.Range(3, 20);
}

// Sets the fields every record carries. The channel is ue + 2, or 0 for the log's own UE 0.
void CLogGenerator::State::Common(CTestdataBase& r, int type, int ue) {
    r.m_nRecordType = type;
    r.m_nUENo = static_cast<int8_t>(ue);
    r.m_RecordTime = sys_time::FromMilliseconds(ms);
    r.m_nMessageID = static_cast<int32_t>(made + 1);
    if (gpsLost > 0) {
        // No fix: version 110 logs mark it by -1, later ones by the no-value code.
        r.m_dLongitude = r.m_dLatitude = header.version == 110 ? -1.0 : kNoValueD;
    } else {
        r.m_dLongitude = lon;
        r.m_dLatitude = lat;
    }
    // The timestamp is nominal (made * stepMs) and does not follow the drawn ms.
    r.m_nTimeStamp = static_cast<int32_t>(made * opt.stepMs);
    r.m_nChannel = static_cast<int16_t>(ue > 0 ? ue + 2 : 0);
    // About 2% of records get status 1.
    r.m_nStatus = static_cast<int16_t>(rng.Percent(2) ? 1 : 0);
}

void CLogGenerator::State::Make(Kind kind, CTestdataBase& r) {
    switch (kind) {
        case K_MARK:
            Common(r, RECORD_FILE_MARK, 0);
            {
                // Marks are numbered from 1 in the order they are made.
                const CString text = CString::Formatted("标记 %d", ++marks);
                r.m_Buffer.SetBuffer(text.GetString(), static_cast<size_t>(text.GetLength()));
            }
            break;
        case K_LOG_EVENT:
            Common(r, RECORD_EVENT, 0);
            // made == 1 is the opening's log event, so the log's first event is always 1601; later
            // log events are drawn from kLogEvents.
            r.m_nEventID = made == 1 ? 1601u : static_cast<uint32_t>(kLogEvents[rng.Below(10)]);
            r.m_nSequenceNumber = -1;
            break;
        case K_HANDSET:
        case K_SWITCH:
        case K_MESSAGE:
        case K_TYPE16: {
            // K_SWITCH always acts on handsets[0]. Opening K_HANDSET records go to the handsets in
            // turn; everything else picks a random handset.
            Handset& h = kind == K_SWITCH ? handsets[0]
                         : made < opening.size() && kind == K_HANDSET
                             ? handsets[(made - 2) % handsets.size()]
                             : AnyHandset();
            // After the opening, 8 in 1000 handset records hand over as well.
            if (kind == K_SWITCH ||
                (kind == K_HANDSET && made >= opening.size() && rng.Below(1000) < 8)) {
                h.mode = h.mode == 2 ? 3 : 2;  // hands over to the other network
                h.announce = true;
            }
            Common(r, kind == K_TYPE16 ? RECORD_TYPE_16 : RECORD_TEST, h.ue);
            // Applied after Common, so the type 16 record itself carries the handset's number, and
            // the handset's following records are TD-SCDMA without an announcement.
            if (kind == K_TYPE16) {
                h.mode = 2;  // type 16 records bring a handset back to TD-SCDMA
                h.announce = false;
            }
            r.m_nDeviceType = h.type;
            r.m_nSequenceNumber = ++h.seq;
            r.m_strRecordText = h.mode == 2 ? "FTP DL" : "Voice";
            // Only the first record after a change carries the true mode and the segment flag.
            // After that, 10% of records carry the true mode and the rest carry a random 0 or 1.
            if (h.announce) {
                r.m_nNetworkMode = h.mode;
                r.m_bSegment = 1;
                h.announce = false;
            } else {
                r.m_nNetworkMode = rng.Percent(10) ? h.mode : rng.Below(2);
            }
            if (h.mode == 3) {
                gen::FillGSMBlocks(rng, h.serving, r);
                if (kind == K_MESSAGE) gen::FillGSMMessage(rng, r);
            } else {
                // Opening records get the rich TD blocks.
                gen::FillTDBlocks(rng, h.serving, r, made < opening.size());
                // rrcTurn steps through the RRC messages, one per TD message record.
                if (kind == K_MESSAGE) gen::FillRRCMessage(rng, r, rrcTurn++);
            }
            break;
        }
        case K_UE_EVENT: {
            const Handset& h = AnyHandset();
            Common(r, RECORD_EVENT, h.ue);
            r.m_nDeviceType = h.type;
            r.m_nNetworkMode = h.mode;
            r.m_nEventID = static_cast<uint32_t>(h.mode == 3 ? kGSMEvents[rng.Below(10)]
                                                             : kTDEvents[rng.Below(12)]);
            break;
        }
        case K_LTE: {
            // During the opening, LTE records alternate by the parity of made; later, the LTE UE
            // is random. which selects the UE, and subtype 14 + which becomes both the device type
            // and the subtype.
            const int which = made < opening.size() ? static_cast<int>(made % 2) : rng.Below(2);
            const int subtype = 14 + which;
            Common(r, RECORD_TEST, lteUE[which]);
            r.m_nDeviceType = subtype;
            r.m_nSubType = static_cast<int16_t>(subtype);
            r.m_strRecordText = "HTTP";
            gen::FillLTEBlocks(rng, r, subtype);
            // About 5% of LTE records get a message and 2% an event from 3001..3003.
            if (rng.Percent(5)) gen::FillLTEMessage(rng, r);
            if (rng.Percent(2)) r.m_nEventID = static_cast<uint32_t>(rng.Range(3001, 3003));
            break;
        }
        case K_SCANNER:
        case K_SCAN_SUMMARY: {
            // Scanner records and summaries share one turn counter. Turn 0 and turn 1 both use
            // model 0, but only turn 0 passes variant true, which covers both versions.
            const int turn = scannerTurn++ % static_cast<int>(std::size(kScannerModels));
            Common(r, kind == K_SCANNER ? RECORD_SCANNER : RECORD_SCANNER_SUMMARY, scannerUE);
            gen::FillScanner(rng, r, kScannerModels[turn], turn == 0, kind == K_SCAN_SUMMARY);
            break;
        }
        case K_LTE_SCANNER:
            Common(r, RECORD_TEST, lteScannerUE);
            r.m_nDeviceType = 16;
            r.m_nSubType = 16;
            gen::FillLTEScanner(rng, r);
            break;
        case K_DOUBLE: {
            const Handset& h = AnyHandset();
            Common(r, RECORD_DOUBLE_PROTOCOL, h.ue);
            // Cycles through kinds 0..4.
            gen::FillDoubleProtocol(rng, r, doubleKind++ % 5);  // kind 4 carries nothing more
            break;
        }
        case K_BLOCK: {
            const Handset& h = AnyHandset();
            // Alternates: the first block record is type A, the next B.
            Common(r, blockTurn++ % 2 ? RECORD_BLOCK_B : RECORD_BLOCK_A, h.ue);
            gen::FillRecordBlock(rng, r);
            break;
        }
        case K_SAGEM:
            Common(r, RECORD_GSM_HANDSET, sagemUE);
            r.m_nNetworkMode = 3;
            // One shared Serving, so this handset's GSM measurements drift across its records too.
            gen::FillGSMBlocks(rng, sagem, r);
            break;
    }
}

// Start runs here, so Header() is complete before the first Next.
CLogGenerator::CLogGenerator(const LogGenOptions& options)
    : m_state(std::make_unique<State>(options)) {
    m_state->Start();
}

CLogGenerator::~CLogGenerator() = default;

const LogHeader& CLogGenerator::Header() const { return m_state->header; }

// Returns false once opt.records records are made. Clear comes first so no field from the previous
// record carries over.
bool CLogGenerator::Next(CTestdataBase& r) {
    State& s = *m_state;
    if (s.made >= s.opt.records) return false;
    r.Clear();
    s.Move();
    s.Make(s.Choose(), r);
    ++s.made;
    return true;
}

bool GenerateLog(const CString& path, const LogGenOptions& options, CString* error) {
    // The log is written beside its target and renamed when whole, so a failed
    // or interrupted run never leaves half a log under the target's name.
    struct stat st {};
    // A failed stat, for example a missing target, is allowed; only an existing path that is not a
    // regular file is refused.
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error) *error = CString::Formatted("%s: not a regular file", path);
        return false;
    }
    const CString temp = TemporaryPathFor(path);
    CLogGenerator generator(options);
    CLogWriter writer;
    // Closes the writer, deletes the temporary file and formats the error with the target path; it
    // returns false for the caller to pass on.
    auto fail = [&](const char* what) {
        writer.Close();
        std::remove(temp);
        if (error) *error = CString::Formatted(what, path);
        return false;
    };
    if (!writer.Create(temp, generator.Header())) return fail("cannot write %s");
    CTestdataBase record;
    while (generator.Next(record))
        if (!writer.Write(record)) return fail("writing %s failed");
    if (!writer.Close()) return fail("writing %s failed");
    // The rename is the last step, so the target appears only after every record is written and
    // the writer has closed.
    if (std::rename(temp, path) != 0) return fail("cannot write %s");
    return true;
}

}  // namespace logstore
