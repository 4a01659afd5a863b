// Rows of GSM records: the value codes, the block rules, the neighbour
// families selected by name, the extended IEs, messages and events.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/tests/ConvertRows.h"

namespace {

using namespace convert_rows;
using std::nullopt;

// A GSM record with every block; nine neighbour cells.
const char kGsmRecord[] = R"({"m_nRecordType":1,"m_nUENo":1,"m_nNetworkMode":3,
"m_RecordTime":{"ms":36000000},"m_nMessageID":7,"m_dLongitude":116.3,"m_dLatitude":39.9,
"m_nEventID":2001,
"m_MsgInfo":{"strMsgName":"Channel Release","nMsgType":2020,"nDirection":1,"nChannel":4},
"m_Buffer":"0A0B0C",
"m_pGSMSCellRadioInfo":{"n31706":65534,"n31701":512,"n31705":254,"nRxLevFull":254,"n31719":3,
 "n31712":65535,"n32265":1},
"m_pGSMSCellDSC":{"n31717":9},
"m_pGSMSCellReselSysInfo":{"nSelector":2,"n32078":32767,"n31707":300,"n32074":-4,
 "nCriterion":[11,22,33]},
"m_pGSMMSMutiSlotClass":{"n31736":12},
"m_pGSMNCellInfo":{"nKind":0,"n31721":127,"n31722":255,"n31720":4,"vCells":[
 {"nBCCH":100,"nBSIC":254,"nCI":1000,"nLAC":10,"nRxLev":-70,"nC1":32767,"nSelector":1,"nC2":5,
  "nC31":6,"nC32":7,"nRxLevAccessMin":-3},
 {"nBCCH":101,"nBSIC":21,"nRxLev":32767,"nSelector":4,"nC2":5,"nC32":8},
 {"nBCCH":102},{"nBCCH":103},{"nBCCH":104},{"nBCCH":105},{"nBCCH":106},{"nBCCH":107},
 {"nBCCH":108}]},
"m_pGSMMSClass":{"n32202":4},
"m_pGSMDedCHInfo":{"nBand":6,"n31724":2,"nChannelKind":3,"vHoppingChannels":[1,5,9],
 "n31730":7,"n31731":255},
"m_pGSMDedMeasInfo":{"nValue":[7,8,63,0,63,64,254,255]},
"m_pGSMSCellChRadioLinkCounter":{"nFirst":3,"nSecond":700},
"m_pGSMRATIndicate":{"n31718":-5},
"m_pGSMRLCGPRSQosInfo":{"n32195":512999,"n32196":3000000,"n32199":4},
"m_pGSMLLCGPRSQosInfo":{"n32193":4294967295,"n32194":80000,"n32189":2},
"m_pGSMSCellSysInfo":{"nMCC":460,"nMNC":0,"nLAC":-1,"nCI":-2,"nBCCH":512,"nBSIC":33},
"m_pGSMNCellMeasList":{"vEntries":[{"nFirst":512,"nSecond":-999},{"nFirst":600,"nSecond":-80}]},
"m_pGSMSimpleInfo":{"strText":"SI 3","nValue":[1,-1,-2,4,5,6,7,8,9,10,11],"str32219":"1 2",
 "str32220":""}})";

// Each test starts from a stream of type 1 with sync 1. The stream lives for the whole test and is
// handed to the converter both as itself and through its cumulative member. State that outlasts
// one record, such as the event names and IE numbers checked below, sits in the stream, while the
// converter is reset on every call.
struct GsmFixture : ::testing::Test {
    void SetUp() override {
        stream.nStreamType = 1;
        stream.nSync = 1;
    }
    // The row of the record as the converter makes it.
    std::unique_ptr<CMemDataRow> Convert(const std::string& line, int filterMode) {
        // The parsed record is kept in the fixture, so it stays alive while the returned row is
        // checked. Each call replaces, and so destroys, the previous record.
        record = Record(line);
        conv.Reset();
        // The caller takes ownership of the row here. In these tests filter mode 0 keeps the basic
        // IEs, 2 adds the extended ones, and kFilterSelected applies the map given to
        // SetIESelection.
        return std::unique_ptr<CMemDataRow>(
            conv.ConvertTestRecord(record.get(), &stream.cumulative, &stream, filterMode));
    }
    RecordConverter conv;
    ImportStreamState stream;
    std::unique_ptr<CTestdataBase> record;
};

