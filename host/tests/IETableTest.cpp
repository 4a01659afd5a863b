/*
 * Checks CIETable and CEventTable against texts given to LoadText and files given to Load. One IE
 * line can define a family of numbered entries whose names and groups are filled in from
 * placeholders, and each table is then queried by number and by name. Every refused text must fail
 * with "file:line: message" and leave the table empty, even after an earlier good load. The
 * shipped IETable.txt and EventTable.txt are then held to fixed anchors and to the kIE constants,
 * from number to name and from name to number.
 */
#include "host/tables/IETable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "logio/host/IENumbers.h"
#include "platform/TextFile.h"
#include "testsupport/TempFiles.h"

namespace {

// Loads under the name "t.txt", so errors read "t.txt:N: ...", records a non-fatal failure
// carrying the error text, and returns the table by value either way.
CIETable LoadIEs(const std::string& text) {
    CIETable t;
    CString error;
    EXPECT_TRUE(t.LoadText(text, "t.txt", &error)) << error.GetString();
    return t;
}

TEST(IETableTest, ParsesEntriesFamiliesAndPlaceholders) {
    // The fields are number, name, memory type, unit, minimum, maximum and groups, with an
    // optional eighth flag; "N*K" makes a family of K entries numbered from N. Blank lines,
    // whole-line and trailing "#" comments and a CRLF ending are all accepted.
    const CIETable t = LoadIEs(
        "# comment line\n"
        "\n"
        "2      RecordTime   5 s   -    -    Independent/Record_Info   # trailing comment\n"
        "183*3  MidambleShift_{0} 3 - 0 15  TD-SCDMA/TD_Parameters/TimeslotInfo_TS{0} check\n"
        "2436*2 UARFCN_Scan_{1} 4 - 0 16383 TD-SCDMA/TD_Scanner/*\n"
        "1365*14 Nbor_ISCP_{0/7}_{0%7} 3 dBm -116 -25 TD-SCDMA/TD_Neighbour/NborISCP,LTE/X\n"
        "1      RecordID     4 - - - Independent/Record_Info\r\n");
    // 1 RecordTime + 3 MidambleShift + 2 UARFCN_Scan + 14 Nbor_ISCP + 1 RecordID = 21 entries.
    ASSERT_EQ(t.All().size(), 21u);
    // All() is ordered by number, strictly ascending, although RecordID (1) is the last line of
    // the text.
    for (size_t i = 1; i < t.All().size(); ++i) EXPECT_LT(t.All()[i - 1].number, t.All()[i].number);

    const IEInfo* time = t.FindByNumber(2);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->name, "RecordTime");
    EXPECT_EQ(time->memType, 5);
    EXPECT_EQ(time->unit, "s");
    // "-" for both bounds gives no range, and minValue then reads -255.
    EXPECT_FALSE(time->HasRange());
    EXPECT_EQ(time->minValue, -255);
    EXPECT_FALSE(time->checked);

    // {0} is the 0-based index within the family: 183*3 gives 183, 184 and 185, so index 2 is 185,
    // and the group's {0} is filled from the same index.
    const IEInfo* shift = t.FindByName("MidambleShift_2");
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->number, 185);
    EXPECT_EQ(shift->group, "TD-SCDMA/TD_Parameters/TimeslotInfo_TS2");
    EXPECT_EQ(shift->maxValue, 15);
    EXPECT_TRUE(shift->checked);

    EXPECT_EQ(t.FindByNumber(2437)->name, "UARFCN_Scan_2");
    EXPECT_EQ(t.FindByNumber(2437)->group, "TD-SCDMA/TD_Scanner/UARFCN_Scan");

    // Index 10 of the 14-entry family: {0/7} gives 10/7 = 1 and {0%7} gives 10%7 = 3, hence
    // Nbor_ISCP_1_3.
    const IEInfo* iscp = t.FindByNumber(1365 + 7 + 3);
    ASSERT_NE(iscp, nullptr);
    EXPECT_EQ(iscp->name, "Nbor_ISCP_1_3");
    EXPECT_EQ(iscp->Groups(), (std::vector<CString>{"TD-SCDMA/TD_Neighbour/NborISCP", "LTE/X"}));

    // MemType answers 0 for a number not in the table, a negative one or one far past 1..99999,
    // instead of failing.
    EXPECT_EQ(t.MemType(1), 4);
    EXPECT_EQ(t.MemType(3), 0);
    EXPECT_EQ(t.MemType(-1), 0);
    EXPECT_EQ(t.MemType(1 << 30), 0);
    EXPECT_EQ(t.FindByNumber(100000), nullptr);
    // Name lookup is exact and case-sensitive: neither a family name without its index nor a
    // lower-cased name matches.
    EXPECT_EQ(t.FindByName("MidambleShift"), nullptr);
    EXPECT_EQ(t.FindByName("recordtime"), nullptr);
}

