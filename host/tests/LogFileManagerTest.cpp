// The log store: opening and reading a log, its date and time range, merging
// logs and cutting a time range out of a log.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "host/logstore/LogReader.h"
#include "host/logstore/LogSummary.h"
#include "host/logstore/LogTools.h"
#include "host/logstore/RecordHead.h"
#include "logio/host/DataStore.h"
#include "platform/Path.h"
#include "platform/Time.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

using namespace logstore;
using namespace testsupport;

namespace {

// Each test runs in the Asia/Shanghai time zone, so record dates and times convert the same on any
// machine, and writes its logs into its own temporary directory.
class LogFileManagerTest : public ::testing::Test {
protected:
    CString Path(const char* name) const { return dir.Path(name); }
    ScopedTimeZone zone{"Asia/Shanghai"};
    TempDir dir{"logfiles"};
};

}  // namespace

TEST_F(LogFileManagerTest, OpensReadsAndTellsItsRange) {
    const CString path = Path("a.log");
    // Header version 150 and test type 2; Ms takes hour, minute, second and optional milliseconds.
    // The header's date, checked below, is 2024-03-05.
    WriteLog(path, LogHeaderOf(150, 2), {Ms(9, 0, 0, 250), Ms(9, 30, 0), Ms(10, 15, 7, 5)});

    CLogFileManager store;
    // -255 is the answer while no log is open, and again after CloseReadingFile.
    EXPECT_EQ(store.GetLogFileVersion(), -255);
    // OpenFile takes the directory and the file name apart, plus a mode, and returns nonzero on
    // success.
    ASSERT_NE(store.OpenFile(platform::PathDirectory(path), platform::PathFileName(path), 0), 0);
    EXPECT_EQ(store.GetLogFileVersion(), 150);
    EXPECT_EQ(store.GetLogFileVersion(path), 150);
    EXPECT_EQ(store.GetLogTestType(path), 2);
    EXPECT_EQ(store.GetLogFile()->getYear(), 2024);
    EXPECT_EQ(store.GetLogFile()->getMonth(), 3);
    EXPECT_EQ(store.GetLogFile()->getDate(), 5);
    int y = 0, m = 0, d = 0;
    store.GetLogFileDate(y, m, d);
    // Packs the date as yyyymmdd: 2024*10000 + 3*100 + 5 = 20240305.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240305);
    EXPECT_EQ(store.GetRecordStartTime().toString(), "09:00:00.250");
    EXPECT_EQ(store.GetRecordEndTime().toString(), "10:15:07.005");

    CTestdataBase r;
    // Progress starts at exactly 0, must rise with every record read and ends at exactly 1.0 after
    // the last.
    double last = store.GetCurPercent();
    EXPECT_EQ(last, 0.0);
    std::vector<int> seq;
    while (store.ReadFile(&r)) {
        seq.push_back(r.m_nSequenceNumber);
        EXPECT_GT(store.GetCurPercent(), last);
        last = store.GetCurPercent();
    }
    EXPECT_EQ(seq, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_EQ(store.GetSkippedRecords(), 0u);
    // Closing resets the store: no version, no more records and a zero year.
    store.CloseReadingFile();
    EXPECT_EQ(store.GetLogFileVersion(), -255);
    EXPECT_EQ(store.ReadFile(&r), 0);
    EXPECT_EQ(store.GetLogFile()->getYear(), 0);
}

TEST_F(LogFileManagerTest, RefusesWhatItCannotRead) {
    const CString cs = Path("cs.log");
    // A log of kind LOG_KIND_CS, which the store refuses to open.
    WriteLog(cs, LogHeaderOf(150, 1, LOG_KIND_CS), {Ms(9, 0, 0)});
    const CString text = Path("text.log");
    WriteFile(text, "not a log\n");
    const CString good = Path("good.log");
    WriteLog(good, LogHeaderOf(160, 1));

    CLogFileManager store;
    const CString dir = platform::PathDirectory(good);
    EXPECT_EQ(store.OpenFile(dir, platform::PathFileName(good), 1), 0);  // only mode 0
    EXPECT_EQ(store.OpenFile(dir, "missing.log", 0), 0);
    EXPECT_EQ(store.OpenFile(dir, "", 0), 0);
    // Each refused file also gives -255 for its version and its test type when asked by path.
    for (const CString& path : {cs, text, Path("missing.log")}) {
        EXPECT_EQ(store.OpenFile(dir, platform::PathFileName(path), 0), 0) << path.GetString();
        EXPECT_EQ(store.GetLogFileVersion(path), -255);
        EXPECT_EQ(store.GetLogTestType(path), -255);
    }
    // A log without records opens; its range is midnight to midnight.
    ASSERT_NE(store.OpenFile(dir, platform::PathFileName(good), 0), 0);
    EXPECT_EQ(store.GetRecordStartTime().toString(), "00:00:00.000");
    EXPECT_EQ(store.GetRecordEndTime().toString(), "00:00:00.000");
    CTestdataBase r;
    EXPECT_EQ(store.ReadFile(&r), 0);
    // Reading past the end gives 0, and so does a null target.
    EXPECT_EQ(store.ReadFile(nullptr), 0);
}

TEST_F(LogFileManagerTest, MergeResultCodes) {
    const CString a = Path("a.log"), b = Path("b.log"), old = Path("old.log"),
                  indoor = Path("indoor.log"), text = Path("text.log"), out = Path("out.log");
    // The last argument of WriteLog is the first sequence number, so each source can be told apart
    // in a merge: a gives 0 and 1, b 10, old 20, indoor 30.
    WriteLog(a, LogHeaderOf(140, 1), {Ms(9, 0, 0), Ms(9, 0, 1)}, 0);
    WriteLog(b, LogHeaderOf(160, 1), {Ms(11, 0, 0)}, 10);
    WriteLog(old, LogHeaderOf(130, 1), {Ms(8, 0, 0)}, 20);
    WriteLog(indoor, LogHeaderOf(160, 2), {Ms(8, 0, 0)}, 30);
    WriteFile(text, "not a log\n");
    CLogFileManager store;

    // Merging keeps the order of the list, not of record times: b's 11:00 record comes before a's.
    // Version 130 is too old while 140 is not; an old log among good ones is left out with
    // MERGE_TOO_OLD, yet the rest is still written.
    struct Case {
        const char* what;
        std::vector<CString> files;
        int mode;
        int result;
        std::vector<int> merged;  // empty: no file written
    } cases[] = {
        {"in list order", {b, a}, 1, MERGE_OK, {10, 0, 1}},
        {"an old log left out", {a, old, b}, 1, MERGE_TOO_OLD, {0, 1, 10}},
        {"only old logs", {old, old}, 1, MERGE_ERROR, {}},
        {"not a log", {a, text}, 1, MERGE_DAMAGED, {}},
        {"missing log", {a, Path("missing.log")}, 1, MERGE_DAMAGED, {}},
        {"test types differ", {a, indoor}, 1, MERGE_ERROR, {}},
        {"nothing to merge", {}, 1, MERGE_ERROR, {}},
        {"unknown mode", {a, b}, 7, MERGE_ERROR, {}},
    };
    for (const auto& c : cases) {
        // The target is removed before each case, so FileExists tells whether this case wrote it.
        std::remove(out.GetString());
        EXPECT_EQ(store.MergeFile(c.files, out, c.mode), c.result) << c.what;
        EXPECT_EQ(SeqNos(out), c.merged) << c.what;
        EXPECT_EQ(FileExists(out), !c.merged.empty()) << c.what;
    }

    // The merged log is version 600 of the first log's test type and date,
    // and can take part in a merge again.
    ASSERT_EQ(store.MergeFile({a, b}, out, 1), MERGE_OK);
    LogHeader h;
    ASSERT_TRUE(ReadHeader(out, h));
    EXPECT_EQ(h.version, 600u);
    EXPECT_EQ(h.testType, 1);
    EXPECT_EQ(h.day, 5);
    const CString again = Path("again.log");
    // The version 600 output is accepted as a source, and its records come first, before a's.
    EXPECT_EQ(store.MergeFile({out, a}, again, 1), MERGE_OK);
    EXPECT_EQ(SeqNos(again), (std::vector<int>{0, 1, 10, 0, 1}));

    // An existing target is replaced only in mode 1; a source is never a target.
    EXPECT_EQ(store.MergeFile({b, a}, out, 0), MERGE_ERROR);
    // The refused merge left out.log as the merge before it wrote it.
    EXPECT_EQ(SeqNos(out), (std::vector<int>{0, 1, 10}));
    EXPECT_EQ(store.MergeFile({a, b}, a, 1), MERGE_ERROR);
    // a itself is untouched when named as the target.
    EXPECT_EQ(SeqNos(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(store.MergeFile({a, b}, "", 1), MERGE_ERROR);
}

TEST_F(LogFileManagerTest, MergeRefusesALogWithDamagedRecords) {
    const CString a = Path("a.log"), b = Path("b.log"), out = Path("out.log");
    WriteLog(a, LogHeaderOf(140, 1), {Ms(9, 0, 0)});
    WriteLog(b, LogHeaderOf(140, 1), {Ms(9, 0, 1), Ms(9, 0, 2)});
    {
        std::fstream f(b.GetString(), std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites one byte of the message ID in the head of b's first record; the offset adds
        // the file header, the frame head and that field's place in the record head.
        f.seekp(kHeaderSize + kFrameHead + logstore::RecordHeadOffset("m_nMessageID"));
        f.put('\x55');
    }
    CLogFileManager store;
    // One damaged record in the second log refuses the whole merge, and nothing is written even
    // though a reads well.
    EXPECT_EQ(store.MergeFile({a, b}, out, 1), MERGE_DAMAGED);
    EXPECT_FALSE(FileExists(out));
}

TEST_F(LogFileManagerTest, ExtractTakesTheRecordsOfItsRange) {
    const CString src = Path("src.log"), cut = Path("cut.log");
    WriteLog(src, LogHeaderOf(160, 2),
             {Ms(10, 0, 0), Ms(10, 0, 30, 500), Ms(10, 1, 0, 999), Ms(10, 1, 1), Ms(10, 2, 0)});
    int64_t start = 0, end = 0;
    ASSERT_TRUE(platform::LocalTimeToSeconds(2024, 3, 5, 10, 0, 30, start));
    ASSERT_TRUE(platform::LocalTimeToSeconds(2024, 3, 5, 10, 1, 0, end));
    CLogFileManager store;
    const CString dir = platform::PathDirectory(cut), name = platform::PathFileName(cut);

    // ExtractLogFile returns 1 on success; the range's end is inclusive, so 10:01:00.999 is kept
    // while 10:01:01 and 10:00:00 are not.
    ASSERT_EQ(store.ExtractLogFile(src, start, end, dir, name), 1);
    EXPECT_EQ(SeqNos(cut), (std::vector<int>{1, 2}));  // whole seconds: 10:00:30.5 and 10:01:00.999
    LogHeader h;
    ASSERT_TRUE(ReadHeader(cut, h));
    // The cut keeps the source's version, test type and day.
    EXPECT_EQ(h.version, 160u);
    EXPECT_EQ(h.testType, 2);
    EXPECT_EQ(h.day, 5);

    // With the cut removed, the final FileExists shows that none of the refused extracts below
    // wrote it.
    std::remove(cut.GetString());
    EXPECT_EQ(store.ExtractLogFile(src, start - 7200, start - 3600, dir, name), 0);  // no record
    // A start after the end is refused rather than swapped.
    EXPECT_EQ(store.ExtractLogFile(src, end, start, dir, name), 0);
    EXPECT_EQ(store.ExtractLogFile(Path("missing.log"), start, end, dir, name), 0);
    EXPECT_EQ(store.ExtractLogFile(src, start, end, dir, ""), 0);
    EXPECT_EQ(store.ExtractLogFile(src, start, end, platform::PathDirectory(src),
                                   platform::PathFileName(src)),
              0);  // never onto its source
    EXPECT_FALSE(FileExists(cut));
    // The source still holds all five records.
    EXPECT_EQ(SeqNos(src).size(), 5u);
}

TEST_F(LogFileManagerTest, ExtractFollowsALogPastMidnight) {
    const CString src = Path("night.log"), cut = Path("cut.log");
    // A time of day that goes backwards marks a new day: 23:59:58 is on March 5, while 00:00:02
    // and 00:00:09 fall on March 6.
    WriteLog(src, LogHeaderOf(160, 1), {Ms(23, 59, 58), Ms(0, 0, 2), Ms(0, 0, 9)});
    int64_t start = 0, end = 0;
    ASSERT_TRUE(platform::LocalTimeToSeconds(2024, 3, 6, 0, 0, 0, start));
    ASSERT_TRUE(platform::LocalTimeToSeconds(2024, 3, 6, 0, 0, 5, end));
    CLogFileManager store;
    ASSERT_EQ(store.ExtractLogFile(src, start, end, platform::PathDirectory(cut),
                                   platform::PathFileName(cut)),
              1);
    // Only 00:00:02 lies in 00:00:00..00:00:05 of March 6, and the cut's header takes that day, 6.
    EXPECT_EQ(SeqNos(cut), (std::vector<int>{1}));
    LogHeader h;
    ASSERT_TRUE(ReadHeader(cut, h));
    EXPECT_EQ(h.day, 6);
}

TEST_F(LogFileManagerTest, SummaryDatesALogPastMidnightTwice) {
    const CString src = Path("two-nights.log");
    // Two backward steps, 23:59:59 to 00:00:01 and 23:30:00 to 00:59:10, put the last record on
    // March 7; the 12:00:00 between them moves forward and stays on March 6.
    WriteLog(src, LogHeaderOf(160, 1),
             {Ms(22, 0, 0, 93), Ms(23, 59, 59), Ms(0, 0, 1), Ms(12, 0, 0), Ms(23, 30, 0),
              Ms(0, 59, 10, 16)});
    LogSummary s;
    ASSERT_TRUE(SummarizeLog(src, s));
    int64_t first = 0, last = 0;
    ASSERT_TRUE(platform::LocalTimeToSeconds(2024, 3, 5, 22, 0, 0, first));
    ASSERT_TRUE(platform::LocalTimeToSeconds(2024, 3, 7, 0, 59, 10, last));
    // firstSeconds drops the 93 ms of the first record, while last keeps its 16 ms.
    EXPECT_EQ(s.firstSeconds, first);
    EXPECT_EQ(s.lastSeconds, last);
    EXPECT_EQ(s.last.toString(), "00:59:10.016");
}

// The record clock consults the calendar once an hour; across the days on
// which daylight saving starts and ends it must still agree with it second
// by second.
TEST(RecordClockTest, AgreesWithTheCalendarOnDaylightSavingDays) {
    ScopedTimeZone zone("Europe/Berlin");
    // In 2024 daylight saving in this zone starts on March 31 and ends on October 27; June 1 is a
    // day without a change.
    for (const auto& [month, day] : {std::pair{3, 31}, std::pair{10, 27}, std::pair{6, 1}}) {
        LogHeader h;
        h.year = 2024;
        h.month = static_cast<uint8_t>(month);
        h.day = static_cast<uint8_t>(day);
        CRecordClock clock(h);
        // A step of 37 seconds gives 2336 samples per day and lands on changing seconds of the
        // minute through the day.
        for (uint32_t s = 0; s < 86400; s += 37) {
            int64_t expected = -1;
            // A local time skipped on the spring day does not convert, and then the clock must
            // answer -1.
            const bool valid = platform::LocalTimeToSeconds(
                2024, month, day, int(s / 3600), int(s / 60 % 60), int(s % 60), expected);
            // The 999 ms added to each second must be dropped, leaving the same whole second.
            const int64_t got = clock.Seconds(s * 1000 + 999);
            EXPECT_EQ(got, valid ? expected : -1) << month << "-" << day << " second " << s;
        }
    }
}
