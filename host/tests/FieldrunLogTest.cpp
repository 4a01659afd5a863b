// Automatic drive-test and China Mobile logs: recognising them, importing
// them into streams, their time range, cutting and merging them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "logio/host/IENumbers.h"
#include "host/logstore/LogGenerator.h"
#include "host/logstore/LogReader.h"
#include "logio/facade/Importer.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"
#include "testsupport/Environment.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

using namespace logstore;
using namespace testsupport;

namespace {

// The tables load once for the suite, and each test gets its own temporary directory and the
// Shanghai zone. TearDown empties the shared stream manager and resets the import selection,
// because both outlive a single test.
class FieldrunLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(g_sysProject.LoadTables(LOGSTORE_TEST_CONFIG)); }
    void TearDown() override {
        CStreamManagerCreator::CreateStreamManager()->Clear();
        CCSLogImportWrap::SetImpSetting({});
    }
    CString Path(const char* name) const { return dir.Path(name); }
    // Writes a generated log of the given kind and record count. EXPECT is used because a helper
    // that returns a value cannot use ASSERT.
    CString Generated(const char* name, uint8_t kind, uint64_t records) {
        LogGenOptions o;
        o.records = records;
        o.header.kind = kind;
        const CString path = Path(name);
        EXPECT_TRUE(GenerateLog(path, o));
        return path;
    }
    ScopedTimeZone zone{"Asia/Shanghai"};
    TempDir dir{"fieldrun"};
};

}  // namespace

// IsCSLog is a member and IsCMCCLog is static. Each accepts only its own kind, and a missing file
// is not a log of either kind.
TEST_F(FieldrunLogTest, EachWrapperKnowsItsOwnKind) {
    const CString cs = Generated("cs.log", LOG_KIND_CS, 10);
    const CString cmcc = Generated("cmcc.loe", LOG_KIND_CMCC, 10);
    const CString stored = Generated("stored.log", LOG_KIND_STORED, 10);
    CCSLogImportWrap wrap;
    EXPECT_TRUE(wrap.IsCSLog(cs));
    EXPECT_FALSE(wrap.IsCSLog(cmcc));
    EXPECT_FALSE(wrap.IsCSLog(stored));
    EXPECT_FALSE(wrap.IsCSLog(Path("missing.log")));
    EXPECT_TRUE(CCMCCLogImportWrap::IsCMCCLog(cmcc));
    EXPECT_FALSE(CCMCCLogImportWrap::IsCMCCLog(cs));
    EXPECT_FALSE(CCMCCLogImportWrap::IsCMCCLog(stored));
}

TEST_F(FieldrunLogTest, TheImporterMakesALogWithAStreamPerUE) {
    const CString cs = Generated("drive.log", LOG_KIND_CS, 600);
    // Records of UEs 1 to 8 each become a row.
    std::map<int, int> perUE;
    {
        // The expected streams come from the raw records: one stream per UE number from 1 to 8,
        // each with its record count.
        CLogReader reader;
        ASSERT_TRUE(reader.Open(cs));
        CTestdataBase r;
        while (reader.Next(r))
            if (r.m_nUENo >= 1 && r.m_nUENo <= 8) ++perUE[r.m_nUENo];
    }
    std::unique_ptr<IImporter> importer(CCSLogImportWrap::CreateImporter());
    ILogfile* log = nullptr;
    // Import returns 1 on success and hands back the log. The shared stream manager then finds
    // that log by its path.
    ASSERT_EQ(importer->Import(cs, &log), 1);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(CStreamManagerCreator::CreateStreamManager()->FindLogfile(cs), log);
    auto& streams = log->GetStreams();
    ASSERT_EQ(streams.size(), perUE.size());
    int total = 0;
    for (const auto& [ue, count] : perUE) {
        const CString name = CString::Formatted("%s_AutoTest(%d)", platform::PathTitle(cs), ue);
        ASSERT_TRUE(streams.count(name)) << name.GetString();
        IDataStream* stream = streams[name];
        EXPECT_EQ(stream->GetRowCount(), count);
        EXPECT_EQ(stream->GetUENumber(), ue);
        EXPECT_TRUE(stream->IsComplete());
        EXPECT_NE(stream->GetStartTime(), -255.0);
        total += count;
    }
    EXPECT_EQ(log->GetRowCount(), total);
    const auto names = streams.begin()->second->GetIENames();
    EXPECT_NE(std::find(names.begin(), names.end(), CString("Longitude")), names.end());

    ILogfile* again = nullptr;
    // A second import of the same path returns -2 and no log. A stored-kind log or a missing file
    // returns 0.
    EXPECT_EQ(importer->Import(cs, &again), -2);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(importer->Import(Generated("stored.log", LOG_KIND_STORED, 50), &again), 0);
    EXPECT_EQ(importer->Import(Path("missing.log"), &again), 0);

    std::unique_ptr<IImporter> cmccImporter(CCMCCLogImportWrap::CreateImporter());
    // The CMCC importer refuses a CS log and accepts a CMCC log whatever its extension.
    EXPECT_EQ(cmccImporter->Import(Generated("other.log", LOG_KIND_CS, 20), &again), 0);
    EXPECT_EQ(cmccImporter->Import(Generated("m.loc", LOG_KIND_CMCC, 100), &again), 1);
}

