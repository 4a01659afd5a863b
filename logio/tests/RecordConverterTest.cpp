// The record converter: the standard header, coordinates, time span and
// extent, segment boundaries, the GSM switch, generic, event and file mark
// rows and the message IEs.
#include "logio/convert/RecordConverter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/logstore/RecordJson.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/host/Decode.h"
#include "logio/host/Factory.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "testsupport/TempFiles.h"

namespace {

using Records = std::vector<std::unique_ptr<CTestdataBase>>;

// The records of JSON lines (header lines skipped).
Records Parse(const std::vector<std::string>& lines) {
    // A record object is allocated for every line and thrown away unless the line parses as a
    // Record. A line that fails to parse is reported together with its error text.
    Records out;
    for (const std::string& line : lines) {
        auto r = std::make_unique<CTestdataBase>();
        logstore::LogHeader header;
        logstore::JsonLineKind kind;
        std::string error;
        EXPECT_TRUE(logstore::ParseJsonLine(line, header, *r, kind, error)) << error << "\n" << line;
        if (kind == logstore::JsonLineKind::Record) out.push_back(std::move(r));
    }
    return out;
}

Records ParseFile(const std::string& name) {
    // CONVERT_TEST_DATA is the data folder set at build time. A missing file fails this check and
    // gives no records, so the callers' size asserts stop the test.
    std::ifstream in(std::string(CONVERT_TEST_DATA) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return Parse(lines);
}

// Int, Float and Text report a missing IE as a test failure but still return 0 or empty text, so
// the test goes on to its other checks.
int Int(const CMemDataRow& row, int ie) {
    int v = 0;
    EXPECT_TRUE(RowInt(row, ie, v)) << "IE " << ie;
    return v;
}
float Float(const CMemDataRow& row, int ie) {
    float v = 0;
    EXPECT_TRUE(RowFloat(row, ie, v)) << "IE " << ie;
    return v;
}
CString Text(const CMemDataRow& row, int ie) {
    CString t;
    EXPECT_TRUE(row.GetIEValueText(ie, t)) << "IE " << ie;
    return t;
}

// Each IE appears once in the row.
void ExpectNoDuplicates(const CMemDataRow& row) {
    // insert(...).second is false for an IE number already seen, which flags the repeat.
    std::set<int> seen;
    for (int i = 0; i < row.GetIECount(); ++i)
        EXPECT_TRUE(seen.insert(row.GetParamID(i)).second) << "IE " << row.GetParamID(i);
}

// The subclass makes the protected WriteShortHeader callable. It also records each AfterGenericRow
// call, so a test can check that ConvertGenericRecord calls the hook once with the very row it
// returns.
struct Converter : RecordConverter {
    using RecordConverter::WriteShortHeader;
    void AfterGenericRow(CMemDataRow* row, CTestdataBase*, ImportStreamState*, int) override {
        ++afterGeneric;
        lastGeneric = row;
    }
    int afterGeneric = 0;
    CMemDataRow* lastGeneric = nullptr;
};

struct ConvertFixture : ::testing::Test {
    // dTimeOffset is added in seconds to the record time. For example, a record at 36000 s becomes
    // 37000, and one at 5000 ms becomes 1005.
    void SetUp() override {
        stream.nStreamType = 1;
        stream.nLogVersion = 150;
        stream.dTimeOffset = 1000;
    }
    // Converts as the import run does: the next sync number, the row kept.
    CMemDataRow* Convert(CTestdataBase& r, int filterMode = 0) {
        // The sync number is rows.size() + 1 before the new row is stored, giving 1, 2, 3 and so
        // on. A record that converts to null is not stored, so the next record reuses the same
        // number.
        stream.nSync = static_cast<int>(rows.size()) + 1;
        CMemDataRow* row = conv.ConvertTestRecord(&r, &stream.cumulative, &stream, filterMode);
        if (row) rows.emplace_back(row);
        return row;
    }
    Converter conv;
    ImportStreamState stream;
    std::vector<std::unique_ptr<CMemDataRow>> rows;
};

TEST_F(ConvertFixture, TestRecordGetsTheStandardHeaderAndTheStreamItsSpanAndExtent) {
    Records rs = ParseFile("convert_segment.jsonl");
    ASSERT_EQ(rs.size(), 5u);
    // This record is converted with the sync number set by hand to 4, and the row takes it both as
    // its sync value and as its record ID.
    stream.nSync = 4;
    std::unique_ptr<CMemDataRow> row(
        conv.ConvertTestRecord(rs[0].get(), &stream.cumulative, &stream, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetSynFieldValue(), 4);
    EXPECT_EQ(Int(*row, kIERecordID), 4);
    EXPECT_DOUBLE_EQ(row->GetRecordTime(), 36000 + 1000);
    EXPECT_EQ(Float(*row, kIELongitude), 116.0f);
    EXPECT_EQ(Float(*row, kIELatitude), 39.0f);
    EXPECT_EQ(Float(*row, kIEDistance), 0.0f);  // first fix
    EXPECT_EQ(Int(*row, kIETimeStamp), 777);
    EXPECT_EQ(Int(*row, kIEMessageID), 11);
    EXPECT_EQ(Text(*row, kIERecordText), "call");
    EXPECT_EQ(Int(*row, kIERecordChannel), 2);
    EXPECT_EQ(Int(*row, kIERecordStatus), 3);
    EXPECT_EQ(Int(*row, kIESequenceNumber), 5);
    EXPECT_FALSE(row->HasIE(kIEDeviceType));  // subtype 0
    EXPECT_EQ(Int(*row, kIERecordType), 1);
    EXPECT_EQ(Int(*row, kIENetworkMode), 2);
    EXPECT_EQ(Int(*row, 26770), 7);
    EXPECT_FALSE(row->HasIE(2387));  // no site distance asked for
    ExpectNoDuplicates(*row);
    // stream.ieNumbers gains each IE the row writes, so its size equals the row's IE count.
    EXPECT_EQ(stream.ieNumbers.size(), static_cast<size_t>(row->GetIECount()));
    EXPECT_EQ(stream.dFirstTime, 37000);
    EXPECT_EQ(stream.dLastTime, kNoValueD);  // one record sets the first time only
    EXPECT_EQ(stream.dMaxLongitude, 116.0);
    EXPECT_EQ(stream.dMinLongitude, 116.0);  // one fix is both bounds
    EXPECT_EQ(stream.dMaxLatitude, 39.0);
    EXPECT_EQ(stream.dMinLatitude, 39.0);

    // Indoor streams get no distances; a sequence number of 0 and raw 254
    // service state follow their rules.
    ImportStreamState indoor;
    indoor.nStreamType = 2;
    rs[0]->m_nSequenceNumber = 0;
    rs[0]->m_pServiceState->n26770 = 254;
    rs[0]->m_nSubType = 15;
    std::unique_ptr<CMemDataRow> r2(conv.ConvertTestRecord(rs[0].get(), nullptr, &indoor, 0));
    EXPECT_FALSE(r2->HasIE(kIEDistance));
    EXPECT_FALSE(r2->HasIE(kIESequenceNumber));
    EXPECT_EQ(Int(*r2, 26770), kNoValue);
    EXPECT_EQ(Int(*r2, kIEDeviceType), 15);
}

TEST_F(ConvertFixture, TimeSpanAndExtentFollowTheirRules) {
    // The times arrive as 10, 5, 20 and 15 s. The span is the earliest and the latest, 1005 and
    // 1020, not the first and last in order.
    Records rs = Parse({
        R"({"m_nRecordType":1,"m_RecordTime":{"ms":10000},"m_dLongitude":300,"m_dLatitude":30})",
        R"({"m_nRecordType":1,"m_RecordTime":{"ms":5000},"m_dLongitude":116,"m_dLatitude":31})",
        R"({"m_nRecordType":1,"m_RecordTime":{"ms":20000},"m_dLongitude":115,"m_dLatitude":32})",
        R"({"m_nRecordType":1,"m_RecordTime":{"ms":15000},"m_dLongitude":117,"m_dLatitude":-95})",
    });
    for (auto& r : rs) ASSERT_TRUE(Convert(*r));
    EXPECT_EQ(stream.dFirstTime, 1005);
    EXPECT_EQ(stream.dLastTime, 1020);
    // Invalid coordinates leave the bounds alone; latitudes that only rise
    // still get their minimum.
    EXPECT_EQ(Float(*rows[0], kIELongitude), -255.0f);
    EXPECT_EQ(stream.dMaxLongitude, 117);
    EXPECT_EQ(stream.dMinLongitude, 115);
    EXPECT_EQ(stream.dMaxLatitude, 32);
    EXPECT_EQ(stream.dMinLatitude, 30);
    EXPECT_EQ(Float(*rows[3], kIELatitude), -255.0f);
}

TEST_F(ConvertFixture, VersionOneTenMarksAMissingFixByMinusOne) {
    struct Case {
        int version;
        double lon, lat;
        float x, y;
    } cases[] = {
        {110, -1, -1, -255.0f, -255.0f}, {110, 200, 30, 200.0f, 30.0f},
        {110, 116, -1, 116.0f, -255.0f}, {150, 200, 30, -255.0f, 30.0f},
        {150, -1, -1, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        ImportStreamState s;
        s.nStreamType = 1;
        s.nLogVersion = c.version;
        CTestdataBase r;
        r.m_nRecordType = RECORD_TEST;
        r.m_dLongitude = c.lon;
        r.m_dLatitude = c.lat;
        std::unique_ptr<CMemDataRow> row(conv.ConvertTestRecord(&r, nullptr, &s, 0));
        EXPECT_EQ(Float(*row, kIELongitude), c.x) << c.version << " " << c.lon;
        EXPECT_EQ(Float(*row, kIELatitude), c.y) << c.version << " " << c.lat;
    }
    // With 110, (-1, -1) restarts the step distance; (200, 30) is a fix.
    stream.nLogVersion = 110;
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    const double fixes[][2] = {{200, 30}, {200.001, 30}, {-1, -1}, {200, 30}};
    for (const auto& f : fixes) {
        r.m_dLongitude = f[0];
        r.m_dLatitude = f[1];
        Convert(r);
    }
    EXPECT_EQ(Float(*rows[0], kIEDistance), 0.0f);
    EXPECT_NEAR(Float(*rows[1], kIEDistance), CalDistance(200.001, 30, 200, 30), 0.01);
    EXPECT_GT(Float(*rows[1], kIEDistance), 50.0f);
    // A missing fix writes distance 0, and the next real fix (200, 30) measures from nothing, so
    // it is 0 too rather than 0.001 degrees.
    EXPECT_EQ(Float(*rows[2], kIEDistance), 0.0f);
    EXPECT_EQ(Float(*rows[3], kIEDistance), 0.0f);
}

TEST_F(ConvertFixture, GsmModeGoesToTheGsmUnitUntilTypeSixteenAndSegmentsAreCompleted) {
    Records rs = ParseFile("convert_segment.jsonl");
    ASSERT_EQ(rs.size(), 5u);
    ASSERT_TRUE(Convert(*rs[0]));
    // Mode 3: the GSM unit's row (no TD-SCDMA service state); mode 0 keeps GSM.
    EXPECT_TRUE(conv.TakeNetworkMode(*rs[1]));
    CMemDataRow* gsm = Convert(*rs[1]);
    ASSERT_TRUE(gsm);
    EXPECT_EQ(Int(*gsm, kIENetworkMode), NETMODE_GSM);
    EXPECT_EQ(conv.Gsm().GetNetworkMode(), NETMODE_GSM);
    EXPECT_TRUE(conv.TakeNetworkMode(*rs[2]));
    ASSERT_TRUE(Convert(*rs[2]));
    EXPECT_EQ(conv.Gsm().GetNetworkMode(), NETMODE_GSM);
    // Type 16 switches back to TD-SCDMA.
    EXPECT_FALSE(conv.TakeNetworkMode(*rs[3]));
    CMemDataRow* back = Convert(*rs[3]);
    ASSERT_TRUE(back);
    EXPECT_EQ(Int(*back, kIERecordType), RECORD_TYPE_16);
    EXPECT_EQ(Int(*back, kIEDeviceType), 4);
    // The step distance is kept across the switch from the GSM unit back, so the first row after
    // the switch measures from the GSM row's fix.
    EXPECT_GT(Float(*back, kIEDistance), 50.0f);  // from the GSM row's fix

    // A new segment: its first row carries every IE the stream had, empty
    // where the record has nothing, and its step distance starts again.
    CMemDataRow* seg = Convert(*rs[4]);
    ASSERT_TRUE(seg);
    EXPECT_EQ(Float(*seg, kIEDistance), 0.0f);
    EXPECT_EQ(Int(*seg, kIESequenceNumber), kNoValue);
    EXPECT_EQ(Int(*seg, kIEDeviceType), kNoValue);
    EXPECT_EQ(Int(*seg, 26770), kNoValue);
    EXPECT_EQ(Int(*seg, kIERecordID), 5);
    EXPECT_EQ(Text(*seg, kIERecordText), "");
    ExpectNoDuplicates(*seg);
    // Every IE number the stream has collected so far must be present on the segment's first row.
    for (int ie : stream.ieNumbers) EXPECT_TRUE(seg->HasIE(ie)) << ie;

    // Without the segment flag, no completion.
    rs[4]->m_bSegment = 0;
    CMemDataRow* plain = Convert(*rs[4]);
    EXPECT_FALSE(plain->HasIE(kIESequenceNumber));
    // Without completion, the step distance continues from the previous row instead of restarting.
    EXPECT_GT(Float(*plain, kIEDistance), -1.0f);

    conv.TakeNetworkMode(*rs[1]);
    // Reset brings back TD-SCDMA mode in both the converter and its GSM unit, even right after a
    // switch to GSM.
    conv.Reset();
    EXPECT_EQ(conv.GetNetworkMode(), NETMODE_TD);
    EXPECT_EQ(conv.Gsm().GetNetworkMode(), NETMODE_TD);
}

TEST_F(ConvertFixture, SegmentFlagOnTheFirstRowOrInModeOneIsNoBoundary) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    r.m_nSequenceNumber = 9;
    ASSERT_TRUE(Convert(r));
    r.m_nSequenceNumber = -1;
    r.m_bSegment = 1;
    // In mode NETMODE_KEEP_1 the segment flag does not complete the row. The sequence number of -1
    // is not written either, so the IE is absent.
    r.m_nNetworkMode = NETMODE_KEEP_1;
    EXPECT_FALSE(Convert(r)->HasIE(kIESequenceNumber));
}

TEST_F(ConvertFixture, EventRowsNeedAHandsetAndTheEventSelection) {
    CTestdataBase e;
    e.m_nRecordType = RECORD_EVENT;
    e.m_nEventID = 1601;
    e.m_nSequenceNumber = 8;
    e.m_dLongitude = 116.5;
    e.m_dLatitude = 95;
    e.m_RecordTime.hour = 1;
    e.m_nUENo = 0;
    // Without a handset number the event gives no row. Because of that the fixture stores nothing,
    // and the next sync number stays 1.
    EXPECT_EQ(Convert(e), nullptr);

    e.m_nUENo = 2;
    stream.nSync = 6;
    std::unique_ptr<CMemDataRow> row(conv.ConvertTestRecord(&e, nullptr, &stream, 0));
    ASSERT_TRUE(row);
    EXPECT_LE(row->GetIECount(), 10);
    EXPECT_EQ(row->GetSynFieldValue(), 6);
    EXPECT_EQ(Int(*row, kIERecordID), 6);
    EXPECT_EQ(Int(*row, kIEEventID_0), 1601);
    const CString name = g_sysProject.GetEventName(1601);
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_EQ(Text(*row, kIEEventName_0), name);
    EXPECT_EQ(Int(*row, kIESequenceNumber), 8);
    EXPECT_EQ(Float(*row, kIELongitude), 116.5f);
    // A latitude of 95 is out of range and is written as -255. The hour of 1 becomes 3600 s, plus
    // the 1000 offset.
    EXPECT_EQ(Float(*row, kIELatitude), -255.0f);
    EXPECT_DOUBLE_EQ(row->GetRecordTime(), 3600 + 1000);
    EXPECT_EQ(stream.eventNames, (std::set<CString>{name}));
    EXPECT_EQ(stream.dFirstTime, kNoValueD);  // events leave the span alone

    // Selection on: only when "Event" is chosen.
    const ImpIESettingMap l3{{"L3", {"L3"}}}, events{{"Event", {"Event"}}};
    conv.SetIESelection(&l3);
    // In filter mode kFilterSelected, an event row needs an "Event" entry in the selection; a
    // selection holding only "L3" gives null.
    EXPECT_EQ(conv.ConvertTestRecord(&e, nullptr, &stream, kFilterSelected), nullptr);
    conv.SetIESelection(&events);
    std::unique_ptr<CMemDataRow> selected(
        conv.ConvertTestRecord(&e, nullptr, &stream, kFilterSelected));
    EXPECT_TRUE(selected);
    // LTE entries take events alike; subtype 16 gets no LTE row, and the
    // event entry converts nothing but events.
    std::unique_ptr<CMemDataRow> lte(conv.ConvertLteEventRecord(&e, nullptr, &stream, 0));
    EXPECT_TRUE(lte);
    std::unique_ptr<CMemDataRow> lte2(conv.ConvertLteRecord(&e, nullptr, &stream, 0));
    EXPECT_TRUE(lte2);
    e.m_nRecordType = RECORD_TEST;
    e.m_nSubType = 16;
    EXPECT_EQ(conv.ConvertLteRecord(&e, nullptr, &stream, 0), nullptr);
    e.m_nSubType = 14;
    EXPECT_EQ(conv.ConvertLteEventRecord(&e, nullptr, &stream, 0), nullptr);
}

TEST_F(ConvertFixture, FileMarkRowsCarryTheMarkAsAnEventOfTheirOwn) {
    Records rs = Parse({R"({"m_nRecordType":6,"m_nMessageID":3,"m_nSequenceNumber":-99000000,)"
                        R"("m_RecordTime":{"ms":2000},"m_dLongitude":116,"m_dLatitude":39,)"
                        R"("m_Buffer":"7374617274006A756E6B"})"});
    ASSERT_EQ(rs.size(), 1u);
    // The second argument is the time offset: 2000 ms becomes 2 s, plus 500, which gives 502.
    std::unique_ptr<CMemDataRow> row(conv.ConvertFileMarkRecord(rs[0].get(), 500));
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->GetRecordTime(), 502);
    EXPECT_EQ(Text(*row, 32284), "start");  // the text ends at its terminator
    EXPECT_EQ(Int(*row, kIEEventID_0), 1610);
    EXPECT_EQ(Text(*row, kIEEventName_0), "FileMark");
    EXPECT_EQ(Int(*row, kIEMessageID), 3);
    // The sequence number of -99000000 is not written.
    EXPECT_FALSE(row->HasIE(kIESequenceNumber));
    EXPECT_LE(row->GetIECount(), 10);
    // Only the record and an offset are passed, so the fixture's stream never sees the mark.
    EXPECT_TRUE(stream.ieNumbers.empty());  // a mark belongs to no stream

    CTestdataBase empty;
    empty.m_nRecordType = RECORD_FILE_MARK;
    // A mark with an empty buffer still gets the text IE, holding empty text.
    std::unique_ptr<CMemDataRow> r2(conv.ConvertFileMarkRecord(&empty, 0));
    EXPECT_EQ(Text(*r2, 32284), "");
}

TEST_F(ConvertFixture, GenericRowsHaveTheHeaderOnlyThenTheHook) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_GSM_HANDSET;
    r.m_dLongitude = 116;
    r.m_dLatitude = 39;
    // Site distance is switched on, but no mapper is set, so no site position can be found.
    conv.SetSiteDistance(true);
    stream.cumulative.m_pSCellPara->nCellID = 77;
    // Even in filter mode kFilterSelected with no selection set, the generic row gets the site
    // distance IE.
    std::unique_ptr<CMemDataRow> row(
        conv.ConvertGenericRecord(&r, &stream.cumulative, &stream, kFilterSelected));
    ASSERT_TRUE(row);
    EXPECT_EQ(conv.afterGeneric, 1);
    EXPECT_EQ(conv.lastGeneric, row.get());
    EXPECT_EQ(Int(*row, kIERecordType), RECORD_GSM_HANDSET);
    // The site distance needs no selection here (no mapper: no site).
    EXPECT_EQ(Float(*row, 2387), -255.0f);
    // ConvertTestRecord asks for the selection of 2387.
    r.m_nRecordType = RECORD_TEST;
    std::unique_ptr<CMemDataRow> t(
        conv.ConvertTestRecord(&r, &stream.cumulative, &stream, kFilterSelected));
    // A test record in filter mode kFilterSelected, with no selection set, leaves the site
    // distance out; filter mode 0 writes it.
    EXPECT_FALSE(t->HasIE(2387));
    std::unique_ptr<CMemDataRow> t2(conv.ConvertTestRecord(&r, &stream.cumulative, &stream, 0));
    EXPECT_TRUE(t2->HasIE(2387));
}

TEST_F(ConvertFixture, SiteDistanceIsFromTheCumulativeFixToTheServingCellsSite) {
    const testsupport::TempDir tmp("convert");
    CString error;
    // A real project is created so that the factory's mapper has a database to store site
    // positions in.
    ASSERT_TRUE(g_project.Create(tmp.Path("project").c_str(), &error)) << error.GetString();
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    ASSERT_TRUE(mapper->SetSitePosition(1001, 116.3, 39.9));
    conv.SetMapper(mapper);
    // Site distance is switched on only if the project has a CellSite table.
    conv.SetSiteDistance(mapper->HasTable("CellSite"));
    stream.cumulative.m_pSCellPara->nCellID = 1001;
    stream.cumulative.m_BasicInfo.dLongitude = 116.31;
    stream.cumulative.m_BasicInfo.dLatitude = 39.9;
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    r.m_dLongitude = 0;  // the record's own fix does not count here
    r.m_dLatitude = 0;
    // The distance is measured from the cumulative fix (116.31, 39.9) to site 1001 at (116.3,
    // 39.9), about 0.01 degrees of longitude.
    EXPECT_NEAR(Float(*Convert(r), 2387), CalDistance(116.31, 39.9, 116.3, 39.9), 0.01);
    stream.cumulative.m_pSCellPara->nCellID = 1002;  // no site known
    EXPECT_EQ(Float(*Convert(r), 2387), -255.0f);
    g_project.Close();
}

TEST_F(ConvertFixture, ShortHeader) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_SCANNER;
    r.m_nNetworkMode = 2;
    r.m_dLongitude = 116;
    r.m_dLatitude = 39;
    stream.nStreamType = 14;  // the step distance is written whatever the stream
    for (bool withTypeAndMode : {true, false}) {
        CMemDataRow row;
        // The writer is given the stream and the row before the header is written through it.
        conv.Writer().SetContext(&stream, 0, &row);
        conv.WriteShortHeader(&row, r, stream, withTypeAndMode);
        EXPECT_EQ(row.HasIE(kIERecordType), withTypeAndMode);
        EXPECT_EQ(row.HasIE(kIENetworkMode), withTypeAndMode);
        for (int ie : {kIERecordID, kIELongitude, kIELatitude, kIETimeStamp, kIEDistance,
                       kIEMessageID})
            EXPECT_TRUE(row.HasIE(ie)) << ie;
        // Record text is never part of the short header, whichever way the type-and-mode flag is
        // set.
        EXPECT_FALSE(row.HasIE(kIERecordText));
    }
}