// The criterion selectors pick by value in these cases: 1 gives the C2 entry, 2 the C31 entry and
// 4 the C32 entry. So the serving cell's selector 2 yields only 32244 = 22 from [11,22,33], and
// the two neighbours yield only C2 = 5 and only C32 = 8.
TEST_F(GsmFixture, BlocksFollowTheirRulesWithTheGsmCodes) {
    // Filter mode 2: every IE, extended ones included.
    auto row = Convert(kGsmRecord, 2);
    ASSERT_TRUE(row);
    Ids(*row);
    // A value of nullopt means Int finds nothing for the IE; kNoValue means the IE is there but
    // blank. The unsigned top codes map alike: u16 65534 and u8 254 become -2, while 65535 and 255
    // leave the IE out. RxLev maps first and then subtracts 110, so 254 gives -2 - 110 = -112.
    const struct {
        int ie;
        std::optional<int> value;
    } cases[] = {
        {kIENetworkMode, 3},
        {31706, -2},  // u16 invalid stays -2
        {31701, 512},
        {31705, -2},    // u8 invalid
        {31703, -112},  // RxLev: 254 is -2, less 110
        {31719, 3},
        {31712, nullopt},  // u16 absent
        {32265, 1},
        {31717, 9},
        {32078, kNoValue},  // level 32767
        {31707, nullopt},   // above 254
        {32074, -4},
        {32075, nullopt},  // selector 2: C31 only
        {32244, 22},
        {32245, nullopt},
        {31736, 12},
        // Nine cells give six; BSIC 254 stays -2.
        {32091, 100},
        {32096, 105},
        {32097, -2},  // NborBSIC_0, not a seventh BCCH
        {32098, 21},
        {32085, 1000},
        {32086, nullopt},
        {32079, 10},
        {32103, -70},
        {32104, kNoValue},
        {32109, kNoValue},
        {32115, 5},  // selector 1: C2
        {32151, nullopt},
        {32157, nullopt},
        {32116, nullopt},  // selector 4: C32
        {32158, 8},
        {32258, -3},
        {31721, nullopt},
        {31722, nullopt},
        {31720, nullopt},  // kind 0
        {32202, 4},
        {31723, 2},  // band 0x06: lowest bit is bit 1
        {31724, 2},
        {32264, 3},
        {31727, nullopt},
        {31730, 7},
        {31731, nullopt},
        {31966, 7},
        {32038, nullopt},  // not below 8
        {31715, 63},
        {32076, nullopt},  // 0 is out of 1..31
        {31930, -47},      // 63 - 110
        {32002, nullopt},  // 64
        {32077, 254},
        {31713, 700},
        {31735, 3},
        {31718, -5},
        {32195, 512},
        {32196, kNoValue},  // above 2048 kbit/s
        {32199, 4},
        {32193, nullopt},
        {32194, 80},
        {32189, 2},
        {31697, 460},
        {31698, 0},
        {31699, nullopt},   // -1 absent
        {31700, kNoValue},  // -2 invalid
        {31702, 512},
        {32168, 33},
        {32246, 512},
        {32252, kNoValue},  // -999
        {32247, 600},
        {32253, -80},
        {32248, nullopt},
        {32270, 1},
        {32271, nullopt},
        {32272, kNoValue},
        {32267, 11},
        {33, 1},
        {36, 3},
        {39, 4},
        {kIEEventID_0, 2001},
    };
    // The IE number goes into each failure message, so a broken table entry names itself.
    for (const auto& c : cases) EXPECT_EQ(Int(*row, c.ie), c.value) << "IE " << c.ie;
    // 32201 is the eighth measurement value as a float. Here that value is 255 and the IE is left
    // out; 12 in the small cases gives 12.0.
    EXPECT_EQ(Float(*row, 32201), nullopt);
    EXPECT_EQ(Text(*row, 31732), "1, 5, 9");
    EXPECT_EQ(Text(*row, kIEMsgName), "Channel Release");
    EXPECT_EQ(Text(*row, 37), "0A0B0C");
    EXPECT_EQ(Text(*row, 32170), "SI 3");
    EXPECT_EQ(Text(*row, 32220), "");
    // Asserting a non-empty name keeps the next comparison from passing on two empty texts.
    // Converting also records the name in the stream's eventNames.
    const CString event = g_sysProject.GetEventName(2001);
    ASSERT_FALSE(event.IsEmpty());
    EXPECT_EQ(Text(*row, kIEEventName_0), event.GetString());
    EXPECT_TRUE(stream.eventNames.count(event));
    // The header of a test record, and every IE registered with the stream.
    EXPECT_EQ(Float(*row, kIELongitude), 116.3f);
    EXPECT_EQ(Int(*row, kIEMessageID), 7);
    // Each IE placed in the row is registered once in the stream's ieNumbers, so the two counts
    // match.
    EXPECT_EQ(stream.ieNumbers.size(), static_cast<size_t>(row->GetIECount()));
}

