// Rows of GSM records: the standard header, then the GSM blocks in a fixed
// order. GSM values use their own absent code (-99000000) and keep -2 as it
// is; the neighbour IEs are selected by their family names.
#include <algorithm>
#include <array>
#include <string>

#include "logio/convert/FieldValues.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/Testdata.h"

namespace {

// Entry i of this table is bit i of m_namedSelection and must follow the order of
// GsmUnit::NamedSelection; kNeighbourBases uses the same order for its ten families.
constexpr const char* kNamedSelections[GsmUnit::kNamedCount] = {
    "NborBCCH", "NborBSIC", "GSM_NC_CI", "GSM_NC_LAC",         "NborRxLev", "NborC1",
    "NborC2",   "NborC31",  "NborC32",   "NborRxLevAccessMin", "L3",        "Event"};

// The six neighbour cells a row holds.
constexpr int kNeighbourCells = 6;
// First IE of each neighbour family, in the order of GsmUnit::NamedSelection.
constexpr int kNeighbourBases[] = {32091, 32097, 32085, 32079, 32103,
                                   32109, 32115, 32151, 32157, 32258};

// Neighbour measurement list: six slots, -999 invalid.
constexpr int kIENborMeasFirst = 32246;
// The two measurement families hold six slots each: 32246..32251 and 32252..32257.
constexpr int kIENborMeasSecond = 32252;
// -999 is written as kNoValue, not skipped, because Write skips only kCodeGsmAbsent.
constexpr int32_t kNborMeasInvalid = -999;

// Messages the rows show, and the status of one not to be shown.
constexpr std::array<uint32_t, 6> kShownMessageTypes = {1010, 2020, 2021, 3005, 3006, 12155};
constexpr uint32_t kHiddenMessageStatus = 40000;
// Events that give no event IEs in GSM rows.
constexpr uint32_t kSkippedEvents[] = {2052, 2053};

// Rate blocks: bits/s to kbit/s; a rate above this is no value.
constexpr uint32_t kMaxKbitRate = 2048;

// Criterion selectors: 1 C1/C2, 2..3 C31, 4..7 C32.
bool IsC2Selector(unsigned s) { return s == 1; }
// Selectors 0 and 8 or above match none, so C2, C31 and C32 are all left absent; selector 5 writes
// only C32.
bool IsC31Selector(unsigned s) { return s == 2 || s == 3; }
bool IsC32Selector(unsigned s) { return s >= 4 && s <= 7; }

// The GSM raw rules.
int U16(uint16_t raw) { return CodeGsmU16(raw); }
int U8(unsigned raw) { return CodeGsmU8(raw); }
int Level16(int16_t raw) { return CodeLevel16(raw); }
// Raw values 0..63 map to -110..-47, so 20 gives -90; 64 and above are absent.
int LevelOffset(uint8_t raw) { return raw < 64 ? raw - 110 : kCodeGsmAbsent; }
// Keeps raw only below n: Below(7, 8) is 7, while Below(8, 8) is absent.
int Below(unsigned raw, unsigned n) { return raw < n ? static_cast<int>(raw) : kCodeGsmAbsent; }
// RxLev: the byte less 110, codes kept.
int RxLev(uint8_t raw) {
    const int v = U8(raw);
    // Every value other than kCodeGsmAbsent is lowered by 110, whatever U8 made of it.
    return v == kCodeGsmAbsent ? v : v - 110;
}
// Band: the position of the lowest of bits 0..3 (bit 0 gives 1); a value
// with none of them stays.
int Band(uint8_t raw) {
    const int v = U8(raw);
    if (v == kCodeGsmAbsent) return v;
    // The lowest set bit wins: a value of 6 (binary 0110) gives 2 and 12 gives 3. A value of 16
    // has none of bits 0..3 and stays 16.
    for (int bit = 0; bit < 4; ++bit)
        if (v & (1 << bit)) return bit + 1;
    return v;
}

// Channel numbers as "1, 5, 9".
std::string HoppingText(const std::vector<uint16_t>& channels) {
    std::string text;
    for (uint16_t c : channels) {
        text += std::to_string(c);
        text += ", ";
    }
    // Drops the trailing separator, so {1, 5, 9} gives "1, 5, 9" and an empty list gives an empty
    // string.
    if (!text.empty()) text.resize(text.size() - 2);
    return text;
}

}  // namespace

// The base class stores the selection first. The mask is then rebuilt from zero, so a null
// selection clears every named bit and, in selected mode, hides all named families.
void GsmUnit::SetIESelection(const ImpIESettingMap* selection) {
    ConverterUnit::SetIESelection(selection);
    m_namedSelection = 0;
    if (!selection) return;
    for (unsigned i = 0; i < kNamedCount; ++i)
        if (selection->count(kNamedSelections[i])) m_namedSelection |= 1u << i;
}

