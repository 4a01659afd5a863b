// The network-element import of .xls workbooks when a crafted file has taken
// FreeXL over (host/tests/HostileFreeXl.h replaces the library in this
// program): the reader's child is ended by its sandbox, and the import says
// the file is damaged and stores nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "host/tests/HostileFreeXl.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Factory.h"
#include "logio/host/Project.h"
#include "logio/res/NetInfoResources.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

constexpr const char* kWizard = "网元数据导入向导";
constexpr const char* kFormatError = "导入文件的格式错误，请检查后重新导入！";

class NetInfoSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        CString error;
        ASSERT_TRUE(g_project.Create(m_dir.Path("proj").c_str(), &error)) << error.GetString();
    }
    void TearDown() override { g_project.Close(); }

    CString Book(const std::string& line) {
        const std::string path = m_dir.Path("cells" + std::to_string(++m_books) + ".xls");
        EXPECT_TRUE(testsupport::WriteFile(path, hostile::Workbook(line)));
        return path.c_str();
    }
    static long long Cells() {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(g_project.GetDatabase(), "SELECT count(*) FROM tbl_Cell", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }

    testsupport::TempDir m_dir{"netinfo-sandbox"};
    testsupport::ScopedEnv m_env{"LOGIO_CONFIG_DIR", NETINFO_CONFIG_DIR};
    CIOManager m_io;
    int m_books = 0;
};

TEST_F(NetInfoSandboxTest, ATakenOverReaderIsEndedAndTheImportStoresNothing) {
    const std::string secret = m_dir.Path("secret"), made = m_dir.Path("made");
    ASSERT_TRUE(testsupport::WriteFile(secret, "password\n"));
    platform::ui::ScriptedUi ui;
    ProtocolTypeEnum protocol = PROTOCOL_NONE;
    for (const std::string& line : {"open read " + secret, "open exec " + made, "row fork " + made,
                                    "row create " + made, std::string("row write 1")}) {
        SCOPED_TRACE(line);
        ui.ExpectSheet(kWizard).Click(IDC_NETINFO_BROWSE).Next().Cancel();
        ui.ExpectFileDialog().Answer(Book(line));
        ui.ExpectMessage(kFormatError);
        EXPECT_EQ(m_io.ImportNetInfo(protocol), 0);
        EXPECT_FALSE(CFactory::Instance()->CreateDBMapper()->HasTable("tbl_Cell"));
        EXPECT_FALSE(testsupport::FileExists(made));
    }
    // The same workbook without the misdeed is imported: the refusals above
    // came from the sandbox, not from the cells.
    ui.ExpectSheet(kWizard).Click(IDC_NETINFO_BROWSE).Next().Finish();
    ui.ExpectFileDialog().Answer(Book("open nothing"));
    EXPECT_EQ(m_io.ImportNetInfo(protocol), NETINFO_CELL);
    EXPECT_EQ(Cells(), 1);
}

}  // namespace
