// Records as JSON lines: every record and block kind round-trips, members left
// out keep a new record's values, bad lines are refused naming the member, and
// a refused line leaves no log behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/logstore/LogReader.h"
#include "host/logstore/RecordJson.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/LogFiles.h"
#include "testsupport/JsonLogs.h"
#include "testsupport/LogRecords.h"
#include "testsupport/TempFiles.h"

using namespace logstore;
using namespace testsupport;

namespace {

// Succeeds only when the line parses and is a record line, so a header line that parses cleanly
// still counts as a refusal here. The header and kind it parses into are thrown away.
bool Parse(const std::string& line, CTestdataBase& r, std::string& error) {
    LogHeader header;
    JsonLineKind kind;
    return ParseJsonLine(line, header, r, kind, error) && kind == JsonLineKind::Record;
}

}  // namespace

// For seeds 1 to 40, writes a record, parses it back, compares the two member by member, and
// writes the parsed copy again. Odd seeds pass 256 as FillRecord's last argument and even seeds
// pass 100, and m_bSegment alternates between 1 and 0.
TEST(RecordJsonTest, EveryRecordAndBlockKindRoundTrips) {
    CRecordJsonWriter writer;
    LogHeader header;
    header.year = 2025;
    header.month = 12;
    header.day = 31;
    // Writing the header also gives the writer the date that its record lines show in their local
    // times, as the 2024-02-29 in the next test shows. The line returned here is not needed.
    writer.Header(header);
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        CTestdataBase r;
        FillRecord(r, seed, seed % 2 ? 256 : 100);
        r.m_nRecordType = RECORD_TEST;
        r.m_bSegment = seed % 2;
        // Seed 7 gives a text its own content marks as not UTF-8. Seed 8 gives non-ASCII text with
        // quotes, a backslash and a tab, so escaping is tested both ways.
        if (seed == 7) r.m_strRecordText = "\xff\xfe not UTF-8";
        if (seed == 8) r.m_strRecordText = "服务 \"引号\" \\ \t";
        const std::string line(writer.Record(r, seed));
        CTestdataBase back;
        std::string error;
        ASSERT_TRUE(Parse(line, back, error)) << error << "\n" << line;
        ExpectSameRecord(r, back);
        // The rewritten line must match byte for byte, so reading and writing agree on each
        // member's form and not only on its value.
        EXPECT_EQ(writer.Record(back, seed), line);
    }
}

TEST(RecordJsonTest, HeaderLineAndTimesReadAsWritten) {
    CRecordJsonWriter writer;
    LogHeader header;
    header.version = 130;
    header.testType = 2;
    header.year = 2024;
    header.month = 2;
    header.day = 29;
    header.handsetType = 7;
    header.kind = LOG_KIND_CS;
    const std::string line(writer.Header(header));
    // Fixes the order of the header members; the kind is written as a number, LOG_KIND_CS being 3.
    EXPECT_EQ(line, R"({"header":{"version":130,"testType":2,"year":2024,"month":2,"day":29,)"
                    R"("handsetType":7,"kind":3}})");
    LogHeader back;
    CTestdataBase r;
    JsonLineKind kind;
    std::string error;
    ASSERT_TRUE(ParseJsonLine(line, back, r, kind, error)) << error;
    EXPECT_EQ(kind, JsonLineKind::Header);
    EXPECT_EQ(back, header);

    r.m_nRecordType = RECORD_EVENT;
    // 86399999 ms is 24 * 3600 * 1000 - 1, the last millisecond of a day. The line must carry both
    // the raw ms and a local text dated with the header's day.
    r.m_RecordTime = sys_time::FromMilliseconds(86399999);
    r.m_dLongitude = 0.1;
    const std::string record(writer.Record(r, 3));
    EXPECT_NE(record.find(R"("m_RecordTime":{"ms":86399999,"local":"2024-02-29 23:59:59.999"})"),
              std::string::npos)
        << record;
    // The double 0.1 must appear as exactly 0.1 followed directly by the next member.
    EXPECT_NE(record.find(R"("m_dLongitude":0.1,)"), std::string::npos) << record;
}

