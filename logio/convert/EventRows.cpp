// Event rows, file mark rows and the message IEs of test records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/Testdata.h"

namespace {

// Message IEs.
constexpr int kIEMsgDirection = 33;
// These are written next to kIEMsgName by WriteMessageIEs.
constexpr int kIEMsgLength = 36;
constexpr int kIEMsgContent = 37;
constexpr int kIEMsgChannelType = 39;

// A message of this status is not shown.
constexpr uint32_t kHiddenMessageStatus = 40000;

// File marks show as this event.
constexpr int kFileMarkEventID = 1610;
// Written with sizeof - 1 characters, so the terminating null is left out.
constexpr char kFileMarkEventName[] = "FileMark";

// Selection names that stand for all events and all layer-3 messages.
constexpr char kSelectEvents[] = "Event";
// Looked up directly as keys of the selection map, not resolved to IE numbers.
constexpr char kSelectMessages[] = "L3";

}  // namespace

// In selected mode, a missing selection or one without the Event key gives no row. The writer's
// stream is not set here, so ConvertEventRecord sets it first. Event ID and name are added only
// for RECORD_EVENT records.
CMemDataRow* RecordConverter::MakeEventRow(const CTestdataBase& record, double timeOffset,
                                           int filterMode) {
    if (filterMode == kFilterSelected &&
        !(m_writer.GetSelection() && m_writer.GetSelection()->count(kSelectEvents)))
        return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveShortRow);
    row->SetRecordTime(record.m_RecordTime.toSecond() + timeOffset);
    m_writer.SetRow(row);
    m_writer.SetFilterMode(filterMode);
    m_writer.WriteValue(kIEMessageID, IntFieldValue(record.m_nMessageID));
    // Both -1 and kCodeGsmAbsent mean no sequence number, and the IE is then left out of the row.
    if (record.m_nSequenceNumber != -1 && record.m_nSequenceNumber != kCodeGsmAbsent)
        m_writer.WriteValue(kIESequenceNumber, IntFieldValue(record.m_nSequenceNumber));
    // A coordinate out of range becomes kNoValueD, and so does NaN, because its comparison is
    // false. Longitude 200.0 is replaced, while -179.5 is kept.
    const float x = std::abs(record.m_dLongitude) <= 180 ? static_cast<float>(record.m_dLongitude)
                                                         : static_cast<float>(kNoValueD);
    const float y = std::abs(record.m_dLatitude) <= 90 ? static_cast<float>(record.m_dLatitude)
                                                       : static_cast<float>(kNoValueD);
    m_writer.WriteValue(kIELongitude, FloatFieldValue(x));
    m_writer.WriteValue(kIELatitude, FloatFieldValue(y));
    m_writer.WriteValue(kIETimeStamp, IntFieldValue(record.m_nTimeStamp));
    m_writer.WriteValue(kIENetworkMode,
                        ShortFieldValue(static_cast<int16_t>(record.m_nNetworkMode)));
    if (record.m_nRecordType == RECORD_EVENT) {
        m_writer.WriteValue(kIEEventID_0, IntFieldValue(static_cast<int32_t>(record.m_nEventID)));
        m_writer.WriteValue(kIEEventName_0,
                            MakeTextFieldValue(g_sysProject.GetEventName(
                                static_cast<int>(record.m_nEventID))));
    }
    row->Shrink();
    return row;
}

CMemDataRow* RecordConverter::ConvertEventRecord(const CTestdataBase& record,
                                                 ImportStreamState& stream, int filterMode) {
    if (record.m_nUENo < 1) return nullptr;  // events of the log itself have no stream
    m_writer.SetStream(&stream);
    // The stream is set on the writer before the row is built, so the row's writes go with this
    // stream; the event name joins the stream's set only when a row was made.
    CMemDataRow* row = MakeEventRow(record, stream.dTimeOffset, filterMode);
    if (!row) return nullptr;
    const CString name = g_sysProject.GetEventName(static_cast<int>(record.m_nEventID));
    if (!name.IsEmpty()) stream.eventNames.insert(name);
    // The stream's sync number is used both as the row's sync field and as its record ID IE.
    row->SetSynFieldValue(stream.nSync);
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream.nSync));
    return row;
}

