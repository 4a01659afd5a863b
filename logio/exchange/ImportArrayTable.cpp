/*
 * Holds an ordered rule table that recognises array parameters by their node name and says which
 * element stands for each array. MatchImportArray walks kRules from the top and stops at the first
 * rule whose base occurs in the name, or equals it for exact rules. A rule must therefore come
 * before any rule whose base it contains. A match carries the base to show and the element name,
 * which is either built from the base and a suffix or taken whole. ImportArrayRuleCount reports
 * the table's size.
 */
#include "logio/exchange/ImportArrayTable.h"

#include <iterator>

namespace {

// One row of the table. Rows come from the Contains and Equals helpers, or are written out in full
// when the element name does not start with the base.
struct ArrayRule {
    const char* base;
    const char* element;  // the full element name, or the suffix after base
    // True: element is used as it stands. False: element is appended to base.
    bool fullElement;
    bool exact;           // the node name must equal base
};

// A substring rule. For example, Contains("TrCHBLER", "_1") turns any name holding TrCHBLER into
// the element TrCHBLER_1.
constexpr ArrayRule Contains(const char* base, const char* suffix) {
    return {base, suffix, false, false};
}
// An exact rule. For example, Equals("SF", "_0") matches only the name SF and gives SF_0.
constexpr ArrayRule Equals(const char* base, const char* suffix) {
    return {base, suffix, false, true};
}

// In this order: GSM_NborQoffset must be tried before NborQoffset, which it
// contains.
constexpr ArrayRule kRules[] = {
    {"URAIdentities", "URAIdentity_0", true, false},
    Contains("TimeslotDirection", "_0"),
    Contains("MidambleConfiguration", "_0"),
    Contains("MidambleShift", "_0"),
    Contains("TimeslotNumber", "_0"),
    Contains("ChannelizationCode", "_0"),
    Contains("TimeslotISCP", "_0"),
    Contains("TrCHBLER", "_1"),
    Contains("Timeslot_DPCH_RSCP", "_2"),
    Contains("Timeslot_CIR", "_2"),
    Contains("NborUARFCN", "_0"),
    Contains("NborCellParameterID", "_0"),
    Contains("NborPCCPCHRSCP", "_0"),
    {"NborISCP", "Nbor_ISCP_0_0", true, false},
    Contains("NborCarrierRSSI", "_0"),
    Contains("NborPathLoss", "_0"),
    Contains("NborRn", "_0"),
    Contains("GSM_NborQoffset", "_0"),
    Contains("NborQoffset", "_0"),
    Contains("UL_RetransmitRatio", "_1"),
    Contains("UL_RLCMode", "_1"),
    Contains("RLC_ULThroughput", "_1"),
    Contains("RLC_DLThroughput", "_1"),
    Contains("PDCP_ULThroughput", "_5"),
    Contains("PDCP_DLThroughput", "_5"),
    Contains("SYNC_DL_Scan", "_1"),
    Contains("DwPCH_RSCP_Scan", "_1"),
    Contains("DwPCH_CIR_Scan", "_1"),
    Contains("DwPCH_ISCP_Scan", "_1"),
    Contains("DwPCH_EcIo_Scan", "_1"),
    Contains("CellParameterID_Scan", "_1"),
    Contains("PCCPCH_RSCP_Scan", "_1"),
    Contains("PCCPCH_ISCP_Scan", "_1"),
    Contains("PCCPCH_CIR_Scan", "_1"),
    Contains("PCCPCH_SIR_Scan", "_1"),
    Contains("PCCPCH_EcIo_Scan", "_1"),
    Contains("UARFCN_RSSI_Scan", "_1"),
    Contains("RSSI_TS0_Scan", "_1"),
    Contains("RSSI_DwPTS_Scan", "_1"),
    Contains("RSSI_TS1_Scan", "_1"),
    Contains("RSSI_TS2_Scan", "_1"),
    Contains("RSSI_TS3_Scan", "_1"),
    Contains("RSSI_TS4_Scan", "_1"),
    Contains("RSSI_TS5_Scan", "_1"),
    Contains("RSSI_TS6_Scan", "_1"),
    Contains("RSSI_Frame_Scan", "_1"),
    Contains("DwPCH_Timing_Scan", "_1"),
    Contains("PCCPCH_Timing_Scan", "_1"),
    Contains("NborBCCH", "_0"),
    Contains("NborBSIC", "_0"),
    Contains("NborRxLev", "_0"),
    Contains("NborC1", "_0"),
    Contains("NborC2", "_0"),
    Contains("NborC31", "_0"),
    Contains("NborC32", "_0"),
    Contains("NborMsTxPowerMaxCCH", "_0"),
    Contains("NborCR_Hyst", "_0"),
    Contains("NborCR_Offset", "_0"),
    Contains("NborPenalty_time", "_0"),
    Contains("NborTemp_offset", "_0"),
    Contains("GSM_NC_CI", "_0"),
    Contains("GSM_NC_LAC", "_0"),
    Contains("CCTrchDirection", "_1"),
    Contains("NborRxLevAccessMin", "_0"),
    Equals("DDI", "_0_0"),
    Contains("MAC_D_PDU_Num", "_0_0"),
    Contains("MAC_ES_PDU_TSN", "_0_0"),
    Equals("SNPL", "_0"),
    Equals("TEBS", "_0"),
    Equals("UPH", "_0"),
    Equals("HLBS", "_0"),
    Equals("HLID", "_0"),
    Equals("E_AGCH_Sub_sfn", "_0"),
    Equals("PRRI", "_0"),
    Equals("CRRI", "_0"),
    Equals("TRRI", "_0"),
    Equals("RDI", "_0"),
    Equals("ENI", "_0"),
    Equals("ECSN", "_0"),
    Equals("SF", "_0"),
    Equals("E_HICH_Recv_Subsfn", "_0"),
    Equals("E_PUCH_Send_Subsfn", "_0"),
    Equals("E_HICH_Result", "_0"),
    Equals("E_HICH_Sequence_Index", "_0"),
    Equals("TPC_SS_Sequence_Index", "_0"),
    Equals("EUUCH_Sub_Sfn", "_0"),
    Equals("EDCH_TB_Size", "_0"),
    Equals("EUCCH_Modulation_Type", "_0"),
    Equals("RSN", "_0"),
    Equals("HARQ_ID", "_0"),
    Equals("MAC_E_PDU_Send_Subsfn", "_0"),
    Equals("MAC_ES_Num", "_0"),
    Equals("DDIO", "_0"),
    Equals("SI_Indicator", "_0"),
    Equals("HS_SCCH_Subsfn", "_0"),
    Equals("HS_SCCH_Codeused", "_0"),
    Equals("HS_PDSCH_Codeset", "_0"),
    Equals("HS_SCCH_Modulation", "_0"),
    Equals("HS_SCCH_TSBitmap", "_0"),
    Equals("HS_SCCH_TBSize", "_0"),
    Equals("HS_SCCH_HARQ_ProcessID", "_0"),
    Equals("HS_SCCH_HARQ_IRVersion", "_0"),
    Equals("HS_SCCH_HARQ_NewdataID", "_0"),
    Equals("HS_PDSCHDATA_Subsfn", "_0"),
    Equals("HS_PDSCHDATA_PDUSize", "_0"),
    Equals("HS_PDSCHDATA_QueueID", "_0"),
    Equals("HS_PDSCHDATA_TSN", "_0"),
};

}  // namespace

bool MatchImportArray(const CString& nodeName, ImportArrayMatch& match) {
    // The first hit returns, so table order decides between overlapping bases. A node named
    // GSM_NborQoffset_List hits the GSM_NborQoffset rule before the NborQoffset rule is reached.
    for (const ArrayRule& rule : kRules) {
        // Exact rules compare the whole name. The others accept the base anywhere in it, at any
        // position.
        const bool hit = rule.exact ? nodeName == rule.base : nodeName.Find(rule.base) >= 0;
        if (!hit) continue;
        // match is written only on a hit; on a miss it keeps whatever it held before.
        match.base = rule.base;
        // Base NborISCP with a full element yields Nbor_ISCP_0_0. Base TimeslotISCP with suffix _0
        // yields TimeslotISCP_0.
        match.element = rule.fullElement ? CString(rule.element)
                                         : CString(rule.base) + rule.element;
        return true;
    }
    return false;
}

// std::size counts the rows of kRules at compile time, so the figure follows any edit of the
// table.
int ImportArrayRuleCount() { return static_cast<int>(std::size(kRules)); }
