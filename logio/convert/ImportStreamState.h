// Per-stream state of one log import run: where the stream's rows go, its
// time span and extent, the IEs and events it uses, and what the record
// converter remembers about the stream from one record to the next.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "logio/convert/IENumberBits.h"
#include "logio/host/HostDefs.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/StreamManager.h"
#include "logio/host/Testdata.h"
#include "platform/CString.h"

// The run's record of the stream's serving cell and blocks so far: a record
// with the six TD-SCDMA blocks attached.
class CCumulativeRecord : public CTestdataBase {
public:
    CCumulativeRecord() : CTestdataBase(true, 0) {}
};

struct ImportStreamState {
    // Number of transport channels and of remembered neighbour cells.
    static constexpr int kTrCHCount = 32;
    static constexpr int kNeighbourCount = 32;
    // Values remembered for IE 5406, the first valid one counts.
    static constexpr int kHSDSCHPowerCount = 5;
    static constexpr int16_t kNo16 = static_cast<int16_t>(kNoValue);

    ImportStreamState() {
        for (const char* name : {"MessageID", "RecordTime", "Longitude", "Latitude", "RecordID"})
            ieNames.insert(name);
        neighbours.fill({kNo16, kNo16, kNo16});
        hsdschPower.fill(kNo16);
    }

    // A remembered cell: RSCP and its two identities (cell parameter, UARFCN).
    struct CellMemory {
        int16_t nRSCP;
        int16_t nCellParameterID;
        int16_t nUARFCN;
    };

    std::map<int, CMemDataRow*>* pRows = nullptr;       // the stream's rows; not owned
    std::map<int, CMemDataRow*>* pEventRows = nullptr;  // its second container; not owned
    double dFirstTime = kNoValueD;
    double dLastTime = kNoValueD;
    double dMaxLongitude = kNoValueD;
    double dMinLongitude = kNoValueD;
    double dMaxLatitude = kNoValueD;
    double dMinLatitude = kNoValueD;
    int nStreamType = 0;  // 1 outdoor handset, 2 indoor handset, 14 scanner
    CString strStreamName;
    CString strDeviceName;
    int nSync = 1;  // the number the stream's next row gets
    double dTimeOffset = 0;
    int nLogVersion = 0;  // 110: no fix is marked by -1
    int nLastDoubleProtocolKind = 0;
    int nStreamKind = 1;  // 1 TD-SCDMA, 2 GSM, 7 LTE
    std::set<CString> ieNames;
    std::set<CString> secondNames;
    std::set<CString> eventNames;

    // ---- the converter's memory of the stream
    std::set<int> ieNumbers;  // every IE written to a row of the stream
    IENumberBits ieBits;      // the same numbers, for the hot path's test
    int nCachedSiteKey = kNoValue;
    double dCachedSiteLongitude = kNoValueD;
    double dCachedSiteLatitude = kNoValueD;
    double dPrevLongitude = kNoValueD;
    double dPrevLatitude = kNoValueD;
    double dLastStepDistance = kNoValueD;
    int16_t nLastServingRSCP = kNo16;
    int16_t nLastTs0ISCP = kNo16;
    std::set<int> crcChannels;  // transport channels that carry a CRC, 1..32
    std::array<CellMemory, kNeighbourCount> neighbours{};
    CellMemory strongest{kNo16, kNo16, kNo16};
    std::array<int16_t, kHSDSCHPowerCount> hsdschPower{};
    CString strMessage;  // the name of the stream's latest message
    // A scanner's cells by ComposeFreqCPI key: their last RSCP and identities.
    std::map<CString, CellMemory> scannerCells;
    // A scanner's serving-cell statistics: the stretch of records whose
    // strongest cell is still the same (pending) and the stretches before it;
    // the same for the strongest DwPCH. The stream gets them at completion.
    STRUCT_SCANNERSCELLSTAT pendingSCellStat;
    std::list<STRUCT_SCANNERSCELLSTAT> scellStats;
    STRUCT_SCANNERSCELLSTAT pendingDwPCHStat;
    std::list<STRUCT_SCANNERSCELLSTAT> dwpchStats;

    CCumulativeRecord cumulative;
};