// Outside selected mode every IE passes. A name below kNamedCount is judged only by its bit, not
// by the IE number; any other name falls back to the writer's per-number selection.
bool GsmUnit::Selected(int ie, unsigned name) const {
    if (m_filterMode != kFilterSelected) return true;
    if (name < kNamedCount) return (m_namedSelection >> name & 1u) != 0;
    return m_writer.IsSelectedId(ie);
}

void GsmUnit::Write(int ie, int value, unsigned name) {
    // Absent values are skipped before selection is checked. The value is then converted to the
    // IE's own field type, so a float IE gets a float.
    if (value == kCodeGsmAbsent || !Selected(ie, name)) return;
    m_writer.WriteValue(ie, NumberFieldValue(ie, value));
}

void GsmUnit::WriteFloat(int ie, float value) {
    // Compares against kCodeGsmAbsent in float form, which matches callers that pass the absent
    // code through the float parameter; selection here is always by IE number.
    if (value == static_cast<float>(kCodeGsmAbsent) || !Selected(ie, kNamedCount)) return;
    m_writer.WriteValue(ie, NumberFieldValue(ie, value));
}

void GsmUnit::WriteText(int ie, const char* bytes, size_t len, unsigned name) {
    if (!Selected(ie, name)) return;
    // A null pointer still writes an empty text, unlike IEWriter::WriteTextIfSelected, which
    // writes nothing for null.
    m_writer.WriteValue(ie, MakeTextFieldValue(bytes ? bytes : "", bytes ? len : 0));
}

// Returns a new row to the caller, or null on a null record or stream. m_row, m_stream and
// m_filterMode are set here because Write, Selected and WriteMessageAndEvent read them.
// BeginSegment runs before the header, and its result goes to CompleteSegment after the blocks.
CMemDataRow* GsmUnit::ConvertGsmRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                       ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveTestRow);
    m_row = row;
    m_stream = stream;
    m_filterMode = filterMode;
    m_writer.SetContext(stream, filterMode, row);

    const std::vector<int> before = BeginSegment(*record, *stream);
    WriteStandardHeader(row, *record, cumulative, *stream, false, false);
    WriteBlocks(*record);
    CompleteSegment(row, before);
    row->Shrink();
    return row;
}

