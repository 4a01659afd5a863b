// Rows of LTE records: the LTE header, events and messages, then the UE
// block (subtype 14) or the second block (subtype 15).
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "logio/convert/ConverterUnits.h"
#include "logio/convert/FieldValues.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/Factory.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/Testdata.h"

namespace {

// Distance from the position to the serving cell's site, written by WriteSiteDistance.
constexpr int kIEServSiteDistance = 2382;
constexpr int kIEMsgValue = 36;
constexpr int kIEMsgContent = 37;
constexpr int kIEMsgChannelType = 39;
constexpr int kIEIdentity = 33353;
constexpr int kIEFrequency = 33361;
// Gets kDefaultMCC when the serving values left the row without one.
constexpr int kIEMCC = 33348;
// The MCC a row shows when the serving cell gave none.
constexpr int kDefaultMCC = 460;

// Matches nStreamType 1. Only this stream type gets the step distance IE.
constexpr int kOutdoorHandsetStream = 1;

// Raw 16-bit codes: 65535 writes nothing, and 65534 writes kNoValue.
constexpr uint16_t kAbsent16 = 65535;
constexpr uint16_t kInvalid16 = 65534;

// Serving values of the UE block that are levels and qualities.
constexpr int kIERsrp = 33415;
// RSRP and CRS RSRP take the -141 offset, and RSRQ takes the half scale.
constexpr int kIERsrq = 33416;
constexpr int kIECrsRsrp = 33417;

// Neighbours of the UE block: entry i feeds base + i.
constexpr int kNeighbourEntries = 16;
// The bases are 16 apart: EARFCN entries 0..15 fill 33442..33457, and PCI starts at 33458.
constexpr int kIENborEARFCN = 33442;
constexpr int kIENborPCI = 33458;
constexpr int kIENborRSRP = 33474;
constexpr int kIENborRSRQ = 33490;

// Entries of a list of the inline block.
constexpr size_t kInlineEntries = 50;

// Carrier frequency in MHz of an EARFCN of the two TD-LTE bands; 0 for others.
int EarfcnToMHz(int n) {
    // Integer division drops the last digit. 38950 gives 300/10 + 2300 = 2330, 38655 gives 2300,
    // and 38000 gives 25 + 2570 = 2595.
    if (n >= 38650 && n <= 39649) return (n - 38650) / 10 + 2300;
    if (n >= 37750 && n <= 38249) return (n - 37750) / 10 + 2570;
    return 0;
}

}  // namespace

// ---- the row frame and the value rules

void LteUnitBase::WriteNumber(int ie, int value) {
    // Every value written through these helpers passes the selection filter first.
    if (m_writer.IsSelectedId(ie)) m_writer.WriteValue(ie, NumberFieldValue(ie, value));
}

void LteUnitBase::Write16(int ie, uint16_t raw) {
    if (raw == kAbsent16) return;
    // Invalid still writes a value, so the IE shows as present with no value.
    if (raw == kInvalid16) return WriteNumber(ie, kNoValue);
    // Sign-extended, except into 32-bit IEs: those hold identities, channel
    // numbers and counts up to 65533 (EARFCN 38950 is not -26586).
    WriteNumber(ie,
                g_memDataType.GetType(ie) == MEMTABLE_FIELD_INT ? raw : static_cast<int16_t>(raw));
}

void LteUnitBase::Write8(int ie, uint8_t raw) {
    // A byte has its own codes: widened as it is, 255 would read as a value.
    Write16(ie, raw == 255 ? kAbsent16 : raw == 254 ? kInvalid16 : raw);
}

void LteUnitBase::Write32(int ie, uint32_t raw) {
    // All-ones is the only code; every other value is written as its int conversion.
    if (raw != 0xFFFFFFFFu) WriteNumber(ie, static_cast<int>(raw));
}

void LteUnitBase::WriteRsrp(int ie, uint16_t raw) {
    if (raw == kAbsent16) return;
    // Raw 50 gives 50 - 141 = -91.
    WriteNumber(ie, raw == kInvalid16 ? kNoValue : raw - 141);
}

void LteUnitBase::WriteRsrq(int ie, uint16_t raw) {
    if (raw == kAbsent16) return;
    // The raw value is read signed, then halved toward zero. Raw 25 gives 12 - 20 = -8, and raw 0
    // gives -20.
    WriteNumber(ie, raw == kInvalid16 ? kNoValue : static_cast<int16_t>(raw) / 2 - 20);
}

