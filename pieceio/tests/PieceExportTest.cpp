/*
 * Checks the text that pieceio::ExportPieceFile writes, by exporting to a temporary file and
 * comparing the whole file read back. For each piece in the chain it expects a bounds record, then
 * the perimeter lines, then the internal lines. Each line record is followed by its point records,
 * and every record ends in CR LF. The cases pin the number formats and the flag bits of lines and
 * points. They also pin a return of 1 on success and 0 on failure, and a decimal point that stays
 * a point under a comma locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "PieceFile.h"
#include "PieceTestUtil.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

using namespace pieceio_test;
using namespace testsupport;

std::string Export(const P_PIECE* piece) {
    TempFile file("export.txt");
    EXPECT_EQ(pieceio::ExportPieceFile(piece, file.c_str()), 1);
    return ReadFile(file.path());
}

// An unset extent writes as zeros, a perimeter line has flag 0x0001, and a point with attribute 0
// writes 0x0000; points come out in the order they were added.
TEST(PieceExportTest, SquarePieceWritesBoundsLineAndFourPoints) {
    P_PIECE piece;
    P_LINE* line = piece.AddLine(P_MOD_NONE, -1, nullptr);
    AddPoint(line, 0, 0);
    AddPoint(line, 10, 0);
    AddPoint(line, 10, 10);
    AddPoint(line, 0, 10);
    EXPECT_EQ(Export(&piece),
              "<bounds> 0.000000, 0.000000, 0.000000, 0.000000\r\n"
              "<line> 0x0001\r\n"
              "<point> 0.0000, 0.0000, 0x0000\r\n"
              "<point> 10.0000, 0.0000, 0x0000\r\n"
              "<point> 10.0000, 10.0000, 0x0000\r\n"
              "<point> 0.0000, 10.0000, 0x0000\r\n");
}

// Extents go out in the order 2, 3, 0, 1, each cut toward zero to a whole number and divided by
// 10000. So 1.5 prints 0.000100, 250000 prints 25.000000, 12345.9 becomes 12345 and prints
// 1.234500, and -6789.99 prints -0.678900.
TEST(PieceExportTest, BoundsAreE3E4E1E2TruncatedInTenThousandths) {
    P_PIECE piece;
    piece.SetExtent(0, 12345.9);
    piece.SetExtent(1, -6789.99);
    piece.SetExtent(2, 1.5);
    piece.SetExtent(3, 250000);
    EXPECT_EQ(Export(&piece), "<bounds> 0.000100, 25.000000, 1.234500, -0.678900\r\n");
}

// One case: a builder that adds to an empty piece, and the exact records expected after its bounds
// record.
struct FlagCase {
    const char* name;
    std::function<void(P_PIECE&)> build;
    const char* records;  // everything after the bounds record
};

// Line flags are 0x0001 for perimeter, 0x0002 for internal, 0x0004 for internal type 71, 0x0010
// for type 68 and 0x0008 for marked. A perimeter gets the marked bit from status 0x32 but not from
// 0x21. An internal gets it from status 2, so a marked type 68 internal is 0x0002|0x0010|0x0008 =
// 0x001a. Point flags hold the attribute's low three bits plus 0x0008 for option 9, so attribute 5
// with the option gives 0x000d and attribute 0x1b keeps only 0x3.
TEST(PieceExportTest, LineAndPointFlags) {
    const FlagCase cases[] = {
        {"marked perimeter",
         [](P_PIECE& p) { p.AddLine(P_MOD_NONE, -1, nullptr)->SetStatus(0x32); },
         "<line> 0x0009\r\n"},
        {"other status codes are not marked",
         [](P_PIECE& p) { p.AddLine(P_MOD_NONE, -1, nullptr)->SetStatus(0x21); },
         "<line> 0x0001\r\n"},
        {"plain internal", [](P_PIECE& p) { p.AddInternal(P_MOD_NONE, -1, ""); },
         "<line> 0x0002\r\n"},
        {"internal type 71", [](P_PIECE& p) { p.AddInternal(P_MOD_NONE, -1, "")->SetType(71); },
         "<line> 0x0006\r\n"},
        {"internal type 68", [](P_PIECE& p) { p.AddInternal(P_MOD_NONE, -1, "")->SetType(68); },
         "<line> 0x0012\r\n"},
        {"marked internal type 68",
         [](P_PIECE& p) {
             P_INTERNAL* l = p.AddInternal(P_MOD_NONE, -1, "");
             l->SetType(68);
             l->SetStatus(2);
         },
         "<line> 0x001a\r\n"},
        {"point attribute 5 with option 9",
         [](P_PIECE& p) { AddPoint(p.AddLine(P_MOD_NONE, -1, nullptr), 1, 2, 5, true); },
         "<line> 0x0001\r\n<point> 1.0000, 2.0000, 0x000d\r\n"},
        {"point option 9 alone",
         [](P_PIECE& p) { AddPoint(p.AddInternal(P_MOD_NONE, -1, ""), 1, 2, 0, true); },
         "<line> 0x0002\r\n<point> 1.0000, 2.0000, 0x0008\r\n"},
        // An attribute wider than three bits must not pass for the option.
        {"wide attribute",
         [](P_PIECE& p) { AddPoint(p.AddLine(P_MOD_NONE, -1, nullptr), 1, 2, 0x1b); },
         "<line> 0x0001\r\n<point> 1.0000, 2.0000, 0x0003\r\n"},
        {"four decimals",
         [](P_PIECE& p) { AddPoint(p.AddLine(P_MOD_NONE, -1, nullptr), 1.23456, -0.00004); },
         "<line> 0x0001\r\n<point> 1.2346, -0.0000, 0x0000\r\n"},
    };
    // No builder sets an extent, so every case shares this all-zero bounds record.
    const std::string bounds = "<bounds> 0.000000, 0.000000, 0.000000, 0.000000\r\n";
    for (const FlagCase& c : cases) {
        P_PIECE piece;
        c.build(piece);
        // The case name goes into the failure message to tell which row broke.
        EXPECT_EQ(Export(&piece), bounds + c.records) << c.name;
    }
}

// The internal is added first yet written last, because within a piece perimeter lines come before
// internals. The second piece then follows with its own bounds record, where extent 0 of 10000
// fills the third field as 1.000000.
TEST(PieceExportTest, ChainWritesPiecesInOrderPerimeterBeforeInternal) {
    P_PIECE first;
    P_INTERNAL* internal = first.AddInternal(P_MOD_NONE, -1, "");
    internal->SetType(71);
    AddPoint(internal, 5, 5);
    AddPoint(first.AddLine(P_MOD_NONE, -1, nullptr), 1, 1, 1);
    AddPoint(first.AddLine(P_MOD_NONE, -1, nullptr), 2, 2, 2);
    P_PIECE* second = first.NewPiece();
    first.SetNext(second);
    second->SetExtent(0, 10000);
    AddPoint(second->AddLine(P_MOD_NONE, -1, nullptr), 3, 3);
    EXPECT_EQ(Export(&first),
              "<bounds> 0.000000, 0.000000, 0.000000, 0.000000\r\n"
              "<line> 0x0001\r\n"
              "<point> 1.0000, 1.0000, 0x0001\r\n"
              "<line> 0x0001\r\n"
              "<point> 2.0000, 2.0000, 0x0002\r\n"
              "<line> 0x0006\r\n"
              "<point> 5.0000, 5.0000, 0x0000\r\n"
              "<bounds> 0.000000, 0.000000, 1.000000, 0.000000\r\n"
              "<line> 0x0001\r\n"
              "<point> 3.0000, 3.0000, 0x0000\r\n");
}

// Every failing target returns 0: a path in a missing folder (which must leave no file behind), a
// folder, a null path and, where the system has it, /dev/full. /dev/full opens but refuses writes,
// so that failure only shows when the data is written or flushed.
TEST(PieceExportTest, FailuresReturnZero) {
    P_PIECE piece;
    AddPoint(piece.AddLine(P_MOD_NONE, -1, nullptr), 1, 1);
    const TempDir tmp("piece");
    const std::string missing = tmp.Path("nodir/piece.txt");
    EXPECT_EQ(pieceio::ExportPieceFile(&piece, missing.c_str()), 0);
    EXPECT_FALSE(FileExists(missing));
    EXPECT_EQ(pieceio::ExportPieceFile(&piece, "/tmp"), 0);
    EXPECT_EQ(pieceio::ExportPieceFile(&piece, nullptr), 0);
    // A full disk is a failed export, not a written one.
    if (FileExists("/dev/full")) {
        EXPECT_EQ(pieceio::ExportPieceFile(&piece, "/dev/full"), 0);
    }
}

// Restores the process locale when the test ends.
class LocaleGuard {
public:
    // setlocale returns a pointer that a later call may overwrite, so the current name is copied
    // into a string before the test changes the locale.
    LocaleGuard() : m_saved(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard() { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

// Under a locale whose decimal point is a comma, export must still write points, and extent 2 of
// 15000 shows as 1.500000. The test is skipped where that locale is not installed.
TEST(PieceExportTest, DecimalPointWhateverTheLocale) {
    LocaleGuard guard;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    P_PIECE piece;
    piece.SetExtent(2, 15000);
    AddPoint(piece.AddLine(P_MOD_NONE, -1, nullptr), 1.25, -2.5);
    const std::string text = Export(&piece);
    EXPECT_EQ(text,
              "<bounds> 1.500000, 0.000000, 0.000000, 0.000000\r\n"
              "<line> 0x0001\r\n"
              "<point> 1.2500, -2.5000, 0x0000\r\n");

    TempFile file("locale.txt");
    WriteFile(file.path(), text);
    P_PIECE back;
    // Reading the text back under the same locale checks that import also parses point decimals.
    ASSERT_EQ(pieceio::ImportPieceFile(&back, file.c_str()), &back);
    EXPECT_EQ(back.GetFirstLine()->GetFirstPoint()->GetX(), 1.25);
    EXPECT_EQ(back.GetFirstLine()->GetFirstPoint()->GetY(), -2.5);
    // The caller's locale is untouched.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

}  // namespace
