// IEs derived from a TD-SCDMA row: the HS-DSCH power, transport-channel
// totals over the channels that carry a CRC, list maxima and sums, and the
// strongest cell. The channels with a CRC are learned from RRC messages.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <list>
#include <string>
#include <string_view>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/Decode.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Testdata.h"

namespace {

constexpr int kIEHSDPAState = 519;
constexpr int kIEHSDSCHPower = 5406;

// Transport channels t = 1..32.
constexpr int kIETrCHNum = 200;
constexpr int kIETrCHErrorBlocksBase = 935;  // + t
constexpr int kIETrCHBlocksBase = 1000;      // + t
constexpr int kIETrCHBLERBase = 1033;        // + t
// It is channel 1's BLER (1033 + 1), and its selection alone decides whether any of the totals are
// derived.
constexpr int kIETrCHBLERFirst = 1034;       // selects the totals
constexpr int kIETotalErrorBlocks = 968;
// The same number as kIETrCHBLERBase. The channel IEs start at base + 1, so t = 1..32 gives
// 1034..1065 and never reaches this total; errors 936..967 and blocks 1001..1032 likewise stop
// just below their totals, 968 and 1033.
constexpr int kIETotalBlocks = 1033;
constexpr int kIETotalBLER = 1066;
constexpr int kIEMaxBLER = 1067;

// Measurement results, i = 0..31, and their short list, i = 0..10.
struct ListFamily {
    int base;     // first IE of the family
    int maxIE;    // its maximum
    int sumIE;    // its sum, or 0
    bool detail;  // written only when basic-only is clear
};
constexpr int kIEMeasResultNum = 491;
constexpr int kMeasResultCount = 32;
constexpr std::array<ListFamily, 3> kMeasResultFamilies{{
    {1589, 1621, 1622, false},  // downlink power
    {1623, 1655, 1656, false},  // uplink power
    {1657, 1690, 0, true},      // path loss
}};
constexpr int kIEMeasShortNum = 492;
constexpr int kMeasShortCount = 11;
// Each short family's count stays within the 32 slots the Accumulator loop is sized for.
static_assert(kMeasShortCount <= kMeasResultCount);
constexpr std::array<ListFamily, 2> kMeasShortFamilies{{
    {1958, 1969, 1970, false},
    {1971, 1982, 1983, false},
}};

// Strongest cell.
constexpr int kIENborCellParameterIDBase = 1141;  // + i
constexpr int kIENborUARFCNBase = 1173;           // + i
constexpr int kIENborRSCPBase = 1205;             // + i
constexpr int kIEBestCellUARFCN = 148;
constexpr int kIEBestCellParameterID = 500;
constexpr int kRSCPOffset = 116;  // RSCP = byte - 116
// A stream message counts only when it starts with this text (Find returns 0).
constexpr char kCommitPrefix[] = "Commit";

// RRC messages that set up or change the transport channels.
constexpr char kRRCConnectionSetup[] = "RRC Connection Setup";
constexpr char kRadioBearerSetup[] = "Radio Bearer Setup (DL-DCCH)";
constexpr char kRadioBearerReconfiguration[] = "Radio Bearer Reconfiguration (DL-DCCH)";

// A sum or maximum of values where -255 is no value: -255 until a valid value
// comes, invalid values skipped after it.
struct Accumulator {
    // read records that any value came, even -255; valid records that a real one did. Add(-255),
    // Add(3), Add(-255), Add(5) gives a sum of 8 and a maximum of 5, and only -255s leave both at
    // -255.
    bool read = false;
    bool valid = false;
    double sum = kNoValueD;
    double max = kNoValueD;
    void Add(double v) {
        read = true;
        if (v == kNoValueD) return;
        if (!valid) {
            valid = true;
            sum = max = v;
            return;
        }
        sum += v;
        if (v > max) max = v;
    }
};

int RSCPFromByte(int8_t raw) {
    const auto b = static_cast<uint8_t>(raw);
    // The signed byte is read as unsigned, so raw -1 is 255 and gives no value; byte 40 gives 40 -
    // 116 = -76.
    return b >= 254 ? kNoValue : b - kRSCPOffset;
}

// Keeps only the low 16 bits of the value.
int16_t ToShort(int v) { return static_cast<int16_t>(v); }

// One pass over the row for the IEs the step starts from (each Find would
// walk the row again).
struct RowScan {
    int hsdpaState = -1, trchNum = -1, measResultNum = -1, measShortNum = -1;
    int uarfcn = -1, cellParameterID = -1;  // indexes, -1 when absent
    bool neighbourRSCP = false;
    explicit RowScan(const CMemDataRow& row) {
        // When an IE occurs more than once, the later index overwrites the earlier one, so the
        // last occurrence is kept.
        for (int i = 0, n = row.GetIECount(); i < n; ++i) {
            const int ie = row.GetParamID(i);
            switch (ie) {
            case kIEHSDPAState: hsdpaState = i; break;
            case kIETrCHNum: trchNum = i; break;
            case kIEMeasResultNum: measResultNum = i; break;
            case kIEMeasShortNum: measShortNum = i; break;
            case kIEUARFCN: uarfcn = i; break;
            case kIECellParameterID: cellParameterID = i; break;
            default:
                if (ie >= kIENborRSCPBase && ie < kIENborRSCPBase + ImportStreamState::kNeighbourCount)
                    neighbourRSCP = true;
            }
        }
    }
};

// The integer at index i of the row (-1: absent), read by the IE's type.
bool IntAt(const CMemDataRow& row, int i, int& value) {
    // An absent IE leaves value untouched, so callers keep the default they set beforehand.
    if (i < 0) return false;
    const uniFieldValue v = row.GetParamValue(i);
    switch (g_memDataType.GetType(row.GetParamID(i))) {
    case MEMTABLE_FIELD_SHORT: value = v.sValue; break;
    case MEMTABLE_FIELD_BOOL: value = v.bValue ? 1 : 0; break;
    // A float is truncated toward zero.
    case MEMTABLE_FIELD_FLOAT: value = static_cast<int>(v.fValue); break;
    default: value = v.iValue; break;
    }
    return true;
}

// The value at index i read as a float by the IE's type (RowFloat's rule).
float FloatAt(const CMemDataRow& row, int i) {
    // No index check here: the callers pass only indexes that Find returned as 0 or more.
    const uniFieldValue v = row.GetParamValue(i);
    switch (g_memDataType.GetType(row.GetParamID(i))) {
    case MEMTABLE_FIELD_FLOAT: return v.fValue;
    case MEMTABLE_FIELD_SHORT: return v.sValue;
    default: return static_cast<float>(v.iValue);
    }
}

}  // namespace

