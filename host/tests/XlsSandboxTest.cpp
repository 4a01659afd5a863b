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

// Reads sheet 0 and writes each row as "row: cell cell" on its own line. It returns the text
// gathered even when the read fails; ok tells whether it succeeded.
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
        // Each call writes a new numbered file, so no workbook is opened twice.
        const std::string path = m_dir.Path("book" + std::to_string(++m_books) + ".xls");
        EXPECT_TRUE(testsupport::WriteFile(path, hostile::Workbook(line)));
        return path.c_str();
    }
    testsupport::TempDir m_dir{"xls-sandbox"};
    int m_books = 0;
};

TEST_F(XlsSandboxTest, AChildThatOnlyReadsItsWorkbookIsAnswered) {
    CString error;
    // With "open nothing" the library does nothing beyond reading, so the one sheet and both its
    // rows must come through.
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
    // Appending and write-only, held open through every case. Its descriptor number goes into the
    // write deed, so the child aims at the parent's own descriptor.
    const int heldFd = open(held.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(heldFd, 0);
    // "open" deeds run while the workbook is opened, so opening fails. "row" deeds run during
    // ReadRows, so opening succeeds and the read fails.
    for (const char* when : {"open", "row"}) {
        const std::string made = m_dir.Path(std::string("made-") + when);
        // Per phase: read a file outside the workbook, read the file a later deed would make,
        // write to the held descriptor, write to descriptor 2, create a file, fork and exec.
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
            // Whatever was tried, the made file does not exist and the held file stays empty.
            EXPECT_FALSE(testsupport::FileExists(made));
            EXPECT_EQ(testsupport::ReadFile(held), "");
        }
    }
    close(heldFd);
}

// Children of the reader's own making, for its time limit.
int Hang(const char*, int, netinfo::XlsAnswer&) {
    // Never returns; only the reader's time limit ends this child.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Sends a complete one-sheet names answer and flushes it, then hangs. A full answer from a child
// that never ends must still be refused.
int AnswerThenHang(const char*, int, netinfo::XlsAnswer& out) {
    const uint32_t len = 1;
    // A names answer is a uint32 length, that many bytes, then kXlsEnd.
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

// What the next child answers to a request for rows (names: one sheet).
std::string g_rows;

int AnswerRows(const char*, int sheet, netinfo::XlsAnswer& out) {
    // A negative sheet asks for the names. For a sheet, g_rows is sent verbatim, so each case
    // controls every byte.
    if (sheet < 0) return AnswerNames(nullptr, sheet, out);
    out.Put(g_rows.data(), g_rows.size());
    return netinfo::kXlsAnswered;
}

template <class T>
std::string Raw(T value) {
    // The value's bytes in this machine's order.
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
// A row is its number and cell count, 4 bytes each. A cell is a 2-byte column and a kind letter,
// then either an 8-byte double (N) or a 4-byte length and the text (T).
std::string RowHead(uint32_t row, uint32_t count) { return Raw(row) + Raw(count); }
std::string Number(uint16_t column, double d) { return Raw(column) + "N" + Raw(d); }
std::string Text(uint16_t column, const std::string& text) {
    return Raw(column) + "T" + Raw(static_cast<uint32_t>(text.size())) + text;
}

// The parent holds a child to what ReadRows promises, whatever it sends.
TEST_F(XlsSandboxTest, AnAnswerThatBreaksTheRowsPromisesIsDamaged) {
    const std::string end = Raw(netinfo::kXlsEnd);
    // Only "sound" and "no rows" keep the promises. Refused are an empty text, a row without
    // cells, columns or rows not strictly rising, an unknown kind letter, a missing end and bytes
    // after the end. In the sound case, 7 and 2.5 print as "7" and "2.5".
    const struct {
        const char* what;
        std::string rows;
        const char* expected;  // the rows read, or the error
    } cases[] = {
        {"sound", RowHead(0, 2) + Text(0, "CI") + Number(3, 7) + RowHead(5, 1) + Number(1, 2.5) + end,
         "0: CI 7\n5: 2.5\n"},
        {"no rows", end, ""},
        {"an empty text", RowHead(0, 1) + Text(0, "") + end, "the workbook is damaged"},
        {"a row without cells", RowHead(0, 0) + end, "the workbook is damaged"},
        {"columns out of order", RowHead(0, 2) + Number(3, 1) + Number(2, 1) + end,
         "the workbook is damaged"},
        {"a column twice", RowHead(0, 2) + Number(3, 1) + Number(3, 1) + end,
         "the workbook is damaged"},
        {"rows out of order", RowHead(2, 1) + Number(0, 1) + RowHead(1, 1) + Number(0, 1) + end,
         "the workbook is damaged"},
        {"an unknown kind", RowHead(0, 1) + Raw(uint16_t{0}) + "B" + Raw(1.0) + end,
         "the workbook is damaged"},
        {"cut short", RowHead(0, 1) + Number(0, 1), "the workbook is damaged"},
        {"bytes after the end", RowHead(0, 1) + Number(0, 1) + end + "x", "the workbook is damaged"},
    };
    // Every case opens the same file; the child's answer comes from AnswerRows and g_rows.
    const CString path = Book("open nothing");
    netinfo::XlsReaderOptions options;
    options.answer = AnswerRows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_rows = c.rows;
        CString error;
        auto book = netinfo::OpenXlsBook(path, error, options);
        ASSERT_TRUE(book) << error.GetString();
        bool ok = false;
        const std::string rows = Rows(*book, ok, error);
        // Compares the rows on success and the error text on failure, so one expected text covers
        // both.
        EXPECT_EQ(ok ? rows : error.str(), c.expected);
    }
}

TEST_F(XlsSandboxTest, AChildThatHangsBeforeOrAfterItsAnswerIsStoppedAtTheTimeLimit) {
    const CString path = Book("open nothing");
    for (auto answer : {Hang, AnswerThenHang}) {
        CString error;
        netinfo::XlsReaderOptions options;
        options.answer = answer;
        // Both Hang and AnswerThenHang outlast 300 ms, so each run is stopped and refused.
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
    // The single name that AnswerNames sent.
    EXPECT_EQ(book->SheetNames(), std::vector<CString>{"S"});
}

}  // namespace
