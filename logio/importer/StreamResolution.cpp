// Which stream a record belongs to, the names of new streams, and the
// completion of streams and log at the end of a run.
#include <list>
#include <map>
#include <set>
#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/FixUEFacDlg.h"
#include "logio/importer/HandsetTypeFix.h"
#include "logio/importer/LogImporter.h"
#include "logio/res/LogioResources.h"
#include "platform/Path.h"

namespace {

// Stream kinds, kept in ImportStreamState::nStreamKind and in m_deviceKinds. ProtocolOfKind turns
// each kind into a protocol name. ResolveStream compares kinds to send a UE's follow-up records to
// the right stream.
constexpr int kKindTD = 1;
constexpr int kKindGSM = 2;
constexpr int kKindLTE = 7;

// kLteScannerType is the handset type whose test records open a scanner stream instead of a
// handset stream. kSagemKey is the byKey key for GSM handset records. kMaxUE is the highest UE
// number accepted, and UE 0 is accepted too.
constexpr int kLteScannerType = 16;
constexpr int kSagemKey = 10;
constexpr int kMaxUE = 8;

}  // namespace

// Gives, for a handset type, the name formats of its TD and GSM streams, its kind, and its byKey
// keys for TD and GSM records. A null GSM format means the type is never split by network mode.
HandsetNaming HandsetNamingOf(int type) {
    switch (type) {
        case 2: return {"QVM8110_TD(%d)", "QVM8110_GSM(%d)", kKindTD, 20002, 22002};
        case 6: return {"QVM8120_TD(%d)", "QVM8120_GSM(%d)", kKindTD, 20006, 22006};
        case 7: return {"QVM8130_TD(%d)", "QVM8130_GSM(%d)", kKindTD, 20007, 22007};
        case 8: return {"LC5130_TD(%d)", "LC5130_GSM(%d)", kKindTD, 20108, 22108};
        case 9: return {"LC8142_TD(%d)", "LC8142_GSM(%d)", kKindTD, 20009, 22009};
        case 10: return {"DINGXING188_TD(%d)", "DINGXING188_GSM(%d)", kKindTD, 20010, 22010};
        // Type 5 names no device, but its GSM records still go apart.
        case 5: return {"", "", kKindTD, 20005, 22005};
        case 14: return {"CYIT_TCN860DT_LTE(%d)", nullptr, kKindLTE, 20014, 0};
        case 15: return {"HISILICON_E398S_LTE(%d)", nullptr, kKindLTE, 20015, 0};
        case 16: return {"创远LTE扫频仪", nullptr, kKindLTE, 20016, 0};
        // Unlisted types get an empty TD format, no GSM format and key 20000 + type. For example,
        // type 3 gets key 20003, and its stream's device name is empty.
        default: return {"", nullptr, kKindTD, 20000 + type, 0};
    }
}

// Fills the name and byKey key for a scanner model and returns false for any model not listed.
// Only model 0 depends on the variant flag: set, it gives key 10002; clear, it gives key 10001.
bool ScannerNamingOf(int model, bool variant, CString& name, int& key) {
    switch (model) {
        case 0:
            name = variant ? "海高TD96M" : "海高TD96M(I)";
            key = variant ? 10002 : 10001;
            return true;
        case 1: name = "QVM8101(Scan)"; key = 10001; return true;
        case 2: name = "烽火扫频仪"; key = 10002; return true;
        case 3: name = "创远扫频仪"; key = 10003; return true;
        case 5: name = "ComarcoScanner"; key = 10005; return true;
        case 6: name = "京信RT-3301"; key = 10006; return true;
        default: return false;
    }
}

// Kinds without a protocol get an empty string, and Describe then leaves the stream's protocol
// unset.
CString ProtocolOfKind(int kind) {
    switch (kind) {
        case kKindTD: return "TD-SCDMA";
        case kKindGSM: return "GSM";
        case kKindLTE: return "LTE";
        default: return CString();
    }
}

