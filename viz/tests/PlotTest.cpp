/*
 * Tests the picture writer and the site table through their public functions, checking the written
 * files rather than internals. The plot tests draw a synthetic street of rows, write PNG, SVG or
 * PDF files into a temporary folder and read them back with cairo and pugixml to check colours,
 * positions, legend texts, file signatures and that refused writes leave no file behind. The sites
 * test installs a small IE table in g_project in SetUp and removes it in TearDown, so Serving can
 * read ECI, EARFCN and PCI from the rows it builds.
 */
#include "viz/Plot.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/tables/IETable.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "testsupport/TempFiles.h"
#include "viz/Sites.h"

namespace viz {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// No range is declared, so each test's own bins decide the colours.
IERef Level() {
    IERef ie;
    ie.number = 100;
    ie.name = "Level";
    ie.unit = "dBm";
    return ie;
}

// Rows a kilometre apart along a street running east, one row a second;
// values given, NaN for none.
PlotData Street(const std::vector<double>& values) {
    PlotData d;
    // A non-ASCII name with <, > and & checks that the title is escaped in the SVG.
    d.stream = "路测 <A&B>";
    d.ie = Level();
    for (size_t i = 0; i < values.size(); ++i) {
        // Times near 1.7e9 seconds lie far beyond the two days that TimeText shows as a clock
        // time.
        d.time.push_back(1.7e9 + static_cast<double>(i));
        d.value.push_back(values[i]);
        d.lon.push_back(116.30 + 0.003 * static_cast<double>(i));
        // Latitude cycles through three values 0.0004 degrees apart, so consecutive rows also
        // differ north-south.
        d.lat.push_back(40.00 + 0.0004 * static_cast<double>(i % 3));
    }
    return d;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // The whole file is read as bytes, so binary formats compare exactly.
    s << in.rdbuf();
    return s.str();
}

struct Pixel {
    int r, g, b;
};

class Png {
public:
    // cairo returns an error surface rather than null on failure; Ok reports it, and the
    // destructor releases the surface either way.
    explicit Png(const std::string& path) : m_surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(m_surface); }
    bool Ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_surface); }
    int Height() const { return cairo_image_surface_get_height(m_surface); }
    Pixel At(int x, int y) const {
        // cairo requires a flush before the pixel data is accessed directly.
        cairo_surface_flush(m_surface);
        const unsigned char* row =
            cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        uint32_t v;
        // Image surfaces store each pixel as a native-endian 32-bit word with red in bits 16 to
        // 23, green 8 to 15 and blue 0 to 7; memcpy reads it without an unaligned load.
        std::memcpy(&v, row + 4 * x, 4);
        return {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
    }

private:
    cairo_surface_t* m_surface;
};