TEST(IETableTest, RejectsBadFilesNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"2 RecordTime 5 s - - Independent/A\n3 X 5 s - -\n", "t.txt:2: expected 7 or 8"},
        {"x RecordTime 5 s - - Independent/A\n", "t.txt:1: bad IE number"},
        {"0 RecordTime 5 s - - Independent/A\n", "t.txt:1: IE numbers must lie in 1..99999"},
        {"99999*2 A_{0} 5 s - - Independent/A\n", "IE numbers must lie"},
        {"5*0 A_{0} 5 s - - Independent/A\n", "family size"},
        {"5*5000 A_{0} 5 s - - Independent/A\n", "family size"},
        {"2 RecordTime 6 s - - Independent/A\n", "memory type must be 1 to 5"},
        {"2 RecordTime 5 s ten - Independent/A\n", "bad minimum"},
        {"2 RecordTime 5 s 1 nan Independent/A\n", "bad maximum"},
        {"2 RecordTime 5 s 9 1 Independent/A\n", "minimum above maximum"},
        {"2 RecordTime 5 s - - Independent/A sel\n", "unknown flag"},
        {"2 Record(Time) 5 s - - Independent/A\n", "bad IE name"},
        {"2 RecordTime 5 s - - Independent\n", "bad group"},
        {"2 RecordTime 5 s - - Independent//A\n", "bad group"},
        {"5*2 A 5 s - - Independent/A\n", "needs a {N} placeholder"},
        {"5 A_{0} 5 s - - Independent/A\n", "only a family name"},
        {"5*2 A_{0/0} 5 s - - Independent/A\n", "bad placeholder in name"},
        {"5*2 A_{0 5 s - - Independent/A\n", "bad placeholder in name"},
        {"5 A 5 s - - Independent/A{0}\n", "bad placeholder in group"},
        {"5 A 5 s - - Independent/*\n", "\"/*\" needs a family"},
        {"5*2 A_{0/2} 5 s - - Independent/A\n", "t.txt:1: IE name \"A_0\" already used"},
        {"5 A 5 s - - Independent/A\n9 B 4 - - - Independent/A\n5 C 4 - - - Independent/A\n",
         "t.txt:3: IE number 5 already defined on line 1"},
    };
    for (const Case& c : cases) {
        CIETable t;
        CString error;
        // A good table first, so a failed load is seen to empty it.
        ASSERT_TRUE(t.LoadText("7 Seven 4 - - - Independent/A\n", "t.txt", &error));
        EXPECT_FALSE(t.LoadText(c.text, "t.txt", &error)) << c.text;
        // Find looks for the expected text anywhere in the error, so a case without a "t.txt:N:"
        // prefix checks only the message.
        EXPECT_NE(error.Find(c.message), -1) << c.text << " gave: " << error.GetString();
        EXPECT_TRUE(t.All().empty());
        // Both lookups are cleared too: neither the number nor the name of the earlier entry is
        // found.
        EXPECT_EQ(t.FindByNumber(7), nullptr);
        EXPECT_EQ(t.FindByName("Seven"), nullptr);
    }
}

TEST(IETableTest, LoadsFilesAndReportsMissingOnes) {
    const testsupport::TempFile file("ietable.txt");
    const CString path = file.path();
    // The file begins with a UTF-8 byte order mark and ends in CRLF, and Load must accept both.
    ASSERT_TRUE(platform::WriteTextFile(path,
                                        "\xEF\xBB\xBF"
                                        "2 RecordTime 5 s - - Independent/A\r\n"));
    CIETable t;
    CString error;
    EXPECT_TRUE(t.Load(path, &error)) << error.GetString();
    EXPECT_EQ(t.FindByName("RecordTime")->number, 2);
    ::unlink(path);
    EXPECT_FALSE(t.Load(path, &error));
    EXPECT_NE(error.Find(path), -1);
    EXPECT_TRUE(t.All().empty());
    // A directory is refused by both tables; CEventTable's message reads "PATH: cannot read".
    EXPECT_FALSE(t.Load("/tmp", &error));
    CEventTable e;
    EXPECT_FALSE(e.Load("/tmp", &error));
    EXPECT_NE(error.Find("/tmp: cannot read"), -1);
}