void RecordConverter::LearnCrcChannels(const CTestdataBase& record, ImportStreamState& stream) {
    const std::string& name = record.m_MsgInfo.strMsgName;
    const bool setup = name == kRRCConnectionSetup;
    if (!setup && name != kRadioBearerSetup && name != kRadioBearerReconfiguration) return;
    // A connection setup starts the set afresh, while bearer setup and reconfiguration change only
    // the channels they mention.
    if (setup) stream.crcChannels.clear();

    // Static, so every call in the process shares one decoder.
    static CDecoder decoder;  // one for the process
    struct_STREAMINFO info;
    info.nUENo = record.m_nUENo;
    info.strStreamName = stream.strStreamName;
    std::list<CString> lines;
    decoder.DTDetailDecode(info, record, lines);  // what decoded counts, even when cut short

    enum class Section { None, Up, Down };
    Section section = Section::None;
    int sectionDepth = 0;
    // Marks of the uplink channels: -1 unknown, 0 without CRC, 1 with.
    std::array<int8_t, ImportStreamState::kTrCHCount + 1> ulMark;
    ulMark.fill(-1);
    int ulChannel = -1, dlChannel = -1;
    auto valid = [](long t) { return t >= 1 && t <= ImportStreamState::kTrCHCount; };
    auto mark = [&](int channel, bool withCrc) {
        if (!valid(channel)) return;
        if (withCrc)
            stream.crcChannels.insert(channel);
        else
            stream.crcChannels.erase(channel);
    };
    for (const CString& line : lines) {
        const std::string_view text(line.GetString(), line.GetLength());
        const size_t indent = text.find_first_not_of(' ');
        if (indent == std::string_view::npos) continue;
        // Two spaces of indent make one level of depth, and each line is read as "field: value".
        const int depth = static_cast<int>(indent / 2);
        const std::string_view body = text.substr(indent);
        const size_t colon = body.find(": ");
        const std::string_view field = body.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : body.substr(colon + 2);
        // A line at the list's depth or shallower ends the current uplink or downlink section.
        if (section != Section::None && depth <= sectionDepth) section = Section::None;
        if (field == "ul-AddReconfTransChInfoList" || field == "dl-AddReconfTransChInfoList") {
            section = field[0] == 'u' ? Section::Up : Section::Down;
            sectionDepth = depth;
            // A new list forgets the channel that was being read.
            ulChannel = dlChannel = -1;
            continue;
        }
        long number = -1;
        if (!value.empty()) {
            char* end = nullptr;
            const std::string v(value);
            number = std::strtol(v.c_str(), &end, 10);
            // The value counts as a number only when all of it parses: "12" gives 12, while
            // "12abc" or a text value gives -1.
            if (*end != '\0') number = -1;
        }
        if (section == Section::Up) {
            if (field == "transportChannelIdentity") {
                ulChannel = valid(number) ? static_cast<int>(number) : -1;
            } else if (field == "crc-Size" && valid(ulChannel)) {
                // Any size other than "crc0" counts as with CRC, and the uplink mark is kept so a
                // downlink channel can refer to it.
                const bool withCrc = value != "crc0";
                ulMark[static_cast<size_t>(ulChannel)] = withCrc ? 1 : 0;
                mark(ulChannel, withCrc);
            }
        } else if (section == Section::Down) {
            if (field == "dl-transportChannelIdentity") {
                dlChannel = valid(number) ? static_cast<int>(number) : -1;
            } else if (field == "sameAsULTrCH") {
                // With no valid number, the downlink channel's own number is taken as the uplink
                // channel. The mark is copied only when that uplink channel's crc-Size was read
                // earlier in this message.
                const int ul = valid(number) ? static_cast<int>(number) : dlChannel;
                if (valid(ul) && ulMark[static_cast<size_t>(ul)] >= 0)
                    mark(dlChannel, ulMark[static_cast<size_t>(ul)] == 1);
            } else if (field == "crc-Size") {
                // An invalid downlink channel, such as -1 before any identity line, is ignored by
                // mark.
                mark(dlChannel, value != "crc0");
            }
        }
    }
}