void GsmUnit::WriteBlocks(const CTestdataBase& r) {
    // The extended flag gates single IEs and also whole blocks, such as the multislot class and
    // the simple info.
    const bool ext = Extended();
    if (const auto* b = r.m_pGSMSCellRadioInfo) {
        Write(31706, U16(b->n31706));
        Write(31701, U16(b->n31701));
        Write(31705, U8(b->n31705));
        Write(31703, RxLev(b->nRxLevFull));
        Write(31719, U8(b->n31719));
        Write(31712, U16(b->n31712));
        if (ext) m_writer.WriteCodedIfSelected(CodeTdU8(b->n32265), b->n32265, 32265);
    }
    if (const auto* b = r.m_pGSMSCellDSC) Write(31717, b->n31717);
    if (const auto* b = r.m_pGSMSCellReselSysInfo) {
        Write(32078, Level16(b->n32078));
        Write(31707, U8(b->n31707));
        if (ext) {
            Write(32074, Level16(b->n32074));
            // Only the criterion matching the selector is written; selector 1, for example, writes
            // nCriterion[0] to 32075 and leaves the other two out.
            Write(32075, IsC2Selector(b->nSelector) ? b->nCriterion[0] : kCodeGsmAbsent);
            Write(32244, IsC31Selector(b->nSelector) ? b->nCriterion[1] : kCodeGsmAbsent);
            Write(32245, IsC32Selector(b->nSelector) ? b->nCriterion[2] : kCodeGsmAbsent);
        }
    }
    if (const auto* b = r.m_pGSMMSMutiSlotClass; b && ext) Write(31736, U16(b->n31736));
    if (const auto* b = r.m_pGSMNCellInfo) WriteNeighbours(*b);
    if (const auto* b = r.m_pGSMMSClass) Write(32202, U8(b->n32202));
    if (const auto* b = r.m_pGSMDedCHInfo) WriteDedicatedChannel(*b);
    if (const auto* b = r.m_pGSMDedMeasInfo) {
        const uint8_t* v = b->nValue;
        // Each byte has its own valid range: v[0] and v[1] below 8, v[2] and v[6] below 255, and
        // v[3] within 1..31; anything else is left out.
        Write(31966, Below(v[0], 8));
        Write(32038, Below(v[1], 8));
        Write(31715, Below(v[2], 255));
        Write(32076, v[3] >= 1 && v[3] <= 31 ? v[3] : kCodeGsmAbsent);
        Write(31930, LevelOffset(v[4]));
        Write(32002, LevelOffset(v[5]));
        Write(32077, Below(v[6], 255));
        // Here 255 means no value; it is passed as the absent code in float form, so WriteFloat
        // skips it.
        WriteFloat(32201, v[7] < 255 ? static_cast<float>(v[7]) : kCodeGsmAbsent);
    }
    if (const auto* b = r.m_pGSMSCellChRadioLinkCounter) {
        Write(31713, U16(b->nSecond));
        if (ext) Write(31735, U16(b->nFirst));
    }
    if (const auto* b = r.m_pGSMRATIndicate) Write(31718, b->n31718);
    if (const auto* b = r.m_pGSMRLCGPRSQosInfo) {
        auto kbit = [](uint32_t v) {
            // Divides to kbit/s with integer division. 2,048,999 bits/s gives 2048 and is kept,
            // while 2,049,000 gives 2049 and is written as kNoValue rather than skipped.
            return v / 1000 > kMaxKbitRate ? kNoValue : static_cast<int>(v / 1000);
        };
        Write(32195, kbit(b->n32195));
        Write(32196, kbit(b->n32196));
        Write(32199, b->n32199);
    }
    if (const auto* b = r.m_pGSMLLCGPRSQosInfo) {
        auto kbit = [](uint32_t v) {
            // Here only 0xFFFFFFFF is absent, and there is no upper bound; the largest quotient,
            // 4,294,967, fits an int.
            return v == 0xFFFFFFFFu ? kCodeGsmAbsent : static_cast<int>(v / 1000);
        };
        Write(32193, kbit(b->n32193));
        Write(32194, kbit(b->n32194));
        Write(32189, U8(b->n32189));
    }
    // Message and event IEs are written before the network mode check and the serving cell
    // identities.
    WriteMessageAndEvent(r);
    // The header holds the network mode already, with the same value.
    if (m_writer.Find(*m_row, kIENetworkMode) < 0)
        m_writer.WriteCoded(r.m_nNetworkMode, r.m_nNetworkMode, kIENetworkMode);
    if (const auto* b = r.m_pGSMSCellSysInfo) {
        // Identities of the serving cell: -1 is no value, -2 an invalid one.
        auto identity = [this](int ie, int32_t v) { m_writer.WriteCodedIfSelected(v, v, ie); };
        identity(31697, b->nMCC);
        identity(31698, b->nMNC);
        identity(31699, b->nLAC);
        identity(31700, b->nCI);
        identity(31702, b->nBCCH);
        if (ext) identity(32168, b->nBSIC);
    }
    if (const auto* b = r.m_pGSMNCellMeasList) {
        // Entries beyond the sixth are dropped, and entry j goes to slot j of both families.
        const size_t n = std::min<size_t>(b->vEntries.size(), kNeighbourCells);
        for (size_t j = 0; j < n; ++j) {
            const auto& e = b->vEntries[j];
            const int at = static_cast<int>(j);
            Write(kIENborMeasFirst + at, e.nFirst == kNborMeasInvalid ? kNoValue : e.nFirst);
            Write(kIENborMeasSecond + at, e.nSecond == kNborMeasInvalid ? kNoValue : e.nSecond);
        }
    }
    if (const auto* b = r.m_pGSMSimpleInfo; b && ext) {
        m_writer.WriteTextIfSelected(b->strText.data(), b->strText.size(), 32170);
        // Value k goes to IE kValueIEs[k], with the value serving as its own code.
        for (size_t k = 0; k < std::size(b->nValue); ++k)
            m_writer.WriteCodedIfSelected(b->nValue[k], b->nValue[k],
                                          CIE_GSM_8130E_Simple_Info::kValueIEs[k]);
        m_writer.WriteTextIfSelected(b->str32219.data(), b->str32219.size(), 32219);
        m_writer.WriteTextIfSelected(b->str32220.data(), b->str32220.size(), 32220);
    }
}

