/*
 * Tests that read numeric values out of an in-memory log stream: per-row columns, lists of present
 * values and record times. They also cover looking up IEs by name or number, which IEs a stream
 * lists, and default bins taken from an IE's table range. The fixture loads a seven-line IE table
 * into the global g_project and creates a stream naming four of those IEs. Each test then appends
 * rows through AddRow. TearDown empties the project's tables so that this global state does not
 * reach later tests. A value of −255 stands for no value, both in IEs and in the record time.
 */
#include "viz/StreamValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/tables/IETable.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"

namespace viz {
namespace {

// A small table of its own: a float with a range, a short without one, a
// 32-bit integer, a bool and a text.
class StreamValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto ies = std::make_shared<CIETable>();
        CString error;
        // Each line gives the IE number, name, value type, unit, min, max and group, with "-"
        // meaning none. So Quality ends up with no range and an empty unit.
        ASSERT_TRUE(ies->LoadText("2 RecordTime 5 s - - Independent/Time\n"
                                  "2379 Longitude 5 deg -180 180 Independent/Position\n"
                                  "100 Level 5 dBm -140 -44 LTE/Serving\n"
                                  "101 Quality 3 - - - LTE/Serving\n"
                                  "102 Identity 4 - 0 503 LTE/Serving\n"
                                  "103 Flag 1 - - - LTE/Serving\n"
                                  "104 Label 2 - - - LTE/Serving\n",
                                  "t.txt", &error))
            << error.GetString();
        g_project.SetTables({ies, std::make_shared<CEventTable>()});
        stream.reset(CStreamManagerCreator::CreateStreamManager()->CreateStream("s", 1));
        // Longitude and Flag are left out, so Carries is false for Longitude. NumericIEs then
        // returns only Identity, Level and Quality, leaving out the text IE Label.
        for (const char* n : {"Level", "Quality", "Identity", "Label"}) stream->AddIEName(n);
    }
    void TearDown() override { g_project.SetTables({}); }

    CMemDataRow& AddRow(double time) {
        auto* row = new CMemDataRow;
        row->SetRecordTime(time);
        auto& rows = stream->GetRows();
        // Each row is keyed by its 1-based position, one past the current row count.
        rows.emplace(static_cast<int>(rows.size()) + 1, row);
        return *row;
    }

    std::unique_ptr<IDataStream> stream;
};

TEST_F(StreamValuesTest, ColumnsReadEachTypeAndTheNoValueCode) {
    CMemDataRow& a = AddRow(100);
    a.AddIE(100, FloatFieldValue(-85.5f));
    a.AddIE(101, ShortFieldValue(-12));
    a.AddIE(102, IntFieldValue(307));
    a.AddIE(103, BoolFieldValue(true));
    a.AddIE(104, MakeTextFieldValue("x"));
    CMemDataRow& b = AddRow(101);
    // The −255 no-value code reads as NaN for the float here and for the integer in Identity.
    b.AddIE(100, FloatFieldValue(-255.0f));  // no value
    b.AddIE(102, IntFieldValue(-255));
    b.QuickAddIE(101, ShortFieldValue(3));
    b.QuickAddIE(101, ShortFieldValue(4));  // a second value of the same IE: the first counts
    // A row with no IEs and a −255 time gives NaN in every column and in ReadTimes.
    AddRow(-255);                            // nothing at all, and no time

    // IE 100 is asked for twice, and 999 is in no table; each still gets a column as long as the
    // rows, all NaN for 999.
    const int ies[] = {100, 101, 102, 103, 104, 100, 999};
    const auto c = ReadColumns(stream->GetRows(), ies);
    ASSERT_EQ(c.size(), 7u);
    for (const auto& column : c) ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(c[0][0], -85.5);
    EXPECT_TRUE(std::isnan(c[0][1]));
    EXPECT_EQ(c[1][0], -12);
    EXPECT_EQ(c[1][1], 3);
    EXPECT_EQ(c[2][0], 307);
    EXPECT_TRUE(std::isnan(c[2][1]));
    EXPECT_EQ(c[3][0], 1);
    EXPECT_TRUE(std::isnan(c[4][0]));  // texts are no numbers
    EXPECT_EQ(c[5][0], c[0][0]) << "an IE asked for twice";
    for (const auto& column : c) EXPECT_TRUE(std::isnan(column[2]));
    EXPECT_TRUE(std::isnan(c[6][0]));

    // Present values drop the NaN entries and keep row order, so the text IE yields an empty list.
    const auto present = ReadPresentValues(stream->GetRows(), ies);
    EXPECT_EQ(present[0], std::vector<double>{-85.5});
    EXPECT_EQ(present[1], (std::vector<double>{-12, 3}));
    EXPECT_TRUE(present[4].empty());
    EXPECT_EQ(present[5], present[0]);

    const auto times = ReadTimes(stream->GetRows());
    EXPECT_EQ(times[0], 100);
    EXPECT_TRUE(std::isnan(times[2]));
}