void RecordConverter::DeriveIEs(CTestdataBase* record, CTestdataBase* cumulative,
                                ImportStreamState* stream, CMemDataRow* row) {
    if (!record || !cumulative || !stream || !row) return;
    IEWriter& w = m_writer;
    int n = 0;
    // The row is scanned once up front, and the lambdas below reuse the writer's index for the IEs
    // that are looked up per channel or per list entry.
    const RowScan scan(*row);
    // Lookups of the row through the writer's index: RowInt and RowFloat
    // without a walk over the row each.
    auto rowInt = [&](int ie, int& value) { return IntAt(*row, w.Find(*row, ie), value); };
    auto rowFloat = [&](int ie, float& value) {
        const int i = w.Find(*row, ie);
        if (i < 0) return false;
        value = FloatAt(*row, i);
        return true;
    };

    // 1. HS-DSCH power
    if (IntAt(*row, scan.hsdpaState, n) && n >= 1 && w.IsSelectedId(kIEHSDSCHPower)) {
        // The first stored power that is not kNo16 is written, and only while the row reports an
        // HSDPA state of 1 or more.
        for (int16_t v : stream->hsdschPower) {
            if (v == ImportStreamState::kNo16) continue;
            w.ReplaceValue(kIEHSDSCHPower, ShortFieldValue(v));
            break;
        }
    }

    // 2. channels with a CRC
    LearnCrcChannels(*record, *stream);

    // 3. transport-channel totals over the channels with a CRC
    if (IntAt(*row, scan.trchNum, n) && n > 0 && w.IsSelectedId(kIETrCHBLERFirst)) {
        Accumulator errors, blocks, bler;
        bool contributed = false;
        for (int t : stream->crcChannels) {
            int v = 0;
            float f = 0;
            if (rowInt(kIETrCHErrorBlocksBase + t, v)) {
                errors.Add(v);
                // Only error or block counts mark a contribution; a channel with just a BLER value
                // writes no totals.
                contributed = true;
            }
            if (rowInt(kIETrCHBlocksBase + t, v)) {
                blocks.Add(v);
                contributed = true;
            }
            if (rowFloat(kIETrCHBLERBase + t, f)) bler.Add(f);
        }
        if (contributed) {
            const double e = errors.sum, b = blocks.sum;
            w.ReplaceValue(kIETotalErrorBlocks, IntFieldValue(static_cast<int>(e)));
            w.ReplaceValue(kIETotalBlocks, IntFieldValue(static_cast<int>(b)));
            // With 3 error blocks over 150 blocks the ratio is 2; with 0 over 0 it is 0, and with
            // errors over no blocks it stays -255.
            double ratio = kNoValueD;  // also when errors are counted over no blocks
            if (e != kNoValueD && b != kNoValueD) {
                if (b != 0)
                    ratio = e / b * 100;
                else if (e == 0)
                    ratio = 0;
            }
            w.ReplaceValue(kIETotalBLER, FloatFieldValue(static_cast<float>(ratio)));
            // The maximum BLER is written only when some channel had a BLER IE, and it is -255
            // when all of them were invalid.
            if (bler.read)
                w.ReplaceValue(kIEMaxBLER, FloatFieldValue(static_cast<float>(bler.max)));
        }
    }

    // 4. list maxima and sums
    auto lists = [&](int countIndex, int count, const auto& families) {
        // All count slots are read whatever the row's count is; the count only has to be present
        // and positive. n is shared with the steps above.
        if (!IntAt(*row, countIndex, n) || n <= 0) return;
        for (const ListFamily& family : families) {
            // The first value of an IE counts, as a search finds it.
            Accumulator acc;
            for (int i = 0; i < count; ++i) {
                float v = 0;
                if (rowFloat(family.base + i, v)) acc.Add(v);
            }
            // A family with no value in the row is skipped, and so is the path-loss family under
            // basic-only.
            if (!acc.read || (family.detail && w.IsBasicOnly())) continue;
            if (w.IsSelectedId(family.maxIE))
                w.ReplaceValue(family.maxIE, FloatFieldValue(static_cast<float>(acc.max)));
            if (family.sumIE && w.IsSelectedId(family.sumIE))
                w.ReplaceValue(family.sumIE, FloatFieldValue(static_cast<float>(acc.sum)));
        }
    };
    lists(scan.measResultNum, kMeasResultCount, kMeasResultFamilies);
    lists(scan.measShortNum, kMeasShortCount, kMeasShortFamilies);

    // 5. the strongest cell
    ImportStreamState::CellMemory best{ImportStreamState::kNo16, ImportStreamState::kNo16,
                                       ImportStreamState::kNo16};
    // With a serving-cell measurement block, the stream's strongest cell is renewed from its RSCP,
    // with UARFCN and cell parameter ID taken from the row or else from the cumulative serving
    // parameters. Without one, the remembered strongest cell stays.
    if (const CIE_SCell_Meas* meas = cumulative->m_pSCellMeas) {
        int uarfcn = kNoValue, cpi = kNoValue;
        if (!IntAt(*row, scan.uarfcn, uarfcn) && cumulative->m_pSCellPara)
            uarfcn = cumulative->m_pSCellPara->nUARFCN;
        if (!IntAt(*row, scan.cellParameterID, cpi) && cumulative->m_pSCellPara)
            cpi = cumulative->m_pSCellPara->nCellParameterID;
        stream->strongest = {ToShort(RSCPFromByte(meas->nRSCP)), ToShort(cpi), ToShort(uarfcn)};
    }
    best = stream->strongest;
    // On a message starting with "Commit", the row's neighbours are stored in the stream for later
    // rows; an absent IE is stored as kNoValue.
    if (stream->strMessage.Find(kCommitPrefix) == 0) {
        for (int i = 0; i < ImportStreamState::kNeighbourCount; ++i) {
            int rscp = kNoValue, cpi = kNoValue, uarfcn = kNoValue;
            rowInt(kIENborRSCPBase + i, rscp);
            rowInt(kIENborCellParameterIDBase + i, cpi);
            rowInt(kIENborUARFCNBase + i, uarfcn);
            stream->neighbours[static_cast<size_t>(i)] = {ToShort(rscp), ToShort(cpi),
                                                          ToShort(uarfcn)};
        }
    }
    auto consider = [&](const ImportStreamState::CellMemory& cell) {
        // Only a strictly stronger RSCP replaces the best cell, so on a tie the earlier cell, with
        // the serving cell first, wins.
        if (cell.nRSCP != ImportStreamState::kNo16 &&
            (best.nRSCP == ImportStreamState::kNo16 || cell.nRSCP > best.nRSCP))
            best = cell;
    };
    const bool rowHasNeighbours = scan.neighbourRSCP;
    // The record's own neighbour list comes first, and the cumulative one is used only when the
    // record has none.
    const CIE_NCell_Meas* list = record->m_pNCellMeas ? record->m_pNCellMeas : cumulative->m_pNCellMeas;
    // When the row reports neighbour RSCPs, the RSCP comes from the list, while the row's cell
    // parameter ID and UARFCN override the list's values. With no list, only the serving cell is
    // considered.
    if (rowHasNeighbours && list) {
        const size_t count =
            std::min<size_t>(list->vCells.size(), ImportStreamState::kNeighbourCount);
        for (size_t i = 0; i < count; ++i) {
            const NCell_st& c = list->vCells[i];
            int cpi = c.nCellParameterID, uarfcn = c.nUARFCN;
            rowInt(kIENborCellParameterIDBase + static_cast<int>(i), cpi);
            rowInt(kIENborUARFCNBase + static_cast<int>(i), uarfcn);
            consider({ToShort(RSCPFromByte(c.nRSCP)), ToShort(cpi), ToShort(uarfcn)});
        }
    } else if (!rowHasNeighbours) {
        for (const auto& cell : stream->neighbours) consider(cell);
    }
    // Nothing is written when no cell had a valid RSCP.
    if (best.nRSCP == ImportStreamState::kNo16) return;
    if (w.IsSelectedId(kIEBestCellUARFCN))
        w.ReplaceValue(kIEBestCellUARFCN, IntFieldValue(best.nUARFCN));
    if (w.IsSelectedId(kIEBestCellParameterID))
        w.ReplaceValue(kIEBestCellParameterID, ShortFieldValue(best.nCellParameterID));
}