// Band gives one plus the index of the lowest set bit among bits 0 to 3: 0x06 gives 2 and 8 gives
// 4. A value of 48 has none of those bits and passes through, and 255 leaves the IE out. RLC
// throughput is divided by 1000 and truncated, so 2048999 gives 2048.
TEST_F(GsmFixture, SmallCasesOfTheBlockRules) {
    const struct {
        const char* blocks;
        int ie;
        std::optional<int> value;
    } cases[] = {
        {R"("m_pGSMDedCHInfo":{"nBand":48})", 31723, 48},  // none of bits 0..3
        {R"("m_pGSMDedCHInfo":{"nBand":254})", 31723, 2},  // -2 has bit 1 set
        {R"("m_pGSMDedCHInfo":{"nBand":8})", 31723, 4},
        {R"("m_pGSMDedCHInfo":{"nBand":255})", 31723, nullopt},
        {R"("m_pGSMDedCHInfo":{"nChannelKind":0})", 32264, 0},
        {R"("m_pGSMDedCHInfo":{"nChannelKind":1,"nChannel":77})", 31727, 77},
        {R"("m_pGSMSCellRadioInfo":{"nRxLevFull":60})", 31703, -50},
        {R"("m_pGSMDedMeasInfo":{"nValue":[0,0,0,31,0,0,0,0]})", 32076, 31},
        {R"("m_pGSMDedMeasInfo":{"nValue":[0,0,0,32,0,0,0,0]})", 32076, nullopt},
        {R"("m_pGSMNCellInfo":{"nKind":1,"n31720":4,"vCells":[{"nBCCH":1}]})", 31720, 4},
        {R"("m_pGSMNCellInfo":{"nKind":1,"n31720":4,"vCells":[{"nBCCH":1}]})", 32091, nullopt},
        {R"("m_pGSMNCellInfo":{"nKind":0,"n31721":-3,"n31722":254})", 31721, -3},
        {R"("m_pGSMNCellInfo":{"nKind":0,"n31721":-3,"n31722":254})", 31722, 254},
        {R"("m_pGSMRLCGPRSQosInfo":{"n32195":2048999})", 32195, 2048},
        {R"("m_pGSMSCellReselSysInfo":{"nSelector":7,"nCriterion":[1,2,3]})", 32245, 3},
        {R"("m_pGSMSCellReselSysInfo":{"nSelector":1,"nCriterion":[1,2,3]})", 32075, 1},
    };
    // Neighbour kind 1 gives 31720 but no per-cell IEs. Kind 0 gives 31721 and 31722 as stored, -3
    // and 254 with no remapping, while 127 and 255 in the full record leave them out.
    for (const auto& c : cases) {
        auto row =
            Convert(std::string(R"({"m_nRecordType":1,"m_nNetworkMode":3,)") + c.blocks + "}", 2);
        EXPECT_EQ(Int(*row, c.ie), c.value) << c.blocks;
    }
    auto row = Convert(
        R"({"m_nRecordType":1,"m_nNetworkMode":3,"m_pGSMDedCHInfo":{"nChannelKind":3}})", 2);
    EXPECT_EQ(Text(*row, 31732), "");  // an empty hopping list
    EXPECT_EQ(Float(*Convert(R"({"m_nRecordType":1,"m_nNetworkMode":3,
        "m_pGSMDedMeasInfo":{"nValue":[0,0,0,0,0,0,0,12]}})",
                             2),
                    32201),
              12.0f);
}

