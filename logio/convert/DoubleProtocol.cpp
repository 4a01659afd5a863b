// Rows of double-protocol streams (a TD-SCDMA and GSM terminal reporting
// one procedure kind per record) and of record-block records (statistics).
//
// Double-protocol kinds form three groups: 0 and 1, 2, 3. A row shows the
// values of its own group; when the stream switches groups, the IEs of the
// other groups are blanked, so that a row never shows a stale value of a
// kind it does not carry. The stream remembers kind + 1 of the last group.
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/convert/TdValues.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/Testdata.h"

using namespace td;

namespace {

// Every double-protocol row carries these three IEs whatever its group; the state IE is always
// written with kCodeInvalid and a value of 0, never with a value from the record.
constexpr int kIEKind = 2408, kIEState = 2409, kIEProcedure = 2410;

// The IEs of each group, for the blanking.
constexpr int kGroup01First = 2411, kGroup01Last = 2418;
// The ranges are inclusive and match what the Write methods fill: group 0 and 1 spans eight IEs
// (2411..2418), group 2 spans eight (2419..2426) and group 3 spans nine (2427..2435).
constexpr int kGroup2First = 2419, kGroup2Last = 2426;
constexpr int kGroup3First = 2427, kGroup3Last = 2435;

// The last-kind memory: kind + 1 of the group's first record; 0 none yet.
constexpr int kLastKind0 = 1, kLastKind1 = 2, kLastKind2 = 3, kLastKind3 = 4;

// The raw word is reinterpreted as signed before Signed applies its codes, so 0xFFFFFFFF arrives
// as -1 and 0x80000000 as INT32_MIN.
Coded U32(uint32_t raw) { return Signed(static_cast<int32_t>(raw)); }

// Blanks only IEs that the current stream has registered already, because BlankIfPresent tests the
// stream's bits; each empty value follows the IE's field type in g_memDataType.
void BlankRange(IEWriter& w, int first, int last) {
    for (int ie = first; ie <= last; ++ie) w.BlankIfPresent(ie, g_memDataType.GetType(ie));
}

// Record blocks: statistics that are -1 are absent, -2 and the log's
// no-statistic marker -9999 have no value.
constexpr double kNoStatistic = -9999.0;

}  // namespace

// Returns a new row to the caller, or null when record or stream is null. The short header is
// written even when the record has no double-protocol block. A kind outside 0..3 gets only the
// three common IEs and leaves the stream's last-kind memory unchanged.
CMemDataRow* RecordConverter::ConvertDoubleProtocolRecord(CTestdataBase* record,
                                                          ImportStreamState* stream,
                                                          int filterMode) {
    if (!record || !stream) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveBlockRow);
    m_writer.SetContext(stream, filterMode, row);
    WriteShortHeader(row, *record, *stream, true);
    if (const CIE_Double_Protocol* b = record->m_pDoubleProtocol) {
        IEWriter& w = m_writer;
        PutIfSelected(w, Present(b->nKind), kIEKind);
        w.WriteCodedIfSelected(kCodeInvalid, 0, kIEState);
        PutIfSelected(w, U32(b->nValue), kIEProcedure);
        switch (b->nKind) {
        case 0:
        case 1: WriteDoubleProtocolKind01(row, record, stream, filterMode); break;
        case 2: WriteDoubleProtocolKind2(row, record, stream, filterMode); break;
        case 3: WriteDoubleProtocolKind3(row, record, stream, filterMode); break;
        default: break;
        }
    }
    row->Shrink();
    return row;
}

// nFirst goes to 2412 and nSecond to 2411, the reverse of their IE order; the five floats fill
// 2413..2417.
void RecordConverter::WriteDoubleProtocolKind01(CMemDataRow* row, CTestdataBase* record,
                                                ImportStreamState* stream, int filterMode) {
    if (!row || !record || !stream || !record->m_pDoubleProtocol) return;
    const CIE_Double_Protocol& b = *record->m_pDoubleProtocol;
    IEWriter& w = m_writer;
    w.SetContext(stream, filterMode, row);
    PutIfSelected(w, U32(b.nFirst), 2412);
    PutIfSelected(w, U32(b.nSecond), 2411);
    for (int k = 0; k < 5; ++k) PutFIfSelected(w, Float(b.fValue[k]), 2413 + k);
    PutIfSelected(w, U32(b.nLast), 2418);

    int& last = stream->nLastDoubleProtocolKind;
    // Blanking happens only when the memory points at group 2 or 3; with 0 (no record yet) or a
    // group 0 and 1 memory, nothing is blanked. For example, memory 3 (group 2) and a kind 1
    // record blank the registered IEs of 2419..2435 and set the memory to 2.
    if (last == kLastKind2 || last == kLastKind3) {
        BlankDoubleProtocolKind2(row, stream, filterMode);
        BlankDoubleProtocolKind3(row, stream, filterMode);
    }
    // A memory of 1 or 2 is kept, so a kind 0 record after a kind 1 leaves 2; kind + 1 is stored
    // only when coming from none or from another group.
    if (last != kLastKind0 && last != kLastKind1) last = b.nKind + 1;
}

