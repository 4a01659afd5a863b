// The .xls reader's child when a crafted workbook has taken FreeXL over
// (HostileFreeXl.h stands in for the library in this program): whatever it
// tries beyond reading its workbook and answering ends it, and the workbook
// is refused as damaged; a child that hangs is stopped by the time limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "HostileFreeXl.h"
#include "host/netinfo/SheetBook.h"
#include "host/src/netinfo/XlsReader.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

using netinfo::SheetCell;

std::string Rows(netinfo::ISheetBook& book, bool& ok, CString& error) {
    std::string out;
    ok = book.ReadRows(
        0,
        [&](uint32_t row, const std::vector<SheetCell>& cells) {
            out += std::to_string(row) + ":";
            for (const auto& c : cells) out += " " + c.value.ToString().str();
            out += "\n";
            return true;
        },
        error);
    return out;
}

class XlsSandboxTest : public ::testing::Test {
protected:
    CString Book(const std::string& line) {
        const std::string path = m_dir.Path("book" + std::to_string(++m_books) + ".xls");
        EXPECT_TRUE(testsupport::WriteFile(path, hostile::Workbook(line)));
        return path.c_str();
    }
    testsupport::TempDir m_dir{"xls-sandbox"};
    int m_books = 0;
};

TEST_F(XlsSandboxTest, AChildThatOnlyReadsItsWorkbookIsAnswered) {
    CString error;
    auto book = netinfo::OpenSheetBook(Book("open nothing"), error);
    ASSERT_TRUE(book) << error.GetString();
    EXPECT_EQ(book->SheetNames(), std::vector<CString>{"UMTS"});
    bool ok = false;
    const std::string rows = Rows(*book, ok, error);
    EXPECT_TRUE(ok) << error.GetString();
    EXPECT_EQ(rows,
              "0: MCC MNC LAC CI Longitude Latitude CellName SiteName UARFCN CellParameterID Range\n"
              "1: 208 1 100 26487096 2.35 48.85 UMTS SITE 10700 12 500\n");
}

TEST_F(XlsSandboxTest, AChildThatReachesBeyondItsWorkbookAndPipeIsEnded) {
    const std::string secret = m_dir.Path("secret");
    ASSERT_TRUE(testsupport::WriteFile(secret, "password\n"));
    // A file the parent holds open, as the project database is held.
    const std::string held = m_dir.Path("held");
    const int heldFd = open(held.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(heldFd, 0);
    for (const char* when : {"open", "row"}) {
        const std::string made = m_dir.Path(std::string("made-") + when);
        const std::string deeds[] = {"read " + secret, "read " + made, "write " + std::to_string(heldFd),
                                     "write 2", "create " + made, "fork " + made, "exec " + made};
        for (const std::string& deed : deeds) {
            const std::string line = std::string(when) + " " + deed;
            SCOPED_TRACE(line);
            CString error;
            auto book = netinfo::OpenSheetBook(Book(line), error);
            if (std::string(when) == "open") {
                EXPECT_FALSE(book);
            } else {
                ASSERT_TRUE(book) << error.GetString();
                bool ok = true;
                const std::string rows = Rows(*book, ok, error);
                EXPECT_FALSE(ok) << rows;
            }
            EXPECT_EQ(error, "the workbook is damaged");
            EXPECT_FALSE(testsupport::FileExists(made));
            EXPECT_EQ(testsupport::ReadFile(held), "");
        }
    }
    close(heldFd);
}

// Children of the reader's own making, for its time limit.
int Hang(const char*, int, netinfo::XlsAnswer&) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

int AnswerThenHang(const char*, int, netinfo::XlsAnswer& out) {
    const uint32_t len = 1;
    out.Put(len);
    out.Put("S", 1);
    out.Put(netinfo::kXlsEnd);
    out.Flush();
    return Hang(nullptr, 0, out);
}

int AnswerNames(const char*, int, netinfo::XlsAnswer& out) {
    const uint32_t len = 1;
    out.Put(len);
    out.Put("S", 1);
    out.Put(netinfo::kXlsEnd);
    return netinfo::kXlsAnswered;
}

TEST_F(XlsSandboxTest, AChildThatHangsBeforeOrAfterItsAnswerIsStoppedAtTheTimeLimit) {
    const CString path = Book("open nothing");
    for (auto answer : {Hang, AnswerThenHang}) {
        CString error;
        netinfo::XlsReaderOptions options;
        options.answer = answer;
        options.timeLimit = std::chrono::milliseconds(300);
        EXPECT_FALSE(netinfo::OpenXlsBook(path, error, options));
        EXPECT_EQ(error, "the workbook is damaged");
    }
    // The same answer from a child that ends is taken.
    CString error;
    netinfo::XlsReaderOptions options;
    options.answer = AnswerNames;
    auto book = netinfo::OpenXlsBook(path, error, options);
    ASSERT_TRUE(book) << error.GetString();
    EXPECT_EQ(book->SheetNames(), std::vector<CString>{"S"});
}

}  // namespace