void GsmUnit::WriteNeighbours(const CIE_GSM_NCell_Info& b) {
    // A non-zero kind carries only 31720, with values above 254 absent; no cells are written in
    // that case.
    if (b.nKind != 0) {
        Write(31720, b.n31720 > 254 ? kCodeGsmAbsent : b.n31720);
        return;
    }
    const bool ext = Extended();
    const int n = std::min(static_cast<int>(b.vCells.size()), kNeighbourCells);
    // Cell i of a family goes to that family's base plus i and is filtered by the family's name
    // bit. For example, cell 2's BSIC goes to 32099, and only when NborBSIC is selected.
    auto write = [this](NamedSelection family, int i, int value) {
        Write(kNeighbourBases[family] + i, value, family);
    };
    for (int i = 0; i < n; ++i) {
        const GSMNCell_st& c = b.vCells[static_cast<size_t>(i)];
        write(kNborBCCH, i, U16(c.nBCCH));
        write(kNborBSIC, i, U8(c.nBSIC));
        write(kGsmNcCI, i, U16(c.nCI));
        write(kGsmNcLAC, i, U16(c.nLAC));
        write(kNborRxLev, i, Level16(c.nRxLev));
        if (!ext) continue;
        write(kNborC1, i, Level16(c.nC1));
        write(kNborC2, i, IsC2Selector(c.nSelector) ? c.nC2 : kCodeGsmAbsent);
        write(kNborC31, i, IsC31Selector(c.nSelector) ? c.nC31 : kCodeGsmAbsent);
        write(kNborC32, i, IsC32Selector(c.nSelector) ? c.nC32 : kCodeGsmAbsent);
        write(kNborRxLevAccessMin, i, c.nRxLevAccessMin);
    }
    // Written for kind 0 even when there are no cells: 127 is absent for 31721, and values above
    // 254 are absent for 31722.
    Write(31721, b.n31721 == 127 ? kCodeGsmAbsent : b.n31721);
    Write(31722, b.n31722 > 254 ? kCodeGsmAbsent : b.n31722);
}

void GsmUnit::WriteDedicatedChannel(const CIE_GSM_Ded_CH_Info& b) {
    const bool ext = Extended();
    Write(31723, Band(b.nBand));
    Write(31724, U8(b.n31724));
    // 32264 records which channel kind was written. An unknown kind stores CHANNEL_NONE and
    // returns before 31730 and 31731.
    switch (b.nChannelKind) {
        case CIE_GSM_Ded_CH_Info::CHANNEL_SINGLE:
            Write(32264, CIE_GSM_Ded_CH_Info::CHANNEL_SINGLE);
            if (ext) Write(31727, U16(b.nChannel));
            break;
        case CIE_GSM_Ded_CH_Info::CHANNEL_HOPPING:
            Write(32264, CIE_GSM_Ded_CH_Info::CHANNEL_HOPPING);
            if (ext) {
                const std::string text = HoppingText(b.vHoppingChannels);
                WriteText(31732, text.data(), text.size());
            }
            break;
        default:  // no channel description
            Write(32264, CIE_GSM_Ded_CH_Info::CHANNEL_NONE);
            return;
    }
    if (ext) {
        Write(31730, U8(b.n31730));
        Write(31731, U8(b.n31731));
    }
}

// m_stream must already be set by ConvertGsmRecord, because the event name is inserted into its
// eventNames.
void GsmUnit::WriteMessageAndEvent(const CTestdataBase& r) {
    const CIE_Msg_Info& msg = r.m_MsgInfo;
    // Message IEs need the L3 selection, a status other than the hidden one, and one of the six
    // listed message types.
    if (Selected(kIEMsgName, kL3) && msg.nStatus != kHiddenMessageStatus &&
        std::find(kShownMessageTypes.begin(), kShownMessageTypes.end(), msg.nMsgType) !=
            kShownMessageTypes.end()) {
        const int len = static_cast<int>(r.m_Buffer.GetBufferLen());
        m_writer.WriteValue(33, NumberFieldValue(33, msg.nDirection));
        m_writer.WriteValue(kIEMsgName,
                            MakeTextFieldValue(msg.strMsgName.data(), msg.strMsgName.size()));
        m_writer.WriteValue(36, NumberFieldValue(36, len));
        const CString hex = CStreamAndString::numToString(r.m_Buffer.GetBuffer(), len);
        m_writer.WriteValue(
            37, MakeTextFieldValue(hex.GetString(), std::min<size_t>(hex.GetLength(), 2u * len)));
        m_writer.WriteValue(39, NumberFieldValue(39, msg.nChannel));
    }
    const uint32_t event = r.m_nEventID;
    if (event == kNoEvent || std::find(std::begin(kSkippedEvents), std::end(kSkippedEvents),
                                       event) != std::end(kSkippedEvents))
        return;
    // The Event name bit gates the whole event. The ID and name are then checked by IE number,
    // while the stream's eventNames gets any non-empty name even if neither is written.
    if (!Selected(kIEEventID_0, kEvent)) return;
    const CString name = g_sysProject.GetEventName(static_cast<int>(event));
    if (name.IsEmpty()) return;
    const auto id = static_cast<int>(event);
    m_writer.WriteCodedIfSelected(id, id, kIEEventID_0);
    if (m_writer.IsSelectedId(kIEEventID_0))
        m_writer.WriteValue(kIEEventName_0, MakeTextFieldValue(name));
    m_stream->eventNames.insert(name);
}