void RecordConverter::WriteDoubleProtocolKind2(CMemDataRow* row, CTestdataBase* record,
                                               ImportStreamState* stream, int filterMode) {
    if (!row || !record || !stream || !record->m_pDoubleProtocol) return;
    const CIE_Double_Protocol& b = *record->m_pDoubleProtocol;
    IEWriter& w = m_writer;
    w.SetContext(stream, filterMode, row);
    PutIfSelected(w, U32(b.nFirst), 2420);
    PutIfSelected(w, U32(b.nSecond), 2419);
    for (int k = 0; k < 5; ++k) PutFIfSelected(w, Float(b.fValue[k]), 2421 + k);
    PutIfSelected(w, U32(b.nLast), 2426);

    int& last = stream->nLastDoubleProtocolKind;
    // Any memory other than none or group 2 blanks groups 0 and 1 and group 3, including a group 0
    // and 1 memory of 1 or 2. Unlike kinds 0 and 1, the memory is then overwritten on every kind 2
    // record.
    if (last != kLastKind2 && last != 0) {
        BlankDoubleProtocolKind01(row, stream, filterMode);
        BlankDoubleProtocolKind3(row, stream, filterMode);
    }
    last = kLastKind2;
}

void RecordConverter::WriteDoubleProtocolKind3(CMemDataRow* row, CTestdataBase* record,
                                               ImportStreamState* stream, int filterMode) {
    if (!row || !record || !stream || !record->m_pDoubleProtocol) return;
    const CIE_Double_Protocol& b = *record->m_pDoubleProtocol;
    IEWriter& w = m_writer;
    w.SetContext(stream, filterMode, row);
    // WriteTextIfSelected skips a null pointer, and the lengths come from the strings, so no
    // terminator is needed. Only fValue[0..3] are used here, for 2432..2435.
    w.WriteTextIfSelected(b.strFirst.data(), b.strFirst.size(), 2427);
    w.WriteTextIfSelected(b.strSecond.data(), b.strSecond.size(), 2428);
    PutIfSelected(w, U32(b.nFirst), 2429);
    PutIfSelected(w, U32(b.nSecond), 2430);
    PutIfSelected(w, U32(b.nLast), 2431);
    for (int k = 0; k < 4; ++k) PutFIfSelected(w, Float(b.fValue[k]), 2432 + k);

    int& last = stream->nLastDoubleProtocolKind;
    if (last != kLastKind3 && last != 0) {
        BlankDoubleProtocolKind01(row, stream, filterMode);
        BlankDoubleProtocolKind2(row, stream, filterMode);
    }
    last = kLastKind3;
}

// Each blank method resets the writer's context itself, so it can be called apart from the Write
// methods; IEs of the group that the stream never had stay unwritten.
void RecordConverter::BlankDoubleProtocolKind01(CMemDataRow* row, ImportStreamState* stream,
                                                int filterMode) {
    if (!row || !stream) return;
    m_writer.SetContext(stream, filterMode, row);
    BlankRange(m_writer, kGroup01First, kGroup01Last);
}

void RecordConverter::BlankDoubleProtocolKind2(CMemDataRow* row, ImportStreamState* stream,
                                               int filterMode) {
    if (!row || !stream) return;
    m_writer.SetContext(stream, filterMode, row);
    BlankRange(m_writer, kGroup2First, kGroup2Last);
}

void RecordConverter::BlankDoubleProtocolKind3(CMemDataRow* row, ImportStreamState* stream,
                                               int filterMode) {
    if (!row || !stream) return;
    m_writer.SetContext(stream, filterMode, row);
    BlankRange(m_writer, kGroup3First, kGroup3Last);
}

// Follows the same ownership and null rules as ConvertDoubleProtocolRecord; the two ranges
// together cover 21265..21324, and indexes outside the block's array are skipped by
// WriteRecordBlockRange.
CMemDataRow* RecordConverter::ConvertBlockRecord(CTestdataBase* record, ImportStreamState* stream,
                                                 int filterMode) {
    if (!record || !stream) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveBlockRow);
    m_writer.SetContext(stream, filterMode, row);
    WriteShortHeader(row, *record, *stream, true);
    if (const CIE_Record_Block* b = record->m_pRecordBlock) {
        WriteRecordBlockRange(*b, 21265, 21295);  // call and mobility statistics
        WriteRecordBlockRange(*b, 21296, 21324);  // service statistics
    }
    row->Shrink();
    return row;
}

// IE ie reads dValue[ie - kFirstIE]. A value of -1 writes nothing, and -2 or -9999 writes the
// invalid code, which WriteFloatCoded turns into kNoValueD for float IEs. Any other value is
// written, truncated toward zero for integer IEs, so 12.7 becomes 12 and -3.9 becomes -3.
void RecordConverter::WriteRecordBlockRange(const CIE_Record_Block& b, int first, int last) {
    IEWriter& w = m_writer;
    for (int ie = first; ie <= last; ++ie) {
        const int k = ie - CIE_Record_Block::kFirstIE;
        if (k < 0 || k >= CIE_Record_Block::kCount) continue;
        const double v = b.dValue[k];
        if (IsEqualDouble(v, -1.0)) continue;
        const bool noValue = IsEqualDouble(v, -2.0) || IsEqualDouble(v, kNoStatistic);
        if (CIE_Record_Block::IsFloatIE(ie))
            w.WriteFloatCodedIfSelected(noValue ? kCodeInvalidF : 0.0f, static_cast<float>(v), ie);
        else
            w.WriteCodedIfSelected(noValue ? kCodeInvalid : kPresent, static_cast<int>(v), ie);
    }
}