TEST(EventTableTest, ParsesAndRejects) {
    CEventTable e;
    CString error;
    // An event line is a number and a name; the name may hold blanks, a trailing "#" comment is
    // dropped and the blanks around the name are trimmed, giving "Call Setup".
    ASSERT_TRUE(e.LoadText("# events\n1610 FileMark\n20  Call Setup  # blank inside the name\n",
                           "e.txt", &error))
        << error.GetString();
    ASSERT_EQ(e.All().size(), 2u);
    // Events are ordered by number: 20 comes first although 1610 is on the first line.
    EXPECT_EQ(e.All()[0].number, 20);
    EXPECT_EQ(e.FindByNumber(1610)->name, "FileMark");
    EXPECT_EQ(e.FindByName("Call Setup")->number, 20);
    EXPECT_EQ(e.FindByNumber(21), nullptr);
    EXPECT_EQ(e.FindByNumber(-3), nullptr);

    // Event numbers must be positive integers, and both numbers and names must be unique, a repeat
    // naming the line or event it clashes with. The bytes 0xFF and 0xFE never occur in UTF-8, so
    // that name is refused.
    const std::pair<const char*, const char*> bad[] = {
        {"1610\n", "e.txt:1: missing event name"},
        {"x FileMark\n", "e.txt:1: bad event number"},
        {"0 FileMark\n", "bad event number"},
        {"1 A\n1 B\n", "e.txt:2: event 1 already defined on line 1"},
        {"1 A\n2 A\n", "e.txt:2: event name \"A\" already used by event 1"},
        {"1 \xFF\xFE\n", "e.txt:1: event name is not UTF-8 text"},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_FALSE(e.LoadText(text, "e.txt", &error)) << text;
        EXPECT_NE(error.Find(message), -1) << text << " gave: " << error.GetString();
        // The same CEventTable is reused, so each failed load must leave it empty after the
        // earlier successful one.
        EXPECT_TRUE(e.All().empty());
    }
}

