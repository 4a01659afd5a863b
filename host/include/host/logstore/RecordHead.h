// The fixed head of a stored record: the record's own fields in the order and
// widths the store keeps them (see FORMAT), under the record's member names.
// The head ends with the length of the device section, which is not a field
// of the record: the codec writes it after the visited fields.
#pragma once

#include <cstddef>

namespace logstore {

template <class R, class V>
void VisitRecordHead(R& r, V& v) {
    v("m_nRecordType", r.m_nRecordType);
    v("m_nUENo", r.m_nUENo);
    v("m_bSegment", r.m_bSegment);  // bit 0; the other bits are reserved
    v("m_nChannel", r.m_nChannel);
    v("m_nDeviceType", r.m_nDeviceType);
    v("m_nNetworkMode", r.m_nNetworkMode);
    v("m_RecordTime", r.m_RecordTime);  // milliseconds of the day
    v("m_nMessageID", r.m_nMessageID);
    v("m_dLongitude", r.m_dLongitude);
    v("m_dLatitude", r.m_dLatitude);
    v("m_nStatus", r.m_nStatus);
    v("m_nSubType", r.m_nSubType);
    v("m_nSequenceNumber", r.m_nSequenceNumber);
    v("m_nTimeStamp", r.m_nTimeStamp);
    v("m_nEventID", r.m_nEventID);
}

// Byte offset of a head field in a record's payload, from the visit above;
// -1 for a name that is not a head field.
long RecordHeadOffset(const char* member);

}  // namespace logstore