// Builds the prefix of every stream name. Example for an indoor log, with '/' as separator:
// project "/p", path "/p/f1/a.log" gives "f1/a.log", then "f1/a", then "f1_a".
CString CLogImporter::ShortLogName(const CString& path) const {
    if (m_logKind == 2) {
        // Indoor logs live in folders of the project: the folders tell them apart.
        CString name = path;
        const CString folder = platform::PathWithSeparator(g_project.GetPath());
        // With an empty project path no folder is stripped, and the full path is kept.
        if (!g_project.GetPath().IsEmpty() && name.Left(folder.GetLength()) == folder)
            name = name.Mid(folder.GetLength());
        // Drops the last four characters, taken to be a dot and a three-letter extension. A name
        // of four characters or fewer becomes empty.
        name = name.Left(name.GetLength() > 4 ? name.GetLength() - 4 : 0);
        name.Replace(CString(platform::kPathSeparator), CString("_"));
        return name;
    }
    // Other logs use the file name without its last extension: "a.b.log" gives "a.b", and a name
    // with no dot is kept whole.
    const CString file = platform::PathFileName(path);
    const int dot = file.ReverseFind('.');
    return dot < 0 ? file : file.Left(dot);
}

namespace {

// A handset type the record does not tell: the log's, the project's entry
// for the log, or what the user chooses once per log.
int KnownHandsetType(int type, ILogfile* log) {
    // Types 0 and 1 count as unknown, and each source is tried in turn.
    if (type != 0 && type != 1) return type;
    type = log->GetFacType();
    if (type != 0 && type != 1) return type;
    // The project entry's type is returned as it stands, even when it is 0 or 1.
    if (CProjectLogfile* entry = g_project.GetNTLog().GetProjectLogFileByPath(log->GetName()))
        return entry->GetFacType();
    // g_fixAsk is cleared after the dialog, so the user is asked at most once while it stays
    // clear. ResolveStream stores the answer on the log with SetFacType, so later records of that
    // log stop at the second check.
    if (g_fixAsk) {
        CLogioResourceGuard resources;
        CFixUEFacDlg dialog;
        dialog.DoModal();
        type = g_fixFacType;
        g_fixAsk = 0;
    }
    return type;
}

}  // namespace

