// Which importer a log goes to, which logs are refused and with what
// message; the version query and the log filter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logio/facade/IOManager.h"
#include "logio/host/DataStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

class CIOManagerTestAccess {
public:
    static CString GetLogFilter(CIOManager& io, ImporterTypeEnum node) {
        return io.GetLogFilter(node);
    }
};

namespace {

constexpr const char* kCaption = "Corvane Zivo";

class LogDetectionTest : public ::testing::Test {
protected:
    // A log of the given header alone in a folder of this test, named name.
    CString Log(const char* name, uint32_t version, int testType,
                uint8_t kind = logstore::LOG_KIND_STORED) {
        const CString path = dir.Path(name);
        testsupport::WriteLog(path, testsupport::LogHeaderOf(version, testType, kind));
        return path;
    }
    testsupport::TempDir dir{"detect"};
    CIOManager io;
};

}  // namespace

TEST_F(LogDetectionTest, VersionAndTestTypeDecideTheKind) {
    const int T = -1, V = -2;  // refused for the test type, for the version
    const struct {
        uint32_t version;
        int testType;
        int expected;
    } cases[] = {
        {110, 0, 1}, {110, 1, 1}, {110, 2, T}, {110, 3, T}, {120, 0, T}, {120, 1, 1},  {120, 2, 2},
        {130, 1, 1}, {140, 2, 2}, {150, 1, 1}, {160, 2, 2}, {160, 3, T}, {160, -1, T}, {600, 1, 1},
        {600, 2, 2}, {600, 0, T}, {100, 1, V}, {170, 1, V}, {599, 2, V}, {601, 1, V},  {0, 0, V},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.testType);
        const CString path = Log("case.log", c.version, c.testType);
        platform::ui::ScriptedUi ui;
        if (c.expected == T)
            ui.ExpectMessage("日志文件：case.log 测试类型不正确！")
                .Icon(MB_ICONERROR)
                .Caption(kCaption);
        if (c.expected == V)
            ui.ExpectMessage("日志文件：case.log 版本不正确！")
                .Icon(MB_ICONERROR)
                .Caption(kCaption);
        EXPECT_EQ(io.GetImporterType(path), c.expected < 0 ? 0 : c.expected);
        EXPECT_GE(ui.WaitCursorShows(), 1);
    }
}

TEST_F(LogDetectionTest, TheRecognisersComeFirstAndSkipTheChecks) {
    // Versions and test types a stored log would be refused for.
    const CString cs = Log("auto.log", 100, 7, logstore::LOG_KIND_CS);
    const CString cmcc = Log("cmcc.loc", 999, 0, logstore::LOG_KIND_CMCC);
    platform::ui::ScriptedUi ui;
    EXPECT_EQ(io.GetImporterType(cs), IMPORTER_CS_LOG);
    EXPECT_EQ(io.GetImporterType(cmcc), IMPORTER_CMCC_LOG);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(LogDetectionTest, ALogThatDoesNotOpenIsNamedInTheMessage) {
    const CString text = Log("text.log", 160, 1);
    testsupport::WriteFile(text, "not a log\n");
    platform::ui::ScriptedUi ui;
    ui.ExpectMessage("无法获取日志文件：text.log 的版本及类型信息！")
        .Icon(MB_ICONERROR)
        .Caption(kCaption);
    ui.ExpectMessage("无法获取日志文件：missing.log 的版本及类型信息！").Icon(MB_ICONERROR);
    EXPECT_EQ(io.GetImporterType(text), IMPORTER_NONE);
    EXPECT_EQ(io.GetImporterType(CString("/no/such/dir/missing.log")), IMPORTER_NONE);
}

// A named pipe would keep every reader of the path waiting for a writer; it
// and a folder are refused at once. The calls run first in a child that an
// alarm ends, so a reader that waits fails the test instead of hanging it.
TEST_F(LogDetectionTest, WhatIsNotAFileIsRefusedWithoutWaiting) {
    const CString pipe = dir.Path("pipe.log");
    ASSERT_EQ(::mkfifo(pipe, 0600), 0);
    const CString folder = dir.Path("folder.log");
    ASSERT_EQ(::mkdir(folder, 0700), 0);
    platform::ui::ScriptedUi ui;
    ui.ExpectMessage("无法获取日志文件：pipe.log 的版本及类型信息！").Icon(MB_ICONERROR);
    ui.ExpectMessage("无法获取日志文件：folder.log 的版本及类型信息！").Icon(MB_ICONERROR);
    ui.ExpectMessage("无法获取日志文件：pipe.log 的版本及类型信息！").Icon(MB_ICONERROR);
    int results[4] = {};
    const auto detect = [&] {
        CLogFileManager store;
        results[0] = io.GetImporterType(pipe);
        results[1] = io.GetImporterType(folder);
        results[2] = io.GetImporterType(store, pipe);
        results[3] = io.GetLogVersion(pipe);
    };
    ASSERT_EQ(testsupport::RunInChild(
                  [&] {
                      detect();
                      return 0;
                  },
                  10),
              0)
        << "waited on the pipe";
    detect();
    EXPECT_EQ(results[0], IMPORTER_NONE);
    EXPECT_EQ(results[1], IMPORTER_NONE);
    EXPECT_EQ(results[2], IMPORTER_NONE);
    EXPECT_EQ(results[3], -255);
}

TEST_F(LogDetectionTest, TheCallersStoreIsClosedAfterwards) {
    const CString good = Log("good.log", 140, 2);
    const CString old = Log("old.log", 100, 1);
    CLogFileManager store;
    platform::ui::ScriptedUi ui;
    EXPECT_EQ(io.GetImporterType(store, good), IMPORTER_INDOOR_LOG);
    EXPECT_EQ(store.GetLogFileVersion(), -255);
    ui.ExpectMessage("日志文件：old.log 版本不正确！").Icon(MB_ICONERROR);
    EXPECT_EQ(io.GetImporterType(store, old), IMPORTER_NONE);
    EXPECT_EQ(store.GetLogFileVersion(), -255);
    EXPECT_EQ(ui.WaitCursorShows(), 0);  // only the one-argument form shows it
}

TEST_F(LogDetectionTest, LogVersion) {
    const CString log = Log("v.log", 150, 1);
    const CString cs = Log("cs.log", 150, 1, logstore::LOG_KIND_CS);
    platform::ui::ScriptedUi ui;
    EXPECT_EQ(io.GetLogVersion(log), 150);
    EXPECT_EQ(io.GetLogVersion("/no/such/missing.log"), -255);
    EXPECT_EQ(io.GetLogVersion(cs), -255);  // not a stored log
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ui.WaitCursorShows(), 3);
}

TEST_F(LogDetectionTest, LogFilterByNode) {
    EXPECT_EQ(CIOManagerTestAccess::GetLogFilter(io, IMPORTER_CMCC_LOG),
              "Log(*.log;*.loc;*.lot;*.low;*.loe)|*.log;*.loc;*.lot;*.low;*.loe||");
    for (int node : {0, 1, 2, 3, 4, 6, 8, 99})
        EXPECT_EQ(CIOManagerTestAccess::GetLogFilter(io, static_cast<ImporterTypeEnum>(node)),
                  "Log(*.log)|*.log||");
}