// In mode 0 none of these extended IEs appears, whatever the record holds.
TEST_F(GsmFixture, ExtendedIEsNeedASelectionInForce) {
    const int extended[] = {32265, 32074, 32075, 32244, 31736, 32109, 32115, 32258,
                            31727, 31732, 31730, 31735, 32168, 32170, 32270};
    auto plain = Convert(kGsmRecord, 0);
    for (int ie : extended) EXPECT_FALSE(plain->HasIE(ie)) << ie;
    EXPECT_EQ(Int(*plain, 32091), 100);  // the basic neighbour IEs stay

    // Filter mode 1: by number, the neighbours by family name, messages by
    // "L3" and events by "Event" (and IE 10).
    ImpIESettingMap selection;
    // Selection keys are names. The neighbour entries are keyed by family and carry their first
    // member's name, and this brings the whole family: 32103 and 32104, the first two RxLev IEs,
    // both come through.
    for (const char* name : {"DTX_Used", "MA_List", "NCC_Permitted", "NborC2", "NborRxLev"})
        selection[name] = struct_ImpIESetting{name};
    selection["NborC2"].strName = "NborC2_0";
    selection["NborRxLev"].strName = "NborRxLev_0";
    conv.SetIESelection(&selection);
    auto row = Convert(kGsmRecord, kFilterSelected);
    EXPECT_EQ(Int(*row, 32265), 1);
    EXPECT_EQ(Text(*row, 31732), "1, 5, 9");
    EXPECT_EQ(Int(*row, 32168), 33);
    EXPECT_EQ(Int(*row, 32115), 5);
    EXPECT_EQ(Int(*row, 32103), -70);
    EXPECT_EQ(Int(*row, 32104), kNoValue);
    // Anything not selected is dropped. This includes 32091, which mode 0 keeps, and the message
    // name and event ID, which need their own keys.
    for (int ie : {32091, 32097, 32109, 31730, 31701, kIEMsgName, kIEEventID_0})
        EXPECT_FALSE(row->HasIE(ie)) << ie;
    EXPECT_TRUE(row->HasIE(kIELongitude));  // the header is never filtered

    // Messages and events are switched on by the keys "L3" and "Event". The event name follows the
    // event ID without an entry of its own.
    selection["L3"] = struct_ImpIESetting{"MsgName"};
    selection["Event"] = struct_ImpIESetting{"EventID_0"};
    conv.SetIESelection(&selection);
    row = Convert(kGsmRecord, kFilterSelected);
    EXPECT_EQ(Text(*row, kIEMsgName), "Channel Release");
    EXPECT_EQ(Int(*row, kIEEventID_0), 2001);
    EXPECT_TRUE(row->HasIE(kIEEventName_0));
}

// In mode 0, message type 999 and type 1010 with status 40000 keep the message out. Event IDs
// 2052, 2053 and 99999 are not written.
TEST_F(GsmFixture, MessagesAndEventsOfOtherKindsAreLeftOut) {
    const struct {
        const char* part;
        bool message;
        bool event;
    } cases[] = {
        {R"("m_MsgInfo":{"strMsgName":"M","nMsgType":12155},"m_nEventID":2002)", true, true},
        {R"("m_MsgInfo":{"strMsgName":"M","nMsgType":999},"m_nEventID":2052)", false, false},
        {R"("m_MsgInfo":{"strMsgName":"M","nMsgType":1010,"nStatus":40000},"m_nEventID":2053)",
         false, false},
        {R"("m_MsgInfo":{"strMsgName":"M","nMsgType":3005},"m_nEventID":99999)", true, false},
    };
    for (const auto& c : cases) {
        auto row =
            Convert(std::string(R"({"m_nRecordType":1,"m_nNetworkMode":3,)") + c.part + "}", 0);
        EXPECT_EQ(row->HasIE(kIEMsgName), c.message) << c.part;
        EXPECT_EQ(row->HasIE(kIEEventID_0), c.event) << c.part;
        EXPECT_EQ(row->HasIE(kIEEventName_0), c.event) << c.part;
    }
}

// The first record leaves its state in the stream. With sync 2 and m_bSegment, the second row gets
// blanks for the numeric IEs the record lacks and a distance of 0, but no text IEs.
TEST_F(GsmFixture, SegmentBoundaryCompletesTheGsmRow) {
    auto first = Convert(kGsmRecord, 0);
    stream.nSync = 2;
    auto next = Convert(R"({"m_nRecordType":1,"m_nNetworkMode":3,"m_bSegment":1,
        "m_dLongitude":116.4,"m_dLatitude":39.9})",
                        0);
    EXPECT_EQ(Int(*next, 32091), kNoValue);  // blank where the record has nothing
    EXPECT_EQ(Float(*next, kIEDistance), 0.0f);
    EXPECT_FALSE(next->HasIE(31732));  // texts are not completed
    Ids(*next);
}

}  // namespace
