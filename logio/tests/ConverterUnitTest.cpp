// The IE writer (value codes, selection, registration with the stream) and
// the position operations of converter units.
#include "logio/convert/ConverterUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/host/Factory.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "testsupport/TempFiles.h"

namespace {

// IEs of the system table used here, with their field types.
constexpr int kShortIE = 499;   // PCCPCH_RSCP, 16-bit
// The selection tests use kIEUARFCN for this same number, so selecting "UARFCN" also selects
// kIntIE.
constexpr int kIntIE = 147;     // UARFCN, 32-bit
constexpr int kFloatIE = 1034;  // TrCHBLER_1, float
constexpr int kTextIE = 35;     // MsgName

// Every named entry gets 1.5 and 2.5 as its two numbers, so a test can see them copied into the
// writer's selected-id table. A repeated name overwrites the same key.
ImpIESettingMap Selection(std::initializer_list<const char*> names) {
    ImpIESettingMap m;
    for (const char* n : names) m[n] = struct_ImpIESetting{n, 1.5, 2.5};
    return m;
}

// Each test starts with the writer bound to a fresh stream state and row in filter mode 0, where
// every IE is written. SetRow later swaps only the row, so registrations in the stream carry over
// between rows.
struct WriterFixture : ::testing::Test {
    void SetUp() override {
        g_sysProject.GetIETable();  // the field types rows go by
        writer.SetContext(&stream, 0, &row);
    }
    int Int(int ie) {
        uniFieldValue v{};
        EXPECT_EQ(row.GetIEValueByID(ie, v), 1) << "IE " << ie;
        return v.iValue;
    }
    float Float(int ie) {
        uniFieldValue v{};
        EXPECT_EQ(row.GetIEValueByID(ie, v), 1) << "IE " << ie;
        return v.fValue;
    }
    ImportStreamState stream;
    CMemDataRow row;
    IEWriter writer;
};

// The code decides what is written, not the value. kCodeAbsent writes nothing, kCodeInvalid writes
// kNoValue whatever the value, and any other code, including 0 and kNoValue itself, writes the
// value unchanged.
TEST_F(WriterFixture, CodesDecideWhatIsWritten) {
    struct Case {
        int code, value;
        bool written;
        int expected;
    } cases[] = {{kCodeAbsent, 7, false, 0},
                 {kCodeInvalid, 7, true, kNoValue},
                 {kNoValue, kNoValue, true, kNoValue},
                 {12, 12, true, 12},
                 {0, 0, true, 0}};
    for (const Case& c : cases) {
        // A fresh row per case, so a cell left by an earlier case cannot satisfy a later lookup.
        CMemDataRow r;
        writer.SetRow(&r);
        writer.WriteCoded(c.code, c.value, kIntIE);
        writer.WriteFloatCoded(static_cast<float>(c.code), static_cast<float>(c.value), kFloatIE);
        uniFieldValue v{};
        ASSERT_EQ(r.GetIEValueByID(kIntIE, v), c.written ? 1 : 0) << c.code;
        if (c.written) {
            EXPECT_EQ(v.iValue, c.expected);
        }
        ASSERT_EQ(r.GetIEValueByID(kFloatIE, v), c.written ? 1 : 0) << c.code;
        if (c.written) {
            EXPECT_EQ(v.fValue, static_cast<float>(c.expected));
        }
    }
    // Raw fields of the units.
    EXPECT_EQ(CodeTdU16(65534), kCodeInvalid);
    EXPECT_EQ(CodeTdU16(65535), kCodeAbsent);
    EXPECT_EQ(CodeTdU16(65533), 65533);
    EXPECT_EQ(CodeTdU8(254), kCodeInvalid);
    EXPECT_EQ(CodeTdU8(255), kCodeAbsent);
    // The GSM codings use their own absent code, kCodeGsmAbsent, and a raw 300, outside the 8-bit
    // range, also counts as absent.
    EXPECT_EQ(CodeGsmU16(65534), kCodeInvalid);
    EXPECT_EQ(CodeGsmU16(65535), kCodeGsmAbsent);
    EXPECT_EQ(CodeGsmU8(300), kCodeGsmAbsent);
    EXPECT_EQ(CodeGsmU8(254), kCodeInvalid);
    EXPECT_EQ(CodeLevel16(32767), kNoValue);
    // A TD-SCDMA field of raw 65534 is written as -255; 65535 leaves the cell empty.
    CMemDataRow r;
    writer.SetRow(&r);
    // The raw 65534 passed as value is not what lands: the invalid code turns it into kNoValue.
    // 65535 becomes kCodeAbsent, so kShortIE is left out.
    writer.WriteCoded(CodeTdU16(65534), 65534, kIntIE);
    writer.WriteCoded(CodeTdU16(65535), 65535, kShortIE);
    uniFieldValue v{};
    ASSERT_EQ(r.GetIEValueByID(kIntIE, v), 1);
    EXPECT_EQ(v.iValue, kNoValue);
    EXPECT_EQ(r.GetIEValueByID(kShortIE, v), 0);
}

// WriteValue ignores the selection, so only its write lands. The three IfSelected writes are
// dropped because nothing is selected, and only kIntIE is registered with the stream.
TEST_F(WriterFixture, FilterModeOneWithAnEmptySelectionLetsOnlyUnfilteredWritesThrough) {
    const ImpIESettingMap none;
    writer.SetSelection(&none);
    writer.SetFilterMode(kFilterSelected);
    writer.WriteValue(kIntIE, IntFieldValue(5));
    writer.WriteCodedIfSelected(3, 3, kShortIE);
    writer.WriteFloatCodedIfSelected(2.5f, 2.5f, kFloatIE);
    writer.WriteTextIfSelected("x", 1, kTextIE);
    EXPECT_EQ(row.GetIECount(), 1);
    EXPECT_EQ(Int(kIntIE), 5);
    EXPECT_FALSE(writer.IsSelectedId(kIntIE));
    EXPECT_FALSE(writer.IsSelectedName("L3"));
    EXPECT_EQ(stream.ieNumbers, (std::set<int>{kIntIE}));
}

// Names are resolved to IE numbers through the system table and unknown ones are dropped.
// IsSelectedName checks the names as given, so "L3" answers true although it has no number.
TEST_F(WriterFixture, SelectionIsByNumberFromTheSystemTableAndFilterNumberStandsIn) {
    const ImpIESettingMap sel = Selection({"UARFCN", "NoSuchIE", "L3"});
    writer.SetSelection(&sel);
    writer.SetFilterMode(kFilterSelected);
    ASSERT_EQ(writer.GetSelectedIds().size(), 1u);  // unknown names are dropped
    const auto& entry = writer.GetSelectedIds().at(kIEUARFCN);
    EXPECT_EQ(entry.strName, "UARFCN");
    EXPECT_EQ(entry.dFirst, 1.5);
    EXPECT_EQ(entry.dSecond, 2.5);
    EXPECT_TRUE(writer.IsSelectedName("L3"));
    EXPECT_FALSE(writer.IsSelectedName("Event"));

    writer.WriteCodedIfSelected(9, 9, kShortIE);             // not selected
    writer.WriteCodedIfSelected(9, 9, kShortIE, kIEUARFCN);  // selected through 147
    writer.WriteFloatCodedIfSelected(1.f, 1.f, kFloatIE, kIEUARFCN);
    writer.WriteCodedIfSelected(4, 4, kIEUARFCN);
    // Three IEs land: kShortIE and kFloatIE, both let through by the filter number kIEUARFCN
    // passed last, and UARFCN itself. The first kShortIE write, without a filter number, was
    // dropped.
    EXPECT_EQ(row.GetIECount(), 3);
    EXPECT_EQ(Int(kIEUARFCN), 4);
    // Any other filter mode writes every IE.
    writer.SetFilterMode(0);
    EXPECT_TRUE(writer.IsSelectedId(kIntIE));
    EXPECT_TRUE(writer.IsSelectedName("Event"));
}

// Each IE that lands in a row goes into the stream's number set, bit set and name set once,
// however often it is written. A dropped write registers nothing, but an invalid code still writes
// kNoValue and so registers.
TEST_F(WriterFixture, EveryWrittenIEIsRegisteredOnceByNumberAndName) {
    writer.WriteValue(kIEUARFCN, IntFieldValue(1));
    writer.WriteValue(kIEUARFCN, IntFieldValue(2));
    writer.WriteCoded(kCodeAbsent, 0, kShortIE);  // not written, not registered
    writer.WriteFloatCoded(kCodeInvalidF, 0, kFloatIE);
    EXPECT_EQ(stream.ieNumbers, (std::set<int>{kIEUARFCN, kFloatIE}));
    EXPECT_TRUE(stream.ieBits.Test(kIEUARFCN));
    EXPECT_FALSE(stream.ieBits.Test(kShortIE));
    EXPECT_EQ(stream.ieNames.count("UARFCN"), 1u);
    EXPECT_EQ(stream.ieNames.count("TrCHBLER_1"), 1u);
    EXPECT_EQ(stream.ieNames.count("PCCPCH_RSCP"), 0u);
    // The five names every stream starts with.
    for (const char* n : {"MessageID", "RecordTime", "Longitude", "Latitude", "RecordID"})
        EXPECT_EQ(stream.ieNames.count(n), 1u) << n;
}

// Exactly the given length is taken from a buffer with no terminator, and the stored text ends
// there. An empty string still creates the IE, but a null pointer does not.
TEST_F(WriterFixture, TextsAreCopiedZeroTerminatedAndAnEmptyOneIsKept) {
    const char bytes[] = {'a', 'b', 'c', 'd'};
    writer.WriteTextIfSelected(bytes, 3, kTextIE);
    CString text;
    ASSERT_TRUE(row.GetIEValueText(kTextIE, text));
    EXPECT_EQ(text, "abc");

    CMemDataRow r;
    writer.SetRow(&r);
    writer.WriteTextIfSelected("", 0, kTextIE);
    ASSERT_TRUE(r.GetIEValueText(kTextIE, text));
    EXPECT_EQ(text, "");
    writer.WriteTextIfSelected(nullptr, 0, kIERecordText);
    EXPECT_FALSE(r.HasIE(kIERecordText));
}

// BlankIfPresent goes by the stream's registrations, not by the current row. kIntIE was written to
// the previous row, so the new row gets kNoValue for it, while kShortIE, never written, stays out.
TEST_F(WriterFixture, BlankIfPresentWritesTheEmptyValueOfIEsTheStreamUses) {
    writer.WriteValue(kIntIE, IntFieldValue(3));
    CMemDataRow next;
    writer.SetRow(&next);
    writer.BlankIfPresent(kIntIE, MEMTABLE_FIELD_INT);
    writer.BlankIfPresent(kShortIE, MEMTABLE_FIELD_SHORT);  // never used: not written
    uniFieldValue v{};
    ASSERT_EQ(next.GetIEValueByID(kIntIE, v), 1);
    EXPECT_EQ(v.iValue, kNoValue);
    EXPECT_EQ(next.GetIECount(), 1);
}

// An empty selection map switches the writer to basic-only; a non-empty one clears that and
// resolves its names into selected ids.
TEST(ConverterUnitTest, AnEmptySelectionMeansBasicOnly) {
    ConverterUnit unit;
    const ImpIESettingMap none, sel = Selection({"UARFCN"});
    unit.SetIESelection(&none);
    EXPECT_TRUE(unit.Writer().IsBasicOnly());
    unit.SetIESelection(&sel);
    EXPECT_FALSE(unit.Writer().IsBasicOnly());
    EXPECT_EQ(unit.Writer().GetSelectedIds().count(kIEUARFCN), 1u);
}

// StepDistance measures from the previous valid fix kept in the stream state and stores the result
// in dLastStepDistance. An invalid coordinate returns 0 and clears the previous fix, so the next
// valid one counts as a first fix again.
TEST(ConverterUnitTest, StepDistanceStartsAtZeroAndRestartsAfterAnInvalidFix) {
    ConverterUnit unit;
    ImportStreamState s;
    EXPECT_EQ(unit.StepDistance(116.0, 39.0, s), 0);  // first fix
    const double d = unit.StepDistance(116.001, 39.0, s);
    // The bound 80 fits 0.001° of longitude at latitude 39°, about 86 m on the Earth's surface.
    EXPECT_NEAR(d, CalDistance(116.001, 39.0, 116.0, 39.0), 1e-9);
    EXPECT_GT(d, 80);
    EXPECT_EQ(s.dLastStepDistance, d);
    EXPECT_EQ(unit.StepDistance(200, 39.0, s), 0);  // invalid: forgets the previous point
    EXPECT_EQ(s.dPrevLongitude, kNoValueD);
    EXPECT_EQ(unit.StepDistance(116.0, 39.0, s), 0);
    EXPECT_EQ(unit.StepDistance(116.0, std::nan(""), s), 0);
    EXPECT_EQ(s.dPrevLatitude, kNoValueD);

    // Where -1 marks a missing fix, (200, 30) is a fix.
    ImportStreamState t;
    EXPECT_EQ(unit.StepDistanceSentinel(200, 30, t), 0);
    EXPECT_GT(unit.StepDistanceSentinel(200.001, 30, t), 0);
    EXPECT_EQ(unit.StepDistanceSentinel(-1, 30, t), 0);
    EXPECT_EQ(t.dPrevLongitude, kNoValueD);
    EXPECT_EQ(unit.StepDistanceSentinel(200, 30, t), 0);
}

// Counts the lookups of the project's mapper.
class CountingMapper : public IDBMapper {
public:
    explicit CountingMapper(IDBMapper* inner) : m_inner(inner) {}
    bool HasTable(const CString& t) override { return m_inner->HasTable(t); }
    bool GetSitePosition(int protocol, unsigned int key, double& lon, double& lat) override {
        keys.push_back(key);
        return m_inner->GetSitePosition(protocol, key, lon, lat);
    }
    bool SetSitePosition(unsigned int key, double lon, double lat) override {
        return m_inner->SetSitePosition(key, lon, lat);
    }
    bool SaveTxtConfig(const CString& path, const CProjectTxtFile& record) override {
        return m_inner->SaveTxtConfig(path, record);
    }
    bool LoadTxtConfig(const CString& path, CProjectTxtFile& record, CString* error) override {
        return m_inner->LoadTxtConfig(path, record, error);
    }
    std::vector<unsigned int> keys;

private:
    IDBMapper* m_inner;
};

// DistanceToSite keeps the last site key it looked up in nCachedSiteKey and asks the mapper only
// for a different key. Keys -1 and -2, and fixes out of range, return kNoValueD before any lookup.
TEST(ConverterUnitTest, SiteDistanceLooksACellUpOnceThroughTheProjectMapper) {
    const testsupport::TempDir tmp("convert");
    CString error;
    // The mapper stores site positions in the open project, so one is created first; after Close
    // at the end, both mapper calls fail.
    ASSERT_TRUE(g_project.Create(tmp.Path("project").c_str(), &error)) << error.GetString();
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    ASSERT_TRUE(mapper->SetSitePosition(1001, 116.3, 39.9));
    ASSERT_TRUE(mapper->SetSitePosition(1002, 500, 39.9));  // a site without a valid place
    CountingMapper counting(mapper);
    ConverterUnit unit;
    unit.SetMapper(&counting);
    ImportStreamState s;

    const double d = unit.DistanceToSite(1001, 116.31, 39.9, s);
    EXPECT_NEAR(d, CalDistance(116.31, 39.9, 116.3, 39.9), 1e-6);
    // 0.01° of longitude at latitude 39.9° is about 854 m, hence the bound 800.
    EXPECT_GT(d, 800);
    EXPECT_NEAR(unit.DistanceToSite(1001, 116.3, 39.91, s), CalDistance(116.3, 39.91, 116.3, 39.9),
                1e-6);
    EXPECT_EQ(counting.keys, (std::vector<unsigned int>{1001}));  // one lookup for one cell
    EXPECT_EQ(s.nCachedSiteKey, 1001);

    // No cell, or no valid fix: no lookup at all.
    EXPECT_EQ(unit.DistanceToSite(static_cast<unsigned>(-1), 116.3, 39.9, s), kNoValueD);
    EXPECT_EQ(unit.DistanceToSite(static_cast<unsigned>(-2), 116.3, 39.9, s), kNoValueD);
    EXPECT_EQ(unit.DistanceToSite(1001, 116.3, 95, s), kNoValueD);
    EXPECT_EQ(counting.keys.size(), 1u);

    // An unknown cell after a known one has no site; so has a site out of range.
    EXPECT_EQ(unit.DistanceToSite(4242, 116.3, 39.9, s), kNoValueD);
    EXPECT_EQ(unit.DistanceToSite(1002, 116.3, 39.9, s), kNoValueD);
    // The sentinel variant tests only -1 on the fix, the site still by range.
    EXPECT_EQ(unit.DistanceToSiteSentinel(1001, -1, 39.9, s), kNoValueD);
    EXPECT_GT(unit.DistanceToSiteSentinel(1001, 116.31, 39.9, s), 800);
    EXPECT_EQ(unit.DistanceToSiteSentinel(1002, 116.31, 39.9, s), kNoValueD);
    // The lookups are 1001, then 4242 and 1002 once each, then 1001 again because it is no longer
    // the cached key, then 1002. The call with the -1 fix asked nothing.
    EXPECT_EQ(counting.keys, (std::vector<unsigned int>{1001, 4242, 1002, 1001, 1002}));
    g_project.Close();
    double lon = 0, lat = 0;
    EXPECT_FALSE(mapper->SetSitePosition(1, 1, 1));  // no project open
    EXPECT_FALSE(mapper->GetSitePosition(PROTOCOL_TDSCDMA, 1001, lon, lat));
}

}  // namespace