// Returns the state of the stream a record goes to and creates that stream the first time its key
// and UE are seen. Returns nullptr for records that belong to no stream. byKey maps key to UE to
// state, and byName maps stream name to stream.
ImportStreamState* CLogImporter::ResolveStream(ILogfile* log, const CString& path,
                                               double timeOffset, StreamsByKey& byKey,
                                               StreamsByName& byName, CTestdataBase* record) {
    const int ue = record->m_nUENo;
    // Records whose UE is outside 0 to kMaxUE belong to no stream.
    if (ue < 0 || ue > kMaxUE) return nullptr;
    const int t = record->m_nRecordType;
    int key = t;
    int kind = kKindTD;
    int handset = 0;
    // For test records, the key comes from the handset type. When the type has a GSM format and
    // TakeNetworkMode holds, the GSM key and kind are used instead.
    if (t == RECORD_TEST) {
        handset = KnownHandsetType(record->m_nDeviceType, log);
        log->SetFacType(handset);
        const HandsetNaming naming = HandsetNamingOf(handset);
        key = naming.key;
        kind = naming.kind;
        if (naming.gsmName && m_converter->TakeNetworkMode(*record)) {
            key = naming.gsmKey;
            kind = kKindGSM;
        }
    } else if ((t == RECORD_SCANNER || t == RECORD_SCANNER_SUMMARY) && record->m_pScannerInfo) {
        CString name;
        if (!ScannerNamingOf(record->m_pScannerInfo->nModel, record->m_pScannerInfo->bVariant != 0,
                             name, key))
            key = -1;  // a model without a name: no stream (below)
    } else if (t == RECORD_GSM_HANDSET) {
        key = kSagemKey;
        kind = kKindGSM;
    } else if ((t == RECORD_DOUBLE_PROTOCOL || t == RECORD_EVENT || t == RECORD_BLOCK_A ||
                t == RECORD_BLOCK_B || t == RECORD_TYPE_16) &&
               ue >= 1) {
        // These records belong to the stream the UE's last test record went to.
        const int remembered = DeviceKind(ue);
        // The first state, in key order, for this UE whose kind matches is used, with its time
        // offset refreshed. These records never update m_deviceKinds.
        for (auto& [k, states] : byKey) {
            const auto it = states.find(ue);
            if (it != states.end() && it->second->nStreamKind == remembered) {
                it->second->dTimeOffset = timeOffset;
                return it->second;
            }
        }
        return nullptr;
    }
    // Stored before the lookup of an existing stream. A UE that alternates between TD and GSM
    // therefore sends its follow-up records to whichever stream its latest record went to.
    m_deviceKinds[ue] = kind;

    // An existing stream is returned without refreshing its time offset.
    if (const auto found = byKey.find(key); found != byKey.end())
        if (const auto it = found->second.find(ue); it != found->second.end()) return it->second;

    // A new stream: its device's name and kind.
    CString device;
    bool scanner = false;
    // Scanner streams come from scanner records and from test records of handset type 16.
    if (((t == RECORD_SCANNER || t == RECORD_SCANNER_SUMMARY) && record->m_pScannerInfo) ||
        (t == RECORD_TEST && handset == kLteScannerType)) {
        scanner = true;
        if (t == RECORD_TEST) {
            device = HandsetNamingOf(kLteScannerType).tdName;
            kind = kKindLTE;
        } else {
            int unusedKey = 0;
            if (!ScannerNamingOf(record->m_pScannerInfo->nModel,
                                 record->m_pScannerInfo->bVariant != 0, device, unusedKey))
                return nullptr;
            kind = kKindTD;
        }
    } else if (t == RECORD_TEST) {
        // Test records of UE 0 never create a handset stream.
        if (ue == 0) return nullptr;
        const HandsetNaming naming = HandsetNamingOf(handset);
        const bool gsm = naming.gsmName && m_converter->TakeNetworkMode(*record);
        // Example: type 2, UE 3, not in GSM mode gives "QVM8110_TD(3)". An empty format gives an
        // empty device name.
        device = CString::Formatted(gsm ? naming.gsmName : naming.tdName, ue);
    } else if (t == RECORD_GSM_HANDSET && ue >= 1) {
        device = CString::Formatted("SAGEM(%d)", ue);
    } else {
        return nullptr;
    }

    // Example: prefix "f1_a" and device "QVM8110_TD(3)" give "f1_a_QVM8110_TD(3)".
    const CString name = CString::Formatted("%s_%s", ShortLogName(path), device);
    if (byName.count(name)) {
        // Devices without a name of their own (handset types 3, 4, 11 ...)
        // share one stream name: their records share the stream, which a
        // second stream of that name would replace under the first one's rows.
        for (auto& [k, states] : byKey)
            for (auto& [u, state] : states)
                if (state->strStreamName == name) return byKey[key][ue] = state;
    }
    // Scanner streams are typed STREAM_SCANNER and the others take the log kind. Finish reads this
    // type back through nStreamType to choose how each stream is completed.
    IDataStream* stream =
        m_streamManager->CreateStream(name, scanner ? STREAM_SCANNER : m_logKind);
    auto state = std::make_unique<ImportStreamState>();
    state->strStreamName = name;
    state->strDeviceName = device;
    state->dTimeOffset = timeOffset;
    state->nLogVersion = log->GetVersion();
    // The state points into the stream's own row lists, so converted rows go straight into the
    // stream.
    state->pRows = &stream->GetRows();
    state->pEventRows = &stream->GetEventRows();
    state->nStreamType = stream->GetType();
    state->nStreamKind = kind;
    ImportStreamState* raw = state.release();
    byKey[key][ue] = raw;
    byName[name] = stream;
    // The stream joins the log as soon as it is created, so a stream that never gets a row is
    // still in the log.
    log->AddStream(stream);
    return raw;
}