void LteUnitBase::WriteMHz(int ie, uint16_t earfcn) {
    if (earfcn == kAbsent16) return;
    // An EARFCN outside both bands writes 0, not kNoValue.
    WriteNumber(ie, earfcn == kInvalid16 ? kNoValue : EarfcnToMHz(earfcn));
}

void LteUnitBase::Write16IfFirst(int ie, uint16_t raw) {
    // RowHas checks the current row through the writer's index, so a value written earlier in the
    // row is kept.
    if (!m_writer.RowHas(ie)) Write16(ie, raw);
}

void LteUnitBase::WriteSiteDistance(uint32_t cellKey, const CTestdataBase& record,
                                    ImportStreamState& stream) {
    // A cell key of 0 or an unselected IE writes nothing and creates no mapper.
    if (cellKey == 0 || !m_writer.IsSelectedId(kIEServSiteDistance)) return;
    // One mapper for the unit's life, taken from the host when none was given.
    if (!m_mapper) m_mapper = CFactory::Instance()->CreateDBMapper();
    // The stream keeps the last cell's site, so a serving cell is looked up once.
    const double d = DistanceToSite(cellKey, record.m_dLongitude, record.m_dLatitude, stream);
    // When no site is known, the row gets no distance.
    if (d != kNoValueD)
        m_writer.WriteValue(kIEServSiteDistance, FloatFieldValue(static_cast<float>(d)));
}

CMemDataRow* LteUnitBase::BeginRow(const CTestdataBase& r, ImportStreamState& stream,
                                   int filterMode) {
    // Kept until EndRow passes it to CompleteSegment, so each BeginRow must be paired with an
    // EndRow before the next.
    m_segmentBefore = BeginSegment(r, stream);
    auto* row = new CConvertedRow();
    row->Reserve(kReserveTestRow);
    // This also resets the writer's row index, so Find and RowHas see only this row.
    m_writer.SetContext(&stream, filterMode, row);

    // Header: no record text, channel or site distance of the TD-SCDMA kind.
    row->SetSynFieldValue(stream.nSync);
    // The row's sync and RecordID both take stream.nSync, which isn't advanced here.
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream.nSync));
    // The record time in seconds is shifted by the stream's offset.
    SetTimeSpan(row, r.m_RecordTime.toSecond() + stream.dTimeOffset, stream);
    if (stream.nStreamType == kOutdoorHandsetStream) {
        const double step = StepDistance(r.m_dLongitude, r.m_dLatitude, stream);
        m_writer.WriteValue(kIEDistance, FloatFieldValue(static_cast<float>(step)));
    }
    WriteCoordinates(r.m_dLongitude, r.m_dLatitude, false, stream);
    m_writer.WriteValue(kIETimeStamp, IntFieldValue(r.m_nTimeStamp));
    m_writer.WriteValue(kIEMessageID, IntFieldValue(r.m_nMessageID));
    m_writer.WriteValue(kIERecordStatus, ShortFieldValue(r.m_nStatus));
    // The sequence number is written only when positive, and the subtype only when nonzero. The
    // other header IEs bypass the filter.
    if (r.m_nSequenceNumber > 0)
        m_writer.WriteValue(kIESequenceNumber, IntFieldValue(r.m_nSequenceNumber));
    if (r.m_nSubType != 0) m_writer.WriteValue(kIEDeviceType, ShortFieldValue(r.m_nSubType));
    m_writer.WriteValue(kIERecordType, IntFieldValue(r.m_nRecordType));
    if (m_writer.IsSelectedId(kIENetworkMode))
        m_writer.WriteValue(kIENetworkMode,
                            ShortFieldValue(static_cast<int16_t>(r.m_nNetworkMode)));

    // Event and message.
    if (r.m_nEventID != kNoEvent && m_writer.IsSelectedId(kIEEventID_0)) {
        // The event is written only when the project knows a name for it, and that name is added
        // to the stream's event set.
        const CString name = g_sysProject.GetEventName(static_cast<int>(r.m_nEventID));
        if (!name.IsEmpty()) {
            m_writer.WriteValue(kIEEventID_0, IntFieldValue(static_cast<int32_t>(r.m_nEventID)));
            m_writer.WriteValue(kIEEventName_0, MakeTextFieldValue(name));
            stream.eventNames.insert(name);
        }
    }
    const CIE_Msg_Info& msg = r.m_MsgInfo;
    // The four message IEs follow this one filter test on kIEMsgName, not their own.
    if (!msg.strMsgName.empty() && m_writer.IsSelectedId(kIEMsgName)) {
        m_writer.WriteValue(kIEMsgName,
                            MakeTextFieldValue(msg.strMsgName.data(), msg.strMsgName.size()));
        m_writer.WriteValue(kIEMsgValue, IntFieldValue(static_cast<int32_t>(msg.nMsgValue)));
        // A null buffer is written as empty text of length 0.
        const auto* bytes = reinterpret_cast<const char*>(r.m_Buffer.GetBuffer());
        m_writer.WriteValue(
            kIEMsgContent,
            MakeTextFieldValue(bytes ? bytes : "", bytes ? r.m_Buffer.GetBufferLen() : 0));
        m_writer.WriteValue(kIEMsgChannelType, NumberFieldValue(kIEMsgChannelType, msg.nChannel));
    }
    return row;
}

