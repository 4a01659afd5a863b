/*
 * Checks the text-file reader and writer. The reader recognises GBK input and hands back its lines
 * in UTF-8, drops a UTF-8 byte-order mark, strips CR before LF and still returns a last line that
 * has no newline. The writer ends each line with CRLF. ReadAll opens a reader, collects lines
 * until ReadLine fails and can report whether the file was taken as GBK.
 */
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Encoding.h"
#include "testsupport/TempFiles.h"

using namespace platform;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    CString Path(const char* name) const { return dir.Path(name); }
    testsupport::TempDir dir{"text"};
};

std::vector<CString> ReadAll(const CString& path, bool* gbk = nullptr) {
    CTextFileReader r;
    EXPECT_TRUE(r.Open(path));
    std::vector<CString> lines;
    CString line;
    while (r.ReadLine(line)) lines.push_back(line);
    // IsGbk is read only after every line has been read.
    if (gbk) *gbk = r.IsGbk();
    return lines;
}
}  // namespace

TEST_F(TextFileTest, ReadsGbkWithCrlf) {
    const CString path = Path("gbk.txt");
    ASSERT_TRUE(
        WriteTextFile(path, "Time,Cell\r\n" + Utf8ToGbk("12:00,小区一\r\n12:01,小区二\r\n")));
    bool gbk = false;
    EXPECT_EQ(ReadAll(path, &gbk),
              (std::vector<CString>{"Time,Cell", "12:00,小区一", "12:01,小区二"}));
    EXPECT_TRUE(gbk);
}

TEST_F(TextFileTest, ReadsUtf8WithBomAndLastLineWithoutNewline) {
    const CString path = Path("bom.txt");
    ASSERT_TRUE(WriteTextFile(path,
                              "\xEF\xBB\xBF"
                              "经度\nb\r\nlast"));
    // Starting at true shows that ReadAll really wrote false.
    bool gbk = true;
    EXPECT_EQ(ReadAll(path, &gbk), (std::vector<CString>{"经度", "b", "last"}));
    EXPECT_FALSE(gbk);
}

TEST_F(TextFileTest, WriterEndsLinesWithCrlf) {
    const CString path = Path("out.txt");
    CTextFileWriter w;
    ASSERT_TRUE(w.Open(path));
    w.WriteLine("a");
    w.WriteLine("纬度");
    ASSERT_TRUE(w.Close());
    std::string raw;
    ASSERT_TRUE(ReadTextFile(path, raw));
    EXPECT_EQ(raw, "a\n纬度");
    CTextFileReader r;
    ASSERT_TRUE(r.Open(path));
    // The 11 bytes are "a", CRLF, 纬度 as six UTF-8 bytes, and a final CRLF. ReadTextFile above
    // gives the text with "\n" line ends and no final one.
    EXPECT_EQ(r.Size(), 11);
    // Opening a missing path fails, even on a reader that already has a file open.
    EXPECT_FALSE(r.Open("/nonexistent/dir/x.txt"));
}
