// Well-known IE numbers: the IEs that code reads or writes by number rather
// than through a block's table. Each is named kIE + its name in the system IE
// table (data/Config/IETable.txt), so a name here finds its line there.
#pragma once

// Record header: written into every row, whatever the protocol.
constexpr int kIERecordID = 1;
constexpr int kIERecordTime = 2;  // kept as the row's record time, not as a value
constexpr int kIEMessageID = 3;
constexpr int kIERecordText = 4;
constexpr int kIERecordChannel = 5;
constexpr int kIERecordStatus = 6;
constexpr int kIESequenceNumber = 7;
constexpr int kIEDeviceType = 8;
constexpr int kIERecordType = 9;

// Position and the device's clock.
constexpr int kIELongitude = 2379;
constexpr int kIELatitude = 2380;
constexpr int kIEDistance = 2381;
constexpr int kIETimeStamp = 2386;

// Network mode of the terminal: 2 TD-SCDMA, 3 GSM.
constexpr int kIENetworkMode = 26771;

// Events, layer-3 messages and file marks.
constexpr int kIEEventID_0 = 10;
constexpr int kIEEventName_0 = 20;
constexpr int kIEMsgName = 35;
constexpr int kIEFileMarkText = 32284;

// Serving cells: the identities and levels every importer writes.
constexpr int kIECellParameterID = 140;  // TD-SCDMA
constexpr int kIEUARFCN = 147;
constexpr int kIEPCCPCH_RSCP = 499;
constexpr int kIEGSM_LAC = 31699;  // GSM
constexpr int kIEGSM_CI = 31700;
constexpr int kIERxLev = 31703;
constexpr int kIEPBCH_RSRP = 33415;  // LTE
constexpr int kIEPBCH_RSRQ = 33416;