CMemDataRow* LteUnitBase::EndRow(CMemDataRow* row) {
    CompleteSegment(row, m_segmentBefore);
    // Cleared so that the next row starts with no segment state left over.
    m_segmentBefore.clear();
    row->Shrink();
    return row;
}

// ---- subtype 14

CMemDataRow* LteUeUnit::ConvertLteUeRecord(CTestdataBase* record, CTestdataBase*,
                                           ImportStreamState* stream, int filterMode) {
    // A null record or stream gives no row and touches no state.
    if (!record || !stream) return nullptr;
    CMemDataRow* row = BeginRow(*record, *stream, filterMode);
    if (const CIE_LTE_UE_Info* b = record->m_pLTEUEInfo) {
        if (m_writer.IsSelectedId(kIEIdentity)) {
            // Each identity byte becomes two hex digits, so bytes 0x0A 0xFF give "0AFF". Each
            // snprintf's terminator is overwritten by the next pair, and the length excludes it.
            char text[2 * sizeof b->nIdentity + 1];
            for (size_t i = 0; i < sizeof b->nIdentity; ++i)
                std::snprintf(text + 2 * i, 3, "%02X", b->nIdentity[i]);
            m_writer.WriteValue(kIEIdentity, MakeTextFieldValue(text, 2 * sizeof b->nIdentity));
        }
        Write8(33355, b->n33355);
        Write8(33356, b->n33356);
        Write8(33357, b->n33357);
        Write8(33359, b->n33359);
        Write8(33360, b->n33360);
        Write16(33362, b->n33362);
        Write8(33366, b->n33366);
        // The frequency is written in MHz from the serving EARFCN.
        WriteMHz(kIEFrequency, b->nEARFCN);
        for (size_t k = 0; k < std::size(b->nServing); ++k) {
            const int ie = CIE_LTE_UE_Info::kServingIEs[k];
            const uint16_t raw = b->nServing[k];
            // Per serving IE: RSRP and CRS RSRP take the offset, RSRQ takes the half scale, and
            // the others are written raw.
            if (ie == kIERsrp || ie == kIECrsRsrp)
                WriteRsrp(ie, raw);
            else if (ie == kIERsrq)
                WriteRsrq(ie, raw);
            else
                Write16(ie, raw);
        }
        // The MCC of the country when the serving cell gave none.
        if (m_writer.Find(*row, kIEMCC) < 0 && m_writer.IsSelectedId(kIEMCC))
            m_writer.WriteValue(kIEMCC, NumberFieldValue(kIEMCC, kDefaultMCC));
        // Runs after the serving values, using the record's position.
        WriteSiteDistance(b->nCellKey, *record, *stream);

        for (size_t k = 0; k < std::size(b->n33650); ++k)
            Write16(33650 + static_cast<int>(k), b->n33650[k]);
        for (size_t k = 0; k < std::size(b->nFrequencies); ++k)
            WriteMHz(CIE_LTE_UE_Info::kFrequencyIEs[k], b->nFrequencies[k]);
        // At most 16 neighbours are written; later entries in the vector are dropped.
        const int n = std::min(static_cast<int>(b->vNeighbours.size()), kNeighbourEntries);
        for (int i = 0; i < n; ++i) {
            const LTENCell_st& c = b->vNeighbours[static_cast<size_t>(i)];
            Write16(kIENborEARFCN + i, c.nEARFCN);
            Write16(kIENborPCI + i, c.nPCI);
            WriteRsrp(kIENborRSRP + i, c.nRSRP);
            WriteRsrq(kIENborRSRQ + i, c.nRSRQ);
        }
        for (size_t k = 0; k < std::size(b->n33439); ++k)
            Write16(33439 + static_cast<int>(k), b->n33439[k]);
        for (size_t k = 0; k < std::size(b->n33671); ++k)
            Write16(33671 + static_cast<int>(k), b->n33671[k]);
        // 33675 .. 33680 again: the values above count where they are.
        for (size_t k = 0; k < std::size(b->n33675); ++k)
            Write16IfFirst(33675 + static_cast<int>(k), b->n33675[k]);
        Write16(33423, b->n33423);
        Write16(33436, b->n33436);
        Write16(33437, b->n33437);
        for (size_t k = 0; k < std::size(b->n34570); ++k)
            Write16(34570 + static_cast<int>(k), b->n34570[k]);
        for (size_t k = 0; k < std::size(b->n34685); ++k)
            Write16(34685 + static_cast<int>(k), b->n34685[k]);
    }
    // The inline block is handled whether or not the UE block is present.
    if (const CIE_LTE_Inline_Info* b = record->m_pLTEInlineInfo) {
        for (size_t k = 0; k < std::size(b->n34160); ++k)
            Write16(34160 + static_cast<int>(k), b->n34160[k]);
        Write16(34166, b->n34166);
        Write32(34164, b->n34164);
        Write32(34169, b->n34169);
        for (size_t k = 0; k < std::size(b->vList); ++k) {
            const auto& list = b->vList[k];
            // Each list is capped at 50 entries from its base. Entry 49 of list k goes to
            // kListBases[k] + 49.
            const size_t n = std::min(list.size(), kInlineEntries);
            for (size_t i = 0; i < n; ++i)
                Write16(CIE_LTE_Inline_Info::kListBases[k] + static_cast<int>(i), list[i]);
        }
    }
    return EndRow(row);
}