::testing::AssertionResult SameColour(const Pixel& p, const Rgb& c) {
    // Colours are fractions from 0 to 1; a tolerance of 2 per channel allows for rounding between
    // the drawing and the PNG.
    const int r = static_cast<int>(std::lround(c.r * 255)), g = static_cast<int>(std::lround(c.g * 255)),
              b = static_cast<int>(std::lround(c.b * 255));
    if (std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << p.r << "," << p.g << "," << p.b << " is not "
                                         << r << "," << g << "," << b;
}

TEST(PlotTest, EachPointHasItsBinsColourWhereItIsProjected) {
    const TempDir tmp("plot");
    // One value in each of three bins, one without a value, one without a fix.
    PlotData d = Street({-120, -90, -60, NAN, -85});
    // Row 4 keeps its value but loses its fix, so it cannot be drawn.
    d.lon[4] = d.lat[4] = NAN;
    // A value at the same place as the point without one: it lies on top.
    d.time.push_back(1.7e9 + 10);
    d.value.push_back(-95);
    d.lon.push_back(d.lon[3]);
    d.lat.push_back(d.lat[3]);
    // Boundaries -100 and -80 make three bins: -120 falls in bin 0, -90 and -95 in bin 1, -60 in
    // bin 2.
    const Bins bins({-100, -80});
    PlotOptions options;
    const std::string out = tmp.Path("map.png");
    std::string error;
    ASSERT_TRUE(WritePlot(d, bins, options, out, error)) << error;
    const Png png(out);
    ASSERT_TRUE(png.Ok());
    // The default options give 1200 by 900 pixels.
    EXPECT_EQ(png.Width(), 1200);
    EXPECT_EQ(png.Height(), 900);
    // A frame built from the same data and size gives the projection the picture is checked
    // against, so pixel positions can be computed here.
    const MapFrame frame(d, 1200, 900);
    auto at = [&](size_t r) {
        // floor picks the pixel that contains the projected point.
        return png.At(static_cast<int>(std::floor(frame.X(d.lon[r]))),
                      static_cast<int>(std::floor(frame.Y(d.lat[r]))));
    };
    EXPECT_TRUE(SameColour(at(0), bins.Colour(0)));
    EXPECT_TRUE(SameColour(at(1), bins.Colour(1)));
    EXPECT_TRUE(SameColour(at(2), bins.Colour(2)));
    // Row 5 comes after row 3 in the data and must be drawn over it.
    EXPECT_TRUE(SameColour(at(5), bins.Colour(1))) << "over the grey point at the same place";
    // North is up and east is right: the street runs left to right, and the
    // row 0.0004 degrees further north lies higher.
    EXPECT_LT(frame.X(d.lon[0]), frame.X(d.lon[2]));
    EXPECT_LT(frame.Y(d.lat[1]), frame.Y(d.lat[0]));
    // A metre is as long north as east: 0.003 degrees east at 40 degrees
    // north is cos(40) times 0.003 degrees north.
    const double east = frame.X(d.lon[1]) - frame.X(d.lon[0]);
    // Y grows downward, so the southern latitude minus the northern one is positive.
    const double north = frame.Y(40.0) - frame.Y(40.003);
    EXPECT_NEAR(east / north, std::cos(40.0 * M_PI / 180), 1e-3);
    // Ties pixels to metres: the east step must match 0.003 degrees of longitude in metres, within
    // a pixel and a half.
    EXPECT_NEAR(frame.MetresPerPixel() * east, 0.003 * 6371008.8 * M_PI / 180 * std::cos(40.0015 * M_PI / 180),
                frame.MetresPerPixel() * 1.5);
    // Every point lies inside the map area.
    for (size_t r : {0u, 1u, 2u, 3u}) {
        EXPECT_GT(frame.X(d.lon[r]), frame.Left());
        EXPECT_LT(frame.X(d.lon[r]), frame.Left() + frame.Width());
    }

    // The grey of no value where it is alone.
    PlotData grey = Street({NAN, -60});
    ASSERT_TRUE(WritePlot(grey, bins, options, out, error)) << error;
    const Png png2(out);
    const MapFrame frame2(grey, 1200, 900);
    // Without floor, truncation gives the same pixel because both coordinates are positive.
    EXPECT_TRUE(SameColour(png2.At(static_cast<int>(frame2.X(grey.lon[0])), static_cast<int>(frame2.Y(grey.lat[0]))),
                           kNoValueColour));
}

TEST(PlotTest, SvgIsWellFormedAndCarriesTheLegend) {
    const TempDir tmp("plot");
    // Seven rows: two below -100, three in [-100, -80), one above and one without a value.
    const PlotData d = Street({-120, -90, -60, NAN, -85, -85, -101});
    const Bins bins({-100, -80});
    const std::string out = tmp.Path("map.svg");
    std::string error;
    ASSERT_TRUE(WritePlot(d, bins, PlotOptions{}, out, error)) << error;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(out.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    std::vector<std::string> texts;
    // local-name() matches text elements whatever namespace the SVG declares.
    for (const pugi::xpath_node& n : doc.select_nodes("//*[local-name()='text']"))
        texts.push_back(n.node().child_value());
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    for (size_t b = 0; b < bins.Count(); ++b) EXPECT_TRUE(has(bins.Label(b))) << bins.Label(b);
    EXPECT_TRUE(has("no value"));
    EXPECT_TRUE(has("Level (dBm)"));
    // pugixml unescapes entities, so the plain title must come back; unescaped characters would
    // break the parse or this match.
    EXPECT_TRUE(has("路测 <A&B>  ·  Level (dBm)")) << "the title, escaped in the file";
    // The point count may stand alone or inside a longer text.
    EXPECT_TRUE(has("7 points") || std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                    return t.find("7 points") != std::string::npos;
                }));
    // Shares of the 7 points: 2 below -100, 3 in [-100, -80), 1 above, 1 without.
    double sum = 0;
    std::vector<std::string> shares;
    for (const std::string& t : texts)
        if (t.size() > 2 && t.compare(t.size() - 2, 2, " %") == 0) {
            shares.push_back(t);
            sum += std::stod(t);
        }
    EXPECT_EQ(shares, (std::vector<std::string>{"14.3 %", "42.8 %", "28.6 %", "14.3 %"}));
    // The rounded shares must still add up to 100.
    EXPECT_NEAR(sum, 100.0, 1e-9);
}