// Records carry a time of day; a log that runs past midnight dates them on
// the next day, and the records a dump leaves out still count.
TEST(RecordJsonTest, DumpDatesRecordsPastMidnight) {
    // The dump's local texts are checked exactly, so the zone is pinned for the test.
    ScopedTimeZone zone("Asia/Shanghai");
    TempDir dir("json-midnight");
    const CString log = dir.Path("night.log").c_str();
    // Times of day in log order. 00:00:01 comes after 23:59:59.500 and is earlier, so the date
    // moves on a day; 00:10 after 23:30 moves it on again. Of the six records, the last four land
    // on the second day, the second day, the second day and the third day.
    WriteLog(log, LogHeaderOf(),
             {Ms(23, 0, 0), Ms(23, 59, 59, 500), Ms(0, 0, 1), Ms(12, 0, 0), Ms(23, 30, 0),
              Ms(0, 10, 0)});
    const std::string out = dir.Path("dump.jsonl");
    JsonDumpOptions options;
    // Starting at record 3 hides the first crossing at 00:00:01, yet 12:00 must still be dated on
    // the log's second day. The skipped records therefore still take part in the dating.
    options.from = 3;
    std::FILE* f = std::fopen(out.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::string error;
    ASSERT_TRUE(DumpLogAsJsonLines(log, options, f, nullptr, error)) << error;
    std::fclose(f);
    const std::string text = ReadFile(out);
    // Each text is searched anywhere in the dump, so line order is not checked here.
    for (const char* local : {"2024-03-06 12:00:00.000", "2024-03-06 23:30:00.000",
                              "2024-03-07 00:10:00.000"})
        EXPECT_NE(text.find(local), std::string::npos) << local << "\n" << text;
}

// Only three members are given. Every other member must equal a default-constructed record's, and
// the event id its default kNoEvent.
TEST(RecordJsonTest, MembersLeftOutKeepTheValuesOfANewRecord) {
    CTestdataBase r;
    std::string error;
    // The time is given only as a local text with no date and no ms.
    ASSERT_TRUE(Parse(R"({"m_nRecordType":1,"m_RecordTime":{"local":"09:30:00.250"},)"
                      R"("m_pSCellPara":{"nMCC":460,"vURAIdentities":[3,4]}})",
                      r, error))
        << error;
    const CTestdataBase fresh;
    EXPECT_EQ(r.m_nRecordType, 1);
    // (9 * 3600 + 30 * 60) * 1000 + 250 = 34200250 ms.
    EXPECT_EQ(r.m_RecordTime.ToMilliseconds(), (9 * 3600 + 30 * 60) * 1000u + 250);
    EXPECT_EQ(r.m_dLongitude, fresh.m_dLongitude);
    EXPECT_EQ(r.m_nSequenceNumber, fresh.m_nSequenceNumber);
    EXPECT_EQ(r.m_nEventID, kNoEvent);
    // Naming a block creates it, and its unnamed fields keep a fresh block's values. This is
    // checked against a default CIE_SCell_Para with the same two fields set. A block that is not
    // named stays null.
    ASSERT_NE(r.m_pSCellPara, nullptr);
    CIE_SCell_Para expected;
    expected.nMCC = 460;
    expected.vURAIdentities = {3, 4};
    EXPECT_TRUE(*r.m_pSCellPara == expected);
    EXPECT_EQ(r.m_pSCellMeas, nullptr);
}

TEST(RecordJsonTest, BadLinesAreRefusedNamingTheMember) {
    const std::string longList = [] {
        std::string s = R"({"m_nRecordType":8,"m_pScannerInfo":{"vSpectrum":[)";
        // 4097 entries, one more than the 4096 the block keeps, so the refusal reports the count.
        for (int i = 0; i < 4097; ++i) s += i ? ",1" : "1";
        return s + "]}}";
    }();
    // Columns count from 1. The unclosed object's last character is at 18, so the error points one
    // past it at 19. In the second line the extra {} starts at 21, after the brace at 19 and a
    // space. Member paths join nested names with dots and list indexes with [n].
    const struct {
        std::string line;
        const char* error;
    } cases[] = {
        {R"({"m_nRecordType":1)", "not JSON at column 19: "},
        {R"({"m_nRecordType":1} {})", "not JSON at column 21: more than one value"},
        {R"([1,2])", "line: an object was expected, not an array"},
        {R"({"m_nRecordType":5})", "m_nRecordType: 5 is not a known record type"},
        {R"({"m_nRecordType":1,"m_nUENo":200})", "m_nUENo: 200 is out of range (-128 .. 127)"},
        {R"({"m_nRecordType":1,"m_nEventID":-1})", "m_nEventID: -1 is not an integer"},
        {R"({"m_nRecordType":1.5})", "m_nRecordType: 1.5 is not an integer"},
        {R"({"m_nRecordType":"1"})", "m_nRecordType: a number was expected, not a string"},
        {R"({"m_nRecordType":1,"m_nColour":1})", "m_nColour: unknown member"},
        {R"({"m_nRecordType":1,"m_nUENo":1,"m_nUENo":2})", "m_nUENo: member given twice"},
        {R"({"m_nRecordType":1,"m_pSCellPara":{"nMCC":70000}})",
         "m_pSCellPara.nMCC: 70000 is out of range (-32768 .. 32767)"},
        {R"({"m_nRecordType":1,"m_pSCellPara":{"nMCC":1e2}})",
         "m_pSCellPara.nMCC: 1e2 is not an integer"},
        {R"({"m_nRecordType":1,"m_pSCellMeas":{"nRSCP":null}})",
         "m_pSCellMeas.nRSCP: a number was expected, not null"},
        {R"({"m_nRecordType":1,"m_pSCellPara":{"nBogus":1}})",
         "m_pSCellPara.nBogus: unknown member"},
        {R"({"m_nRecordType":1,"m_pGSMNCellInfo":{"vCells":[{"nBSIC":1,"x":2}]}})",
         "m_pGSMNCellInfo.vCells[0].x: unknown member"},
        {longList,
         "m_pScannerInfo.vSpectrum: a list of 4097 entries; the block keeps at most 4096"},
        {R"({"m_nRecordType":1,"m_RecordTime":{"ms":86400000}})",
         "m_RecordTime.ms: 86400000 is out of range (0 .. 86399999)"},
        {R"({"m_nRecordType":1,"m_RecordTime":{"local":"25:00:00.000"}})",
         "m_RecordTime.local: \"25:00:00.000\" is not a time"},
        {R"({"m_nRecordType":1,"m_bSegment":2})", "m_bSegment: 2 is out of range (0 .. 1)"},
        {R"({"m_nRecordType":1,"m_Buffer":"ABC"})", "m_Buffer: not a string of hexadecimal"},
        {R"({"m_nRecordType":1,"m_pTDTrCHLists":{"nCount":[1,2,3]}})",
         "m_pTDTrCHLists.nCount: an array of 4 values was expected, not 3"},
    };
    for (const auto& c : cases) {
        CTestdataBase r;
        std::string error;
        EXPECT_FALSE(Parse(c.line, r, error)) << c.line;
        // rfind at position 0 is a prefix test, so an error may carry more detail after the
        // expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << "\n  gave: " << error;
    }
}

// Builds a log from a JSON-lines file and reads it back. It then tries two bad inputs and checks
// that the log's bytes and the directory are unchanged.
TEST(RecordJsonTest, ALogFromLinesIsWrittenWholeOrNotAtAll) {
    TempDir dir("recordjson");
    const CString log = dir.Path("fixture.log").c_str();
    std::string error;
    ASSERT_TRUE(
        LogFromJsonFile(log, CString(RECORDJSON_TEST_DATA "/scanner_and_event.jsonl"), &error))
        << error;
    CLogReader reader;
    ASSERT_TRUE(reader.Open(log));
    EXPECT_EQ(reader.Header().version, 150u);
    EXPECT_EQ(reader.Header().day, 30);
    CTestdataBase r;
    ASSERT_TRUE(reader.Next(r));
    EXPECT_EQ(r.m_nEventID, 1601u);
    EXPECT_EQ(r.m_RecordTime.toString(), "23:59:59.500");
    ASSERT_TRUE(reader.Next(r));
    ASSERT_NE(r.m_pScannerInfo, nullptr);
    ASSERT_EQ(r.m_pScannerInfo->vPCCPCH.size(), 1u);
    EXPECT_EQ(r.m_pScannerInfo->vPCCPCH[0].fRSCP, -71.5f);
    // The file yields exactly two records, the event and then the scanner block.
    EXPECT_FALSE(reader.Next(r));

    // A refused line anywhere leaves the earlier log untouched and no
    // temporary file beside it.
    const std::string before = ReadFile(log);
    EXPECT_FALSE(
        LogFromJsonLines(log, "{\"m_nRecordType\":7}\n\n{\"m_nRecordType\":99}\n", &error));
    EXPECT_EQ(error, "3: m_nRecordType: 99 is not a known record type");
    EXPECT_EQ(ReadFile(log), before);
    EXPECT_FALSE(LogFromJsonLines(log, "{\"m_nRecordType\":7}\n{\"header\":{}}\n", &error));
    // A header line after a record is refused at its own line.
    EXPECT_EQ(error, "2: the header line must come before the records");
    EXPECT_EQ(ReadFile(log), before);
    // One entry, the log itself, so neither refused write left a temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path(".")),
                            std::filesystem::directory_iterator()),
              1);
}