namespace {

// A state without rows counts as zero.
int RowCount(const ImportStreamState* state) {
    return state->pRows ? static_cast<int>(state->pRows->size()) : 0;
}

void Describe(int ue, ImportStreamState* state, IDataStream* stream, int deviceClass) {
    stream->SetUENumber(ue);
    stream->SetDeviceClass(deviceClass);
    stream->SetDeviceName(state->strDeviceName);
    const CString protocol = ProtocolOfKind(state->nStreamKind);
    if (!protocol.IsEmpty()) stream->SetProtocol(protocol);
    // The position counts as known only when some record gave a minimum longitude.
    stream->SetPositionKnown(state->dMinLongitude != kNoValueD ? 1 : 0);
    // The rows the stream holds: the sync number of the state misses rows
    // broadcast after its last conversion and counts one that made no row.
    stream->SetRowCount(RowCount(state));
    stream->SetStartTime(state->dFirstTime);
    stream->SetEndTime(state->dLastTime);
    stream->SetMaxLongitude(state->dMaxLongitude);
    stream->SetMinLongitude(state->dMinLongitude);
    stream->SetMaxLatitude(state->dMaxLatitude);
    stream->SetMinLatitude(state->dMinLatitude);
    stream->SetFilterOperator("AND");
}

// Folds one state's rows and extent into the log totals. Minimums treat kNoValueD as unset on both
// sides. Example: unset, then 116.3, then 115.9 gives 115.9, and a state without position leaves
// the total as it is. Maximums use a plain comparison.
void AccumulateExtent(const ImportStreamState* state, int& rows, double& maxLongitude,
                      double& minLongitude, double& maxLatitude, double& minLatitude) {
    if (state->dMaxLongitude > maxLongitude) maxLongitude = state->dMaxLongitude;
    if (state->dMinLongitude != kNoValueD &&
        (state->dMinLongitude < minLongitude || minLongitude == kNoValueD))
        minLongitude = state->dMinLongitude;
    if (state->dMaxLatitude > maxLatitude) maxLatitude = state->dMaxLatitude;
    if (state->dMinLatitude != kNoValueD &&
        (state->dMinLatitude < minLatitude || minLatitude == kNoValueD))
        minLatitude = state->dMinLatitude;
    rows += RowCount(state);
}

// A state whose name is not in byName gives null. The finishing functions then skip it, and its
// rows are not counted.
IDataStream* StreamOf(const ImportStreamState* state, StreamsByName& byName) {
    const auto it = byName.find(state->strStreamName);
    return it == byName.end() ? nullptr : it->second;
}

}  // namespace

void CLogImporter::FinishStream(int ue, ImportStreamState* state, StreamsByName& byName,
                                int& rows, double& maxLongitude, double& minLongitude,
                                double& maxLatitude, double& minLatitude) {
    IDataStream* stream = StreamOf(state, byName);
    if (!stream) return;
    // Handset streams also receive their event, IE and extra names; empty names are skipped.
    Describe(ue, state, stream, DEVICE_HANDSET);
    for (const CString& name : state->eventNames)
        if (!name.IsEmpty()) stream->AddEventName(name);
    for (const CString& name : state->ieNames)
        if (!name.IsEmpty()) stream->AddIEName(name);
    for (const CString& name : state->secondNames)
        if (!name.IsEmpty()) stream->AddExtraName(name);
    AccumulateExtent(state, rows, maxLongitude, minLongitude, maxLatitude, minLatitude);
}

void CLogImporter::FinishScannerStream(int ue, ImportStreamState* state, StreamsByName& byName,
                                       int& rows, double& maxLongitude, double& minLongitude,
                                       double& maxLatitude, double& minLatitude) {
    IDataStream* stream = StreamOf(state, byName);
    if (!stream) return;
    Describe(ue, state, stream, DEVICE_SCANNER);
    // Runs first, so the statistics handed to the stream are those left after closing.
    CloseScannerStatistics(*state);
    stream->GetStatResult().SetScannerSCellStatResult(state->scellStats);
    stream->GetStatResult().SetScannerSCellDwpchResult(state->dwpchStats);
    for (const CString& name : state->ieNames)
        if (!name.IsEmpty()) stream->AddIEName(name);
    AccumulateExtent(state, rows, maxLongitude, minLongitude, maxLatitude, minLatitude);
}