TEST(PlotTest, EveryKindInEveryFormat) {
    const TempDir tmp("plot");
    PlotData d = Street({-120, -90, -60, NAN, -85, -85, -101, -70});
    d.time[5] += 600;  // a pause: the timeline breaks there
    d.time[6] += 600;
    d.time[7] += 600;
    const Bins bins({-100, -80});
    struct Case {
        PlotKind kind;
        const char* file;
        const char* starts;
    };
    // The file name's ending picks the format, including an upper-case .PNG; each file is checked
    // by its opening bytes.
    const Case cases[] = {{PlotKind::Map, "m.pdf", "%PDF"},       {PlotKind::Cdf, "c.png", "\x89PNG"},
                          {PlotKind::Histogram, "h.svg", "<?xml"}, {PlotKind::Timeline, "t.PNG", "\x89PNG"},
                          {PlotKind::Cdf, "c.pdf", "%PDF"},       {PlotKind::Timeline, "t.svg", "<?xml"}};
    for (const Case& c : cases) {
        PlotOptions options;
        options.kind = c.kind;
        options.width = 640;
        options.height = 480;
        std::string error;
        ASSERT_TRUE(WritePlot(d, bins, options, tmp.Path(c.file), error)) << c.file << ": " << error;
        const std::string bytes = Slurp(tmp.Path(c.file));
        EXPECT_EQ(bytes.compare(0, std::strlen(c.starts), c.starts), 0) << c.file;
    }
    // Exactly six files means each partial file was renamed into place and none was left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path("")), fs::directory_iterator()), 6)
        << "no partial file left";
    const Png png(tmp.Path("c.png"));
    EXPECT_EQ(png.Width(), 640);
    EXPECT_EQ(png.Height(), 480);
}

TEST(PlotTest, OddValuesNamesAndTimesStillMakeAPicture) {
    const TempDir tmp("plot");
    struct Case {
        std::vector<double> values;
        const char* what;
    };
    const Case cases[] = {{{5}, "one value"},
                          {{1e8, 1e8 + 1e-7, 1e8}, "values closer than their size can tell"},
                          {{-3e38, 3e38}, "the ends of a float"},
                          {{0.1, 0.2, 0.30000000000000004}, "tenths"}};
    for (const Case& c : cases) {
        PlotData d = Street(c.values);
        // Invalid bytes and a control character in the title must not produce malformed XML.
        d.stream = "bad \xff\xfe bytes \x01 and a control";
        d.time.front() = 0;  // a time of day beside dates
        for (PlotKind kind : {PlotKind::Map, PlotKind::Cdf, PlotKind::Histogram, PlotKind::Timeline}) {
            PlotOptions options;
            options.kind = kind;
            options.width = 480;
            options.height = 360;
            std::string error;
            const std::string out = tmp.Path("odd.svg");
            // A single boundary at 0 keeps even the extreme values inside some bin.
            ASSERT_TRUE(WritePlot(d, Bins({0}), options, out, error)) << c.what << ": " << error;
            pugi::xml_document doc;
            // Only well-formedness is checked here.
            EXPECT_TRUE(doc.load_file(out.c_str())) << c.what;
        }
    }
    PlotOptions huge;
    // A picture of 9000 by 9000 must be refused with a message that mentions pixels.
    huge.width = huge.height = 9000;
    std::string error;
    EXPECT_FALSE(WritePlot(Street({1}), Bins({0}), huge, tmp.Path("huge.png"), error));
    EXPECT_NE(error.find("pixels"), std::string::npos) << error;
}