TEST_F(FieldrunLogTest, TheSelectionLimitsTheIEs) {
    const CString cs = Generated("selected.log", LOG_KIND_CS, 200);
    ImpIESettingMap selection;
    // With a selection set, each imported row holds only the selected IEs plus the record ID.
    selection["Longitude"].strName = "Longitude";
    CCSLogImportWrap::SetImpSetting(selection);
    std::unique_ptr<IImporter> importer(CCSLogImportWrap::CreateImporter());
    ILogfile* log = nullptr;
    ASSERT_EQ(importer->Import(cs, &log), 1);
    for (auto& [name, stream] : log->GetStreams())
        for (auto& [sync, row] : stream->GetRows())
            for (int i = 0; i < row->GetIECount(); ++i) {
                const int ie = row->GetParamID(i);
                EXPECT_TRUE(ie == kIERecordID || ie == kIELongitude) << ie;
            }
}

TEST_F(FieldrunLogTest, BeginAndEndTimesCutAndMerge) {
    const CString a = Path("a.log"), b = Path("b.log"), out = Path("out.log");
    // Log a has three records that run past midnight, and log b has one record at 08:00.
    WriteLog(a, LogHeaderOf(160, 1, LOG_KIND_CS), {Ms(23, 59, 50), Ms(23, 59, 59), Ms(0, 0, 7)});
    WriteLog(b, LogHeaderOf(160, 1, LOG_KIND_CS), {Ms(8, 0, 0)});
    SYSTEMTIME begin, end;
    ASSERT_TRUE(CCSLogImportWrap::GetBeginEndTime(a, begin, end));
    // Day, hour and minute are packed into one number, so 52359 is day 5 at 23:59. The end check
    // packs the second instead of the minute: 60007 is 00:00:07 on day 6.
    EXPECT_EQ(begin.wDay * 10000 + begin.wHour * 100 + begin.wMinute, 52359);
    EXPECT_EQ(end.wDay * 10000 + end.wHour * 100 + end.wSecond, 60007);  // the next day
    EXPECT_FALSE(
        CCSLogImportWrap::GetBeginEndTime(Generated("s.log", LOG_KIND_STORED, 5), begin, end));

    SYSTEMTIME from = begin, to = end;
    from.wSecond = 55;
    // Cutting from 23:59:55 keeps the records at 23:59:59 and 00:00:07, whose sequence numbers are
    // 1 and 2. A one-second window holding no record returns 0.
    ASSERT_EQ(CCSLogImportWrap::ExtractLogByTimeW(a, from, to, out), 1);
    EXPECT_EQ(SeqNos(out), (std::vector<int>{1, 2}));
    to = from;
    to.wSecond = 56;
    EXPECT_EQ(CCSLogImportWrap::ExtractLogByTimeW(a, from, to, Path("none.log")), 0);

    // Merging b and a returns 0 and leaves b's single record and a's three records in out. With a
    // stored-kind input, MergeFile returns 3 instead.
    EXPECT_EQ(CCSLogImportWrap::MergeFile(out, {b, a}), 0);
    EXPECT_EQ(SeqNos(out), (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(CCSLogImportWrap::MergeFile(out, {a, Generated("t.log", LOG_KIND_STORED, 5)}), 3);
}