TEST_F(StreamValuesTest, StatisticsOfASmallStream) {
    // Levels of twelve rows, two without one; worked out by hand below.
    const double levels[] = {-90, -101, -255, -75, -60, -118, -82, -255, -95, -70, -88, -66};
    for (size_t i = 0; i < std::size(levels); ++i) {
        CMemDataRow& row = AddRow(1000 + static_cast<double>(i));
        row.AddIE(100, FloatFieldValue(static_cast<float>(levels[i])));
    }
    IERef level;
    std::string error;
    ASSERT_TRUE(FindIE("Level", level, error)) << error;
    const int ies[] = {level.number};
    const auto values = ReadPresentValues(stream->GetRows(), ies);
    // Passing the stream's 12 rows as the total counts the two −255 rows as missing: 2/12.
    const Summary s = Summarize(values[0], stream->GetRows().size());
    // Sorted: -118 -101 -95 -90 -88 -82 -75 -70 -66 -60 (10 values).
    EXPECT_EQ(s.rows, 12u);
    EXPECT_EQ(s.count, 10u);
    EXPECT_NEAR(s.missing, 100.0 * 2 / 12, 1e-12);
    EXPECT_EQ(s.min, -118);
    EXPECT_EQ(s.max, -60);
    EXPECT_DOUBLE_EQ(s.mean, -845.0 / 10);
    EXPECT_DOUBLE_EQ(s.median, -85);                   // (-88 + -82) / 2
    // Ranks use count − 1 = 9: 0.05 × 9 = 0.45 lies between −118 and −101, a gap of 17, and 0.95 ×
    // 9 = 8.55 lies between −66 and −60, a gap of 6.
    EXPECT_DOUBLE_EQ(s.p5, -118 + 0.45 * 17);          // rank 0.45
    EXPECT_DOUBLE_EQ(s.p95, -66 + 0.55 * 6);           // rank 8.55
    // Default bins from the table's range -140..-44: < -120, [-120,-100),
    // [-100,-80), [-80,-60), >= -60.
    const Bins bins = DefaultBins(level, s);
    EXPECT_EQ(bins.Thresholds(), (std::vector<double>{-120, -100, -80, -60}));
    EXPECT_EQ(bins.Counts(values[0]), (std::vector<size_t>{0, 2, 4, 3, 1}));
    // Ten values make each count worth exactly 10 percent, so no rounding adjustment happens.
    EXPECT_EQ(Shares(bins.Counts(values[0])), (std::vector<double>{0, 20, 40, 30, 10}));
}

TEST_F(StreamValuesTest, IEsByNameOrNumberAndWhatTheStreamCarries) {
    IERef ie;
    std::string error;
    // A number text resolves to that IE, here Identity with its table range 0..503.
    ASSERT_TRUE(FindIE("102", ie, error));
    EXPECT_EQ(ie.name, "Identity");
    EXPECT_TRUE(ie.hasRange);
    EXPECT_EQ(ie.max, 503);
    EXPECT_TRUE(Carries(*stream, ie));
    ASSERT_TRUE(FindIE("Quality", ie, error));
    EXPECT_FALSE(ie.hasRange);
    EXPECT_EQ(ie.unit, "");
    ASSERT_TRUE(FindIE("Longitude", ie, error));
    EXPECT_EQ(ie.unit, "deg");
    EXPECT_FALSE(Carries(*stream, ie));

    struct Refusal {
        const char* text;
        const char* told;
    };
    // The refused cases are: an unknown name, a number with no table entry, a text IE, the
    // record-time IE and an empty text.
    for (const Refusal& r : {Refusal{"Nothing", "no IE named Nothing"}, Refusal{"55", "no IE named 55"},
                             Refusal{"Label", "IE Label holds texts"},
                             Refusal{"RecordTime", "holds the record time"},
                             Refusal{"", "no IE named"}}) {
        EXPECT_FALSE(FindIE(r.text, ie, error)) << r.text;
        EXPECT_NE(error.find(r.told), std::string::npos) << error;
    }

    std::vector<std::string> names;
    for (const IERef& n : NumericIEs(*stream)) names.push_back(n.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Identity", "Level", "Quality"}));

    // Without a range in the table, bins follow the values.
    ASSERT_TRUE(FindIE("Quality", ie, error));
    const double q[] = {-20, 0, 30};
    // Quality has no range, so the bins come from the summary's min −20 and max 30.
    EXPECT_EQ(DefaultBins(ie, Summarize(q)).Thresholds(), (std::vector<double>{-10, 0, 10, 20}));
}

TEST(TimeTextTest, DatesAndTimesOfDay) {
    EXPECT_EQ(TimeText(NAN), "none");
    // 3723.5 seconds is 1 hour, 2 minutes and 3.5 seconds, shown as hours, minutes, seconds and
    // milliseconds.
    EXPECT_EQ(TimeText(3723.5), "01:02:03.500");
}

}  // namespace
}  // namespace viz
