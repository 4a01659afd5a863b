/*
 * Holds one log record: header fields, a set of optional measurement blocks reached through
 * pointers, a message buffer and raw bytes. Block lifetime goes through CRecordCodec. Clear
 * detaches the blocks and the destructor deletes them. CopyFrom clears the record, then copies the
 * header and blocks through the codec and the remaining members directly. GetAllIEs flattens the
 * header into (IE id, value) pairs, then adds cell and radio values for the given UE mode from
 * whichever block pointers are set.
 */
#include "logio/host/Testdata.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"

#include "host/logstore/RecordCodec.h"

// When attachTDBlocks is true, six blocks are allocated up front, each constructed with 1. The int
// parameter is ignored.
CTestdataBase::CTestdataBase(bool attachTDBlocks, int) {
    if (attachTDBlocks) {
        m_pSCellPara = new CIE_SCell_Para(1);
        m_pSCellMeas = new CIE_SCell_Meas(1);
        m_pNCellMeas = new CIE_NCell_Meas(1);
        m_pChannelPara = new CIE_Channel_Para(1);
        m_pMeasRes = new CIE_Meas_Res(1);
        m_pLayer12ConfigPara = new CIE_Layer12_Config_Para(1);
    }
}

// Blocks are freed through the codec, the same helper that detaches and copies them, rather than
// deleted member by member here.
CTestdataBase::~CTestdataBase() { CRecordCodec::DeleteBlocks(*this); }

void CTestdataBase::Clear() {
    m_nRecordType = 0;
    m_nUENo = 0;
    m_nDeviceType = 0;
    m_nNetworkMode = 0;
    m_RecordTime = sys_time();
    m_nMessageID = 0;
    m_dLongitude = kNoValueD;
    m_dLatitude = kNoValueD;
    m_strRecordText.clear();
    m_nChannel = 0;
    m_nStatus = 0;
    // -1 means no sequence number; GetAllIEs emits it only when it is above 0, so 0 is left out
    // too.
    m_nSequenceNumber = -1;
    m_nSubType = 0;
    m_nTimeStamp = 0;
    m_bSegment = 0;
    m_nEventID = kNoEvent;
    m_MsgInfo = CIE_Msg_Info();
    m_Buffer.Clear();
    m_BasicInfo = CIE_Basic_Info();
    CRecordCodec::DetachBlocks(*this);
    m_raw.clear();
    m_bDecoded = true;
}

void CTestdataBase::CopyFrom(const CTestdataBase& other) {
    // Without this guard, Clear would wipe the source before anything was copied from it.
    if (&other == this) return;
    // Clearing first means every field the copies below don't touch starts from its reset value
    // instead of keeping old data.
    Clear();
    CRecordCodec::CopyHeader(other, *this);
    CRecordCodec::CopyBlocks(other, *this);
    m_MsgInfo = other.m_MsgInfo;
    m_Buffer = other.m_Buffer;
    m_BasicInfo = other.m_BasicInfo;
    m_raw = other.m_raw;
    m_bDecoded = other.m_bDecoded;
}

namespace {

void Add(std::list<pair_ie_id_value>& ies, int ie, double value) {
    ies.push_back(pair_ie_id_value{ie, value});
}

// A 16-bit LTE code: 65535 absent, 65534 invalid.
void AddCoded16(std::list<pair_ie_id_value>& ies, int ie, uint16_t raw) {
    // 65535 drops the IE entirely and 65534 adds it as kNoValueD. Any other code is read as
    // signed, e.g. 65526 becomes -10.
    if (raw == 65535) return;
    Add(ies, ie, raw == 65534 ? kNoValueD : static_cast<int16_t>(raw));
}

}  // namespace

void CTestdataBase::GetAllIEs(std::list<pair_ie_id_value>& ies, E_UE_MODE mode) const {
    // The output list is replaced, not appended to.
    ies.clear();
    Add(ies, kIEMessageID, m_nMessageID);
    Add(ies, kIERecordChannel, m_nChannel);
    Add(ies, kIERecordStatus, m_nStatus);
    if (m_nSequenceNumber > 0) Add(ies, kIESequenceNumber, m_nSequenceNumber);
    // The subtype is sent under the kIEDeviceType id, and only when it is nonzero.
    if (m_nSubType != 0) Add(ies, kIEDeviceType, m_nSubType);
    Add(ies, kIERecordType, m_nRecordType);
    Add(ies, kIELongitude, m_dLongitude);
    Add(ies, kIELatitude, m_dLatitude);
    Add(ies, kIETimeStamp, m_nTimeStamp);
    Add(ies, kIENetworkMode, m_nNetworkMode);
    switch (mode) {
        case UE_MODE_TD:
            if (m_pSCellPara) {
                if (m_pSCellPara->nCellParameterID >= 0)
                    Add(ies, kIECellParameterID, m_pSCellPara->nCellParameterID);
                if (m_pSCellPara->nUARFCN >= 0) Add(ies, kIEUARFCN, m_pSCellPara->nUARFCN);
            }
            // A raw RSCP of -1 omits the IE and -2 gives kNoValueD. Otherwise 116 is subtracted,
            // e.g. 50 gives -66.
            if (m_pSCellMeas && m_pSCellMeas->nRSCP != -1)
                Add(ies, kIEPCCPCH_RSCP,
                    m_pSCellMeas->nRSCP == -2 ? kNoValueD : m_pSCellMeas->nRSCP - 116);
            break;
        case UE_MODE_GSM:
            if (m_pGSMSCellSysInfo) {
                Add(ies, kIEGSM_LAC, m_pGSMSCellSysInfo->nLAC);
                Add(ies, kIEGSM_CI, m_pGSMSCellSysInfo->nCI);
            }
            // Levels of 254 and above are skipped; otherwise 110 is subtracted, e.g. 47 gives -63.
            if (m_pGSMSCellRadioInfo && m_pGSMSCellRadioInfo->nRxLevFull < 254)
                Add(ies, kIERxLev, m_pGSMSCellRadioInfo->nRxLevFull - 110);
            break;
        case UE_MODE_LTE:
            if (m_pLTEUEInfo) {
                AddCoded16(ies, kIEPBCH_RSRP, m_pLTEUEInfo->nServing[14]);
                AddCoded16(ies, kIEPBCH_RSRQ, m_pLTEUEInfo->nServing[16]);
            }
            break;
        case UE_MODE_LTE_SCANNER:
            if (m_pLTEScanList) {
                // Each of the three lists starts at its own kBases id. Entry i sends seven values
                // at base+i, +32, +64 … +192, so one list spans ids base to base+223. Entries past
                // the 32nd are dropped so they can't run into the next column of ids.
                for (int k = 0; k < 3; ++k) {
                    const int base = CIE_LTE_Scan_List::kBases[k];
                    const auto& list = m_pLTEScanList->vList[k];
                    for (size_t i = 0; i < list.size() && i < 32; ++i) {
                        const int at = base + static_cast<int>(i);
                        Add(ies, at, list[i].nEARFCN);
                        AddCoded16(ies, at + 32, list[i].nPCI);
                        Add(ies, at + 64, list[i].fRSRP);
                        Add(ies, at + 96, list[i].fRSRQ);
                        Add(ies, at + 128, list[i].fSINR);
                        Add(ies, at + 160, list[i].fRSSI);
                        Add(ies, at + 192, list[i].fTiming);
                    }
                }
            }
            break;
        // Header mode emits only the common fields added above.
        case UE_MODE_HEADER:
            break;
    }
}