// ---- subtype 15

CMemDataRow* LteSecondUnit::ConvertLteSecondRecord(CTestdataBase* record, CTestdataBase*,
                                                   ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    CMemDataRow* row = BeginRow(*record, *stream, filterMode);
    // The second block writes the same frequency IE as subtype 14, in MHz from nEARFCN.
    if (const CIE_LTE_Second_Info* b = record->m_pLTESecondInfo) {
        WriteMHz(kIEFrequency, b->nEARFCN);
        Write16(33362, b->n33362);
        Write16(33363, b->n33363);
        // Entries 0..2 feed IEs 33415..33417 with level and quality conversions; entries 3 and 4
        // are written raw to 33418 and 33419.
        WriteRsrp(kIERsrp, b->n33415[0]);
        WriteRsrq(kIERsrq, b->n33415[1]);
        WriteRsrp(kIECrsRsrp, b->n33415[2]);
        Write16(33418, b->n33415[3]);
        Write16(33419, b->n33415[4]);
        // Nothing is written for a cell key of 0.
        WriteSiteDistance(b->nCellKey, *record, *stream);
        for (size_t k = 0; k < std::size(b->n33693); ++k)
            Write16(33693 + static_cast<int>(k), b->n33693[k]);
        for (size_t k = 0; k < std::size(b->n33365); ++k)
            Write16(33365 + static_cast<int>(k), b->n33365[k]);
        for (size_t k = 0; k < std::size(b->n33421); ++k)
            Write16(33421 + static_cast<int>(k), b->n33421[k]);
        Write16(33373, b->n33373);
        for (size_t k = 0; k < std::size(b->n33438); ++k)
            Write16(33438 + static_cast<int>(k), b->n33438[k]);
        for (size_t k = 0; k < std::size(b->nSingles); ++k)
            Write16(CIE_LTE_Second_Info::kSingleIEs[k], b->nSingles[k]);
        for (size_t k = 0; k < std::size(b->n33650); ++k)
            Write16(33650 + static_cast<int>(k), b->n33650[k]);
        Write16(33436, b->n33436);
        Write16(33437, b->n33437);
    }
    // Both subtypes close the row the same way, so the segment state never outlives one record.
    return EndRow(row);
}