// The shipped tables: the IEs other parts of the system look up by number or by
// name, with the field types their writers rely on.
TEST(ShippedTablesTest, HoldTheIEsTheSystemNames) {
    CIETable t;
    CString error;
    // IETABLE_SOURCE_CONFIG is a string literal joined with "/IETable.txt" at compile time into
    // the path that is loaded.
    ASSERT_TRUE(t.Load(IETABLE_SOURCE_CONFIG "/IETable.txt", &error)) << error.GetString();
    struct Anchor {
        int number;
        const char* name;
        int type;
    };
    // Family members sit at their computed numbers: Nbor_ISCP_31_6 is 1588 = 1365 + 223, and 223 =
    // 31*7 + 6.
    const Anchor anchors[] = {
        {1, "RecordID", 4},
        {2, "RecordTime", 5},
        {3, "MessageID", 4},
        {10, "EventID_0", 4},
        {20, "EventName_0", 2},
        {35, "MsgName", 2},
        {37, "MsgContent", 2},
        {183, "MidambleShift_0", 3},
        {511, "TimeslotISCP_0", 3},
        {1034, "TrCHBLER_1", 5},
        {1066, "Total_BLER", 5},
        {1365, "Nbor_ISCP_0_0", 3},
        {1588, "Nbor_ISCP_31_6", 3},
        {2379, "Longitude", 5},
        {2380, "Latitude", 5},
        {2381, "Distance", 5},
        {2386, "TimeStamp", 4},
        {2436, "UARFCN_Scan_1", 3},
        {2710, "PCCPCH_RSCP_Scan_1", 3},
        {3534, "RSSI_Frame_Scan_1", 3},
        {10736, "DDI_0_0", 3},
        {10753, "DDI_1_1", 3},
        {31703, "RxLev", 3},
        {31732, "MA_List", 2},
        {32091, "NborBCCH_0", 3},
        {32284, "FileMarkText", 2},
        {33415, "PBCH_RSRP", 3},
        {33416, "PBCH_RSRQ", 3},
        {34755, "Cell_BCH_RP_1", 3},
        {34818, "Cell_BCH_RQ_32", 3},
    };
    for (const Anchor& a : anchors) {
        const IEInfo* ie = t.FindByNumber(a.number);
        ASSERT_NE(ie, nullptr) << a.number;
        EXPECT_EQ(ie->name, a.name) << a.number;
        EXPECT_EQ(ie->memType, a.type) << a.name;
        // FindByName must return the very entry that FindByNumber found, not merely an equal one.
        EXPECT_EQ(t.FindByName(a.name), ie) << a.name;
    }
    EXPECT_EQ(t.FindByNumber(2379)->minValue, -180);
    EXPECT_EQ(t.FindByNumber(2380)->maxValue, 90);

    // The well-known IE numbers name their IEs as the table does.
    const struct {
        int number;
        const char* name;
    } wellKnown[] = {
        {kIERecordID, "RecordID"},
        {kIERecordTime, "RecordTime"},
        {kIEMessageID, "MessageID"},
        {kIERecordText, "RecordText"},
        {kIERecordChannel, "RecordChannel"},
        {kIERecordStatus, "RecordStatus"},
        {kIESequenceNumber, "SequenceNumber"},
        {kIEDeviceType, "DeviceType"},
        {kIERecordType, "RecordType"},
        {kIELongitude, "Longitude"},
        {kIELatitude, "Latitude"},
        {kIEDistance, "Distance"},
        {kIETimeStamp, "TimeStamp"},
        {kIENetworkMode, "NetworkMode"},
        {kIEEventID_0, "EventID_0"},
        {kIEEventName_0, "EventName_0"},
        {kIEMsgName, "MsgName"},
        {kIEFileMarkText, "FileMarkText"},
        {kIECellParameterID, "CellParameterID"},
        {kIEUARFCN, "UARFCN"},
        {kIEPCCPCH_RSCP, "PCCPCH_RSCP"},
        {kIEGSM_LAC, "GSM_LAC"},
        {kIEGSM_CI, "GSM_CI"},
        {kIERxLev, "RxLev"},
        {kIEPBCH_RSRP, "PBCH_RSRP"},
        {kIEPBCH_RSRQ, "PBCH_RSRQ"},
    };
    // Number to name here; the next test checks the reverse, each name resolving to the number of
    // its constant.
    for (const auto& w : wellKnown) {
        const IEInfo* ie = t.FindByNumber(w.number);
        ASSERT_NE(ie, nullptr) << w.name;
        EXPECT_EQ(ie->name, w.name) << w.number;
    }

    CEventTable e;
    ASSERT_TRUE(e.Load(IETABLE_SOURCE_CONFIG "/EventTable.txt", &error)) << error.GetString();
    ASSERT_NE(e.FindByNumber(1610), nullptr);
    EXPECT_EQ(e.FindByNumber(1610)->name, "FileMark");
    EXPECT_NE(e.FindByNumber(2052), nullptr);
    EXPECT_NE(e.FindByNumber(2053), nullptr);
}

// Each well-known IE number names the IE of its name in the shipped table.
TEST(ShippedTablesTest, WellKnownIENumbersMatchTheirNames) {
    CIETable t;
    CString error;
    ASSERT_TRUE(t.Load(IETABLE_SOURCE_CONFIG "/IETable.txt", &error)) << error.GetString();
// Each pair is built from one token: kIE##name pastes the constant's name and #name spells the
// same word as a string.
#define IE_NAMED(name) \
    { kIE##name, #name }
    const std::pair<int, const char*> known[] = {
        IE_NAMED(RecordID),        IE_NAMED(RecordTime),    IE_NAMED(MessageID),
        IE_NAMED(RecordText),      IE_NAMED(RecordChannel), IE_NAMED(RecordStatus),
        IE_NAMED(SequenceNumber),  IE_NAMED(DeviceType),    IE_NAMED(RecordType),
        IE_NAMED(Longitude),       IE_NAMED(Latitude),      IE_NAMED(Distance),
        IE_NAMED(TimeStamp),       IE_NAMED(NetworkMode),   IE_NAMED(EventID_0),
        IE_NAMED(EventName_0),     IE_NAMED(MsgName),       IE_NAMED(FileMarkText),
        IE_NAMED(CellParameterID), IE_NAMED(UARFCN),        IE_NAMED(PCCPCH_RSCP),
        IE_NAMED(GSM_LAC),         IE_NAMED(GSM_CI),        IE_NAMED(RxLev),
        IE_NAMED(PBCH_RSRP),       IE_NAMED(PBCH_RSRQ),
    };
#undef IE_NAMED
    for (const auto& [number, name] : known) {
        const IEInfo* ie = t.FindByName(name);
        ASSERT_NE(ie, nullptr) << name;
        EXPECT_EQ(ie->number, number) << name;
    }
}

}  // namespace