TEST_F(ConvertFixture, MessageIEsNeedTheL3Selection) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    r.m_MsgInfo.strMsgName = "Commit Something";
    r.m_MsgInfo.nDirection = 1;
    r.m_MsgInfo.nChannel = -3;
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    r.m_Buffer.SetBuffer(bytes, sizeof bytes);
    CMemDataRow* row = Convert(r);
    EXPECT_EQ(Int(*row, 33), 1);
    EXPECT_EQ(Text(*row, kIEMsgName), "Commit Something");
    EXPECT_EQ(Int(*row, 36), 3);
    // The three buffer bytes are written as upper-case hex with no separators.
    EXPECT_EQ(Text(*row, 37), "0AFF00");
    EXPECT_EQ(Int(*row, 39), -3);
    // The stream keeps the message name of the latest converted row.
    EXPECT_EQ(stream.strMessage, "Commit Something");

    const ImpIESettingMap other{{"UARFCN", {"UARFCN"}}}, l3{{"L3", {"L3"}}};
    conv.SetIESelection(&other);
    EXPECT_FALSE(Convert(r, kFilterSelected)->HasIE(kIEMsgName));
    conv.SetIESelection(&l3);
    EXPECT_TRUE(Convert(r, kFilterSelected)->HasIE(kIEMsgName));
    // A status of 40000 hides the message IEs even with filter mode 0.
    r.m_MsgInfo.nStatus = 40000;  // not to be shown
    EXPECT_FALSE(Convert(r)->HasIE(kIEMsgName));
}

}  // namespace