// Returns a new row with no stream and filter mode 0. Coordinates and sequence number follow the
// same rules as MakeEventRow, but no selection check can suppress this row.
CMemDataRow* RecordConverter::ConvertFileMarkRecord(CTestdataBase* record, double timeOffset) {
    if (!record) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveShortRow);
    row->SetRecordTime(record->m_RecordTime.toSecond() + timeOffset);
    // A file mark belongs to no stream yet: the run registers its IEs with
    // each stream it goes to.
    m_writer.SetContext(nullptr, 0, row);
    m_writer.WriteValue(kIEMessageID, IntFieldValue(record->m_nMessageID));
    if (record->m_nSequenceNumber != -1 && record->m_nSequenceNumber != kCodeGsmAbsent)
        m_writer.WriteValue(kIESequenceNumber, IntFieldValue(record->m_nSequenceNumber));
    const float x = std::abs(record->m_dLongitude) <= 180
                        ? static_cast<float>(record->m_dLongitude)
                        : static_cast<float>(kNoValueD);
    const float y = std::abs(record->m_dLatitude) <= 90 ? static_cast<float>(record->m_dLatitude)
                                                        : static_cast<float>(kNoValueD);
    m_writer.WriteValue(kIELongitude, FloatFieldValue(x));
    m_writer.WriteValue(kIELatitude, FloatFieldValue(y));
    m_writer.WriteValue(kIETimeStamp, IntFieldValue(record->m_nTimeStamp));
    m_writer.WriteValue(kIENetworkMode,
                        ShortFieldValue(static_cast<int16_t>(record->m_nNetworkMode)));
    if (record->m_nRecordType == RECORD_FILE_MARK) {
        const auto* bytes = reinterpret_cast<const char*>(record->m_Buffer.GetBuffer());
        // strnlen stops at the buffer length, so a buffer without a terminating null is cut there;
        // a null buffer gives empty text.
        const size_t len = bytes ? strnlen(bytes, record->m_Buffer.GetBufferLen()) : 0;
        m_writer.WriteValue(kIEFileMarkText, MakeTextFieldValue(bytes ? bytes : "", len));
        m_writer.WriteValue(kIEEventID_0, IntFieldValue(kFileMarkEventID));
        m_writer.WriteValue(kIEEventName_0,
                            MakeTextFieldValue(kFileMarkEventName, sizeof kFileMarkEventName - 1));
    }
    // Leaves the writer without a row, so the row handed back is no longer the writer's target.
    m_writer.SetRow(nullptr);
    row->Shrink();
    return row;
}

// An empty message name writes nothing and keeps the stream's previous strMessage. Otherwise
// strMessage is set first, even when the status hides the message or L3 is not selected.
void RecordConverter::WriteMessageIEs(const CTestdataBase& record, ImportStreamState& stream) {
    const CIE_Msg_Info& msg = record.m_MsgInfo;
    if (msg.strMsgName.empty()) return;
    stream.strMessage = msg.strMsgName.c_str();
    if (msg.nStatus == kHiddenMessageStatus || !m_writer.IsSelectedName(kSelectMessages)) return;
    const int len = static_cast<int>(record.m_Buffer.GetBufferLen());
    m_writer.WriteValue(kIEMsgDirection, ShortFieldValue(msg.nDirection));
    m_writer.WriteValue(kIEMsgName,
                        MakeTextFieldValue(msg.strMsgName.data(), msg.strMsgName.size()));
    m_writer.WriteValue(kIEMsgLength, IntFieldValue(len));
    const CString hex = CStreamAndString::numToString(record.m_Buffer.GetBuffer(), len);
    // The content text is capped at two characters per byte, so a 4-byte buffer gives at most 8
    // characters.
    m_writer.WriteValue(kIEMsgContent, MakeTextFieldValue(hex.GetString(),
                                                          std::min<size_t>(hex.GetLength(), 2u * len)));
    m_writer.WriteValue(kIEMsgChannelType, ShortFieldValue(msg.nChannel));
}
