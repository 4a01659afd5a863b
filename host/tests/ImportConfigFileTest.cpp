/*
 * Round-trips a CProjectTxtFile through FormatImportConfig and ParseImportConfig and checks that
 * malformed configuration texts are refused with an error. The same format is then driven through
 * the factory's DB mapper, whose load also reads the column titles from the first line of the text
 * file set by SetTxtPath.
 */
#include "host/model/ImportConfigFile.h"

#include <gtest/gtest.h>

#include "logio/host/Factory.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

using namespace hostmodel;

TEST(ImportConfigFile, RoundTripAndRefusals) {
    CProjectTxtFile record;
    // A non-ASCII name holding " = " and a backslash must survive formatting and parsing
    // unchanged.
    record.SetTxtName("名字 = x\\y");
    record.SetSeparate("\t");
    record.SetDataFormat("epoch-ms");
    record.SetHeadLineIsIgnore(false);
    record.SetColumnMapIE({{0, "RecordTime"}, {7, "RxLev"}});
    CProjectTxtFile back;
    // Parsing here passes no error string, so that argument may be left out.
    ASSERT_TRUE(ParseImportConfig(FormatImportConfig(record).str(), back));
    EXPECT_EQ(back.GetTxtName(), record.GetTxtName());
    EXPECT_EQ(back.GetSeparate(), "\t");
    EXPECT_EQ(back.GetDataFormat(), "epoch-ms");
    EXPECT_FALSE(back.GetHeadLineIsIgnore());
    EXPECT_EQ(back.GetColumnMapIE(), record.GetColumnMapIE());

    // Each text breaks one rule: no header, the wrong header, no headline key, a headline other
    // than 0 or 1, an unknown escape "\q", a short hex escape "\x4", a negative or oversized
    // column, a column given twice, or an unknown key.
    const char* bad[] = {
        "",
        "<xml/>",
        "logio-imcf 1\nname=a\nseparator=,\ndateformat=x\n",  // headline missing
        "logio-imcf 1\nname=a\nseparator=,\ndateformat=x\nheadline=2\n",
        "logio-imcf 1\nname=a\nseparator=\\q\ndateformat=x\nheadline=1\n",
        "logio-imcf 1\nname=a\nseparator=\\x4\ndateformat=x\nheadline=1\n",
        "logio-imcf 1\nname=a\nseparator=,\ndateformat=x\nheadline=1\ncolumn.-1=RxLev\n",
        "logio-imcf 1\nname=a\nseparator=,\ndateformat=x\nheadline=1\ncolumn.99999999=RxLev\n",
        "logio-imcf 1\nname=a\nseparator=,\ndateformat=x\nheadline=1\ncolumn.1=A\ncolumn.1=B\n",
        "logio-imcf 1\nname=a\nseparator=,\ndateformat=x\nheadline=1\ncolour=red\n",
    };
    for (const char* text : bad) {
        CProjectTxtFile r;
        CString error;
        EXPECT_FALSE(ParseImportConfig(text, r, &error)) << text;
        EXPECT_FALSE(error.IsEmpty());
    }
}

// Through the project's mapper: the saved fields come back, and the titles
// are those of the chosen text file's first line.
TEST(ImportConfigFile, MapperSavesLoadsAndReportsTheTitlesOfTheTextFile) {
    const testsupport::TempDir dir("imcf");
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    CProjectTxtFile record;
    record.SetTxtName("Scanner 1");
    record.SetSeparate(";");
    record.SetDataFormat("yyyy-mm-dd hh:nn:ss");
    record.SetHeadLineIsIgnore(true);
    record.SetColumnMapIE({{0, "RecordTime"}, {2, "RxLev"}});
    const std::string config = dir.Path("a.imcf");
    ASSERT_TRUE(mapper->SaveTxtConfig(config.c_str(), record));
    // Saving into a directory that does not exist must fail.
    EXPECT_FALSE(mapper->SaveTxtConfig(dir.Path("missing/a.imcf").c_str(), record));

    // Titles are trimmed of blanks and of the CR of a CRLF line, an empty title between two
    // separators keeps its column, and an empty file gives no titles.
    struct Case {
        const char* firstLine;
        std::vector<const char*> titles;
    } cases[] = {
        {"time; lon ;RxLev\r\n1;2;3\r\n", {"time", "lon", "RxLev"}},
        {"time;lon;RxLev;\n", {"time", "lon", "RxLev"}},  // a trailing separator opens no column
        {"time;;x\n", {"time", "", "x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::string text = dir.Path("t.txt");
        testsupport::WriteFile(text, c.firstLine);
        CProjectTxtFile loaded;
        loaded.SetTxtPath(text.c_str());
        CString error;
        // The same config is loaded for each text file, and the load succeeds even when the text
        // file is empty.
        ASSERT_TRUE(mapper->LoadTxtConfig(config.c_str(), loaded, &error)) << error.GetString();
        EXPECT_EQ(loaded.GetTxtName(), "Scanner 1");
        EXPECT_EQ(loaded.GetColumnMapIE(), record.GetColumnMapIE());
        std::vector<CString> titles;
        // Titles are collected in the iteration order of GetColumnTitle, which pairs each column
        // with its title.
        for (const auto& [column, title] : loaded.GetColumnTitle()) titles.push_back(title);
        ASSERT_EQ(titles.size(), c.titles.size()) << c.firstLine;
        for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(titles[i], c.titles[i]) << c.firstLine;
    }

    CProjectTxtFile other;
    CString error;
    EXPECT_FALSE(mapper->LoadTxtConfig(dir.Path("none.imcf").c_str(), other, &error));
    EXPECT_FALSE(error.IsEmpty());
}