TEST(PlotTest, TimelineBreaksAtPausesLongerThanUsual) {
    // The expected values fit ten times the usual step between rows, never below five seconds:
    // steps of 1 give 10, steps of 3 give 30, steps of 0.1 and no times give 5.
    EXPECT_EQ(TimelineGap({0, 1, 2, 3, 40, 41}), 10);
    EXPECT_EQ(TimelineGap({0, 0.1, 0.2, NAN, 0.3}), 5) << "at least five seconds";
    EXPECT_EQ(TimelineGap({}), 5);
    EXPECT_EQ(TimelineGap({0, 3, 6, 9}), 30);
}

TEST(PlotTest, RefusalsLeaveNoPictureBehind) {
    const TempDir tmp("plot");
    const Bins bins({-100, -80});
    const PlotData good = Street({-90, -70});
    std::string error;
    // A picture there already stays as it was when the next one fails.
    const std::string kept = tmp.Path("kept.png");
    ASSERT_TRUE(WritePlot(good, bins, PlotOptions{}, kept, error)) << error;
    const std::string before = Slurp(kept);

    PlotData noFix = Street({-90, -70});
    noFix.lon = {NAN, 0};
    noFix.lat = {40, 0};  // (0, 0) is a receiver without a fix
    PlotData noValue = Street({NAN, NAN});
    PlotData empty = Street({});
    PlotOptions chart;
    chart.kind = PlotKind::Cdf;
    PlotOptions tiny;
    tiny.width = 100;
    struct Case {
        const PlotData* data;
        PlotOptions options;
        std::string path;
        const char* told;
    };
    // Each case must fail with a message containing its text; kept.png is the target of the first
    // four, so its bytes must survive them.
    const Case cases[] = {
        {&noFix, PlotOptions{}, kept, "no valid position fix"},
        {&noValue, chart, kept, "no value of Level"},
        {&empty, PlotOptions{}, kept, "has no rows"},
        {&good, tiny, kept, "--size must lie between"},
        {&good, PlotOptions{}, tmp.Path("picture.gif"), "must end in .png, .svg or .pdf"},
        {&good, PlotOptions{}, tmp.Path("missing/map.png"), "cannot write"},
        {&good, PlotOptions{}, tmp.Path(""), "must end in .png"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePlot(*c.data, bins, c.options, c.path, error)) << c.told;
        EXPECT_NE(error.find(c.told), std::string::npos) << error;
    }
    // A folder with a picture's ending passes the ending check and is refused by PlotFile::Open.
    fs::create_directory(tmp.Path("folder.png"));
    EXPECT_FALSE(WritePlot(good, bins, PlotOptions{}, tmp.Path("folder.png"), error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    // A FIFO would be replaced by the rename, so it must be refused.
    ASSERT_EQ(mkfifo(tmp.Path("pipe.png").c_str(), 0600), 0);
    EXPECT_FALSE(WritePlot(good, bins, PlotOptions{}, tmp.Path("pipe.png"), error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    EXPECT_EQ(Slurp(kept), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.Path(""))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Only the folder, the pipe and the untouched picture may remain, with no partial files.
    EXPECT_EQ(names, (std::vector<std::string>{"folder.png", "kept.png", "pipe.png"}));
}

// The serving site of rows, by identity or by channel and code.
class SitesTest : public ::testing::Test {
protected:
    // Each test gets a fresh IE table holding ECI, EARFCN and PCI, loaded from text; TearDown
    // frees the rows and clears the tables so tests stay independent.
    void SetUp() override {
        auto ies = std::make_shared<CIETable>();
        ASSERT_TRUE(ies->LoadText("33358 ECI 4 - 0 268435455 LTE/S\n33362 EARFCN 4 - 0 65535 LTE/S\n"
                                  "33363 PCI 3 - 0 503 LTE/S\n",
                                  "t.txt"));
        g_project.SetTables({ies, std::make_shared<CEventTable>()});
    }
    void TearDown() override {
        for (auto& [n, row] : rows) delete row;
        g_project.SetTables({});
    }
    void Row(double lon, double lat, int eci, int earfcn, int pci) {
        auto* row = new CMemDataRow;
        // A negative argument leaves that IE out of the row.
        if (eci >= 0) row->AddIE(33358, IntFieldValue(eci));
        if (earfcn >= 0) row->AddIE(33362, IntFieldValue(earfcn));
        // PCI is stored as a short, so the short field type is read as well.
        if (pci >= 0) row->AddIE(33363, ShortFieldValue(static_cast<int16_t>(pci)));
        // Keys 0, 1, 2 and so on make the map's order the order of adding, so rows line up with
        // lons and lats.
        rows.emplace(static_cast<int>(rows.size()), row);
        lons.push_back(lon);
        lats.push_back(lat);
    }
    std::map<int, CMemDataRow*> rows;
    std::vector<double> lons, lats;
};

TEST_F(SitesTest, IdentityFirstThenTheNearestCellOfAChannelAndCode) {
    SiteTable t;
    // Two sites sharing EARFCN 100 and PCI 7, 3 km apart; a third far away.
    t.AddCell("West", "West-1", 116.30, 40.00, 0, {SiteTable::MakeKey(SiteTable::kEci, 1001),
                                                    SiteTable::MakeKey(SiteTable::kEarfcnPci, 100, 7)});
    // West-2 carries the name West, so it joins site 0 as its second sector.
    t.AddCell("West", "West-2", 116.30, 40.00, 120, {SiteTable::MakeKey(SiteTable::kEci, 1002)});
    t.AddCell("East", "East-1", 116.335, 40.00, 240, {SiteTable::MakeKey(SiteTable::kEci, 2001),
                                                       SiteTable::MakeKey(SiteTable::kEarfcnPci, 100, 7)});
    // An unnamed cell forms site 2, keyed by its position.
    t.AddCell("", "Far-1", 118.0, 40.00, NAN, {SiteTable::MakeKey(SiteTable::kEarfcnPci, 300, 9)});
    ASSERT_EQ(t.sites.size(), 3u);
    EXPECT_EQ(t.sites[0].sectors.size(), 2u);
    EXPECT_EQ(t.sites[2].name, "Far-1") << "a site without a name is named by its cells";

    Row(116.331, 40.0, 1002, 100, 7);  // its identity names West, though East is nearer
    Row(116.331, 40.0, -1, 100, 7);    // the code: the nearer of the two
    Row(116.301, 40.0, -1, 100, 7);
    Row(116.301, 40.0, -1, 300, 9);    // the only cell of that code is 145 km away
    Row(NAN, NAN, 1001, -1, -1);       // no fix, no line
    Row(116.301, 40.0, 4242, -1, -1);  // unknown cell
    // Row 1 lies about 341 m from East and 2.64 km from West, so it gets site 1; row 2 lies 85 m
    // from West; row 3's only candidate is about 145 km away and out of range.
    EXPECT_EQ(t.Serving(rows, lons, lats), (std::vector<int>{0, 1, 0, -1, -1, -1}));
}

}  // namespace
}  // namespace viz