namespace {

CString Without(CString text, const char* part) {
    text.Replace(part, "");
    return text;
}

// The double-protocol stream of a handset's TD-SCDMA and GSM streams.
void Pair(ImportStreamState* a, ImportStreamState* b, StreamsByName& byName, ILogfile* log) {
    // Example: "QVM8110_TD(1)" and "QVM8110_GSM(1)" give td = a and gsm = b. If neither name holds
    // either marker, both resolve to b and nothing is merged.
    ImportStreamState* td = a->strDeviceName.Find("_TD") >= 0 ? a : b;
    ImportStreamState* gsm = a->strDeviceName.Find("_GSM") >= 0 ? a : b;
    if (td == gsm) return;
    IDataStream* tdStream = StreamOf(td, byName);
    IDataStream* gsmStream = StreamOf(gsm, byName);
    IDataStream* merged = MergeTwoProtocolStream_MsgEvent(tdStream, gsmStream);
    if (!merged) return;
    // The TD stream's names, with "_TD" removed, name the merged stream: "f1_a_QVM8110_TD(1)"
    // becomes "f1_a_QVM8110(1)".
    merged->SetName(Without(tdStream->GetName(), "_TD"));
    merged->SetDeviceName(Without(tdStream->GetDeviceName(), "_TD"));
    merged->SetUENumber(tdStream->GetUENumber());
    // The merged position counts as missing only when both streams are missing it.
    merged->SetPositionKnown(tdStream->IsPositionMissing() && gsmStream->IsPositionMissing() ? 0
                                                                                             : 1);
    std::list<CString> events = tdStream->GetEventNames();
    std::list<CString> more = gsmStream->GetEventNames();
    events.sort();
    more.sort();
    // Merging the two sorted lists gives one sorted list, and a name present in both lists appears
    // twice.
    events.merge(more);
    for (const CString& name : events)
        if (!name.IsEmpty()) merged->AddEventName(name);
    log->AddStream(merged);
}

}  // namespace

// Completes each distinct stream and adds up its rows and extent, then pairs TD and GSM streams
// per UE, then writes the totals to the log. Pairing must come after completion, because Pair
// reads the names, UE numbers, position flags and events that completion sets.
void CLogImporter::Finish(StreamsByKey& byKey, StreamsByName& byName, ILogfile* log) {
    int rows = 0;
    double maxLongitude = kNoValueD, minLongitude = kNoValueD;
    double maxLatitude = kNoValueD, minLatitude = kNoValueD;
    std::map<int, std::vector<ImportStreamState*>> byUE;
    std::set<const ImportStreamState*> finished;  // a shared stream is completed once
    for (auto& [key, states] : byKey) {
        for (auto& [ue, state] : states) {
            // A shared state sits under several keys. Only its first appearance is completed,
            // counted and filed under its UE, so its rows are not counted twice.
            if (!finished.insert(state).second) continue;
            byUE[ue].push_back(state);
            if (state->nStreamType == STREAM_SCANNER)
                FinishScannerStream(ue, state, byName, rows, maxLongitude, minLongitude,
                                    maxLatitude, minLatitude);
            else
                FinishStream(ue, state, byName, rows, maxLongitude, minLongitude, maxLatitude,
                             minLatitude);
        }
    }
    // For each UE with two or more streams, device names are grouped with "_GSM" and "_TD"
    // removed. For example, "QVM8110_TD(2)" and "QVM8110_GSM(2)" both become "QVM8110(2)". Only
    // groups of exactly two are paired.
    for (auto& [ue, states] : byUE) {
        if (states.size() < 2) continue;
        std::map<CString, std::vector<ImportStreamState*>> groups;
        for (ImportStreamState* state : states)
            groups[Without(Without(state->strDeviceName, "_GSM"), "_TD")].push_back(state);
        for (auto& [device, group] : groups)
            if (group.size() == 2) Pair(group[0], group[1], byName, log);
    }
    // The totals were summed before pairing, so merged streams add no rows.
    log->SetRowCount(rows);
    log->SetMaxLongitude(maxLongitude);
    log->SetMinLongitude(minLongitude);
    log->SetMaxLatitude(maxLatitude);
    log->SetMinLatitude(minLatitude);
}
