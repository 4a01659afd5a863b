// Log intermediate files: the host's writer, the reader behind
// CIOManager::OpenImmediateLogFile and the host's module communicator, on
// files written by the host and on files built byte by byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "host/streamfile/HostCommunicator.h"
#include "host/streamfile/StreamExtras.h"
#include "host/streamfile/StreamFileWriter.h"
#include "logio/facade/IOManager.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamFileLayout.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/LogImporter.h"
#include "host/logstore/LogGenerator.h"
#include "testsupport/Environment.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

using namespace streamfile;

namespace {

// Tests the stream-file round trip: WriteStreamFile turns an ILogfile's streams into a file,
// CIOManager::OpenImmediateLogFile reads it back into the stream manager, and
// CHostModuleCommunicator records each double-protocol stream it pairs with its source streams.
// Files come either from the host, with streams made by NewStream and Row, or from Build, which
// assembles StreamSpec and RowSpec into bytes and keeps the offsets in Built so a test can damage
// one field. RowsAsText flattens a stream into text lines so that streams from before and after a
// reload compare with ==. The fixture clears the shared manager around each test and registers the
// communicator, so each Reload finds only the log it just read. ScriptedUi and ScriptedDriver
// capture message boxes and progress so that warnings can be checked.
constexpr int kBoolIE = 5700;  // MeasList_Detected_0
// kBadVersion and kNotStreamFile are the exact warning texts that ScriptedUi is told to expect, so
// they must match the reader's messages byte for byte.
constexpr const char* kBadVersion = "日志中间文件版本不支持!";
constexpr const char* kNotStreamFile = "不是日志中间文件!";

// --- files built byte by byte

void Put(std::string& s, size_t at, uint64_t v, int bytes) {
    // Writes the low `bytes` bytes of v in little-endian order at offset `at`, first
    // zero-extending s if it is too short, so callers can write past the current end; higher bytes
    // of v are dropped. For example, Put(s, 0, 0x0102, 2) stores 02 01.
    if (s.size() < at + bytes) s.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void PutD(std::string& s, size_t at, double d) {
    // The double's bit pattern is copied with memcpy rather than a pointer cast, then stored as 8
    // little-endian bytes, so NaN and 1e12 reach the file exactly.
    uint64_t v;
    std::memcpy(&v, &d, 8);
    Put(s, at, v, 8);
}
void PutU16Text(std::string& s, size_t at, const std::string& text) {
    // Each char is widened to one 2-byte little-endian unit with a zero high byte: "AB" becomes 41
    // 00 42 00. No terminator is written, so this relies on the destination already being
    // zero-filled.
    for (size_t i = 0; i < text.size(); ++i) Put(s, at + 2 * i, static_cast<unsigned char>(text[i]), 2);
}

std::string Item(uint32_t ie, uint32_t type, const std::string& value) {
    // An item is a 4-byte descriptor from ItemDescriptor (IE, item type, value length) followed by
    // the raw value. Because the length is taken from value.size(), a test can give a value that
    // is shorter than its type needs or a type the reader does not know.
    std::string s;
    Put(s, 0, ItemDescriptor(ie, type, static_cast<uint32_t>(value.size())), 4);
    return s + value;
}
std::string I32(int32_t v) {
    // Two's complement, little-endian: I32(-7) gives F9 FF FF FF.
    std::string s;
    Put(s, 0, static_cast<uint32_t>(v), 4);
    return s;
}

// One row as Build lays it out: time and sync go into the row's index entry, and bytes is the
// already-encoded run of items.
struct RowSpec {
    double time;
    int32_t sync;
    std::string bytes;
};

// The tests fill this positionally as {name, typeText, device, ue, type, flag, ies, skipped,
// events, rows}, so the order of the fields is relied on.
struct StreamSpec {
    std::string name;      // without the file's title
    std::string typeText;  // protocol, or "DOUBLEPROTOCOL"
    std::string device;
    int32_t ue = 1;
    int32_t type = 1;
    // Stored in byte 4 of the block head; a stream built with flag 0 is expected not to be read.
    uint8_t flag = 1;
    std::vector<uint32_t> ies = {}, skipped = {}, events = {};
    std::vector<RowSpec> rows = {};
};

// Positions of the built file's parts, for tests that damage them.
struct Built {
    // The complete file image that WriteBytes puts on disk.
    std::string bytes;
    // File offset where each stream's block starts, in stream order.
    std::vector<size_t> blocks = {};   // block offsets
    std::vector<size_t> indexes = {};  // file offsets of each block's row index
};

// Lays out a stream file. A zeroed preamble holds the magic, the version, the stream count and a
// table of 4-byte block offsets. The blocks follow in order. Each block is a head and fixed
// header, then the IE, skipped and event word lists, then the row bytes, then the row index. Row
// offsets and the index offset are relative to dataStart, just past the block head. version and
// count let a test write values that disagree with the streams.
Built Build(const std::vector<StreamSpec>& streams, uint32_t version = kVersion,
            size_t count = SIZE_MAX) {
    Built b;
    std::string& f = b.bytes;
    // The preamble starts all zeros, so unused offset-table slots and reserved bytes read as zero.
    f.assign(kPreambleSize, '\0');
    std::memcpy(f.data(), kMagic, kMagicSize);
    Put(f, kVersionOffset, version, 4);
    // SIZE_MAX means "use the real number of streams"; the count is written in 2 bytes.
    Put(f, kStreamCountOffset, count == SIZE_MAX ? streams.size() : count, 2);
    for (size_t i = 0; i < streams.size(); ++i) {
        const StreamSpec& s = streams[i];
        const size_t o = f.size();
        b.blocks.push_back(o);
        // Slot i of the offset table gets the absolute file offset of block i.
        Put(f, kStreamOffsetsOffset + 4 * i, o, 4);
        // The block begins as kBlockWordsOffset zero bytes, the head plus the fixed header, so the
        // word lists appended below start exactly at kBlockWordsOffset.
        std::string block(kBlockWordsOffset, '\0');
        // The block's first word repeats its own file offset; the "base past the end" damage case
        // overwrites it.
        Put(block, 0, o, 4);
        block[4] = static_cast<char>(s.flag);
        const size_t h = kBlockHeadSize;
        // The UE number goes at header offset 68, which has no named constant here.
        Put(block, h + 68, static_cast<uint32_t>(s.ue), 4);
        Put(block, h + kHdrStreamType, static_cast<uint32_t>(s.type), 4);
        Put(block, h + kHdrIECount, s.ies.size(), 4);
        Put(block, h + kHdrSkipCount, s.skipped.size(), 4);
        Put(block, h + kHdrEventCount, s.events.size(), 4);
        PutU16Text(block, h + kHdrName, s.name);
        // The host's device name and filter operator after the name.
        const size_t after = h + kHdrName + 2 * (s.name.size() + 1);
        std::memcpy(block.data() + after, s.device.c_str(), s.device.size() + 1);
        PutU16Text(block, h + kHdrTypeText, s.typeText);
        for (uint32_t w : s.ies) block += I32(static_cast<int32_t>(w));
        for (uint32_t w : s.skipped) block += I32(static_cast<int32_t>(w));
        for (uint32_t w : s.events) block += I32(static_cast<int32_t>(w));
        // Every offset stored in the index and in the header fields below counts from this point,
        // not from the start of the file.
        const size_t dataStart = o + kBlockHeadSize;
        std::string rows;
        std::string index;
        for (const RowSpec& r : s.rows) {
            // Index entry layout: record time as a double at 0, sync at 8, the row's offset from
            // dataStart at 12, and its length in 2 bytes at 16, so a row must stay below 65536
            // bytes.
            std::string e(kIndexEntrySize, '\0');
            PutD(e, 0, r.time);
            Put(e, 8, static_cast<uint32_t>(r.sync), 4);
            // The block and the earlier rows come before this row, so o + block.size() +
            // rows.size() is its file offset before dataStart is subtracted.
            Put(e, 12, o + block.size() + rows.size() - dataStart, 4);
            Put(e, 16, r.bytes.size(), 2);
            index += e;
            rows += r.bytes;
        }
        // The index follows the last row; the header stores its position relative to dataStart,
        // while indexes keeps the absolute position for the damage tests.
        const size_t indexAt = o + block.size() + rows.size();
        b.indexes.push_back(indexAt);
        Put(block, h + kHdrIndexOffset, indexAt - dataStart, 4);
        Put(block, h + kHdrRowCount, s.rows.size(), 4);
        // The data size is a double covering everything from dataStart to the end of the index;
        // the damage tests replace it with 1e12 and with NaN.
        PutD(block, h + kHdrDataSize, static_cast<double>(indexAt + index.size() - dataStart));
        // The header fields are patched into block before this copy, so block, rows and index are
        // appended in their final form.
        f += block + rows + index;
    }
    return b;
}

// --- streams in the host

CMemDataRow* Row(double time, int sync) {
    // Every row also carries its sync value as a kIERecordID item, so each row built here has at
    // least one IE. The row is heap-allocated and is handed over when a test assigns it into a
    // stream's row map.
    auto* row = new CMemDataRow;
    row->SetRecordTime(time);
    row->SetSynFieldValue(sync);
    row->QuickAddIE(kIERecordID, IntFieldValue(sync));
    return row;
}

IDataStream* NewStream(const CString& name, const char* protocol, const char* device, int ue,
                       int type = STREAM_DOWNLINK) {
    // Made through the same manager the fixture clears. The filter operator "AND" is set here
    // because the round trip checks that it comes back.
    IDataStream* s = CStreamManagerCreator::CreateStreamManager()->CreateStream(name, type);
    s->SetProtocol(protocol);
    s->SetDeviceName(device);
    s->SetUENumber(ue);
    s->SetDeviceClass(DEVICE_HANDSET);
    s->SetFilterOperator("AND");
    return s;
}

// Every row, with its values as text, in row-number order.
std::vector<std::string> RowsAsText(IDataStream& s) {
    // Each line reads "n t=time sync=value id=text ..." in GetRows order, with values passed
    // through FieldValueToText; for example, row 2 at time 2 with sync 2 begins "2 t=2.000000
    // sync=2". std::to_string prints six decimals, so time differences below 1e-6 do not show.
    std::vector<std::string> out;
    for (const auto& [n, row] : s.GetRows()) {
        std::string line = std::to_string(n) + " t=" + std::to_string(row->GetRecordTime()) +
                           " sync=" + std::to_string(row->GetSynFieldValue());
        for (int i = 0; i < row->GetIECount(); ++i)
            line += " " + std::to_string(row->GetParamID(i)) + "=" +
                    FieldValueToText(row->GetParamType(i), row->GetParamValue(i)).GetString();
        out.push_back(line);
    }
    return out;
}

class StreamFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_project.GetIETable();  // the system tables, and the memory types with them
        // Reload takes the first log it finds, so logs left in the shared manager by an earlier
        // test must be dropped first.
        manager->Clear();
        // With the communicator registered, the reader reports each double-protocol link, which
        // the tests read back through host.GetLinks().
        io.RegisterModuleCommunicator(&host);
    }
    void TearDown() override { manager->Clear(); }

    // Reloads one file; the log it made, or null.
    ILogfile* Reload(const std::string& path) {
        // Each call passes exactly one file and expects a count of 1, even when the file is
        // refused and no log appears (a missing path, a bad magic).
        std::vector<CString> files{CString(path.c_str())};
        EXPECT_EQ(io.OpenImmediateLogFile(files), 1);
        auto logs = manager->GetLogfileNames();
        // The manager was cleared beforehand, so the first entry is the log this read created, or
        // there is none.
        return logs.empty() ? nullptr : logs.begin()->second;
    }
    std::string WriteBuilt(const Built& b) { return WriteBytes(b.bytes); }
    std::string WriteBytes(const std::string& bytes) {
        // Every file is written to the same name. Its title "drive" becomes the prefix of each
        // stream name read back, as in drive_UE(1).
        const std::string path = dir.Path("drive.ims");
        EXPECT_TRUE(testsupport::WriteFile(path, bytes));
        return path;
    }

    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    CHostModuleCommunicator host;
    CIOManager io;
    testsupport::TempDir dir{"streamfile"};
};

}  // namespace

// A log with TD-SCDMA, GSM, double-protocol and scanner streams, written by
// the host and read back: every row, IE and value the item types hold, the
// streams' descriptions, the double-protocol rows' two values, one link.
TEST_F(StreamFileTest, RoundTripKeepsEveryRowAndValue) {
    // Captures the progress dialogs that are checked at the end of the test.
    platform::ui::ScriptedUi ui;
    ILogfile* log = manager->CreateLogfile("/logs/drive.log");
    log->SetVersion(130);
    log->SetSourceKind(1);
    log->SetFacType(2);
    IDataStream* td = NewStream("drive_QVM8110_TD(1)", "TD-SCDMA", "QVM8110_TD(1)", 1);
    IDataStream* gsm = NewStream("drive_QVM8110_GSM(1)", "GSM", "QVM8110_GSM(1)", 1);
    // A scanner stream with UE 0 and the scanner stream type, kept apart from the handset's
    // streams.
    IDataStream* scan = NewStream("drive_海高TD96M", "TD-SCDMA", "海高TD96M", 0, STREAM_SCANNER);
    scan->SetDeviceClass(DEVICE_SCANNER);
    // Longer than kMaxItemLength, as the expected-text rewrite below assumes, so the writer has to
    // shorten it.
    const std::string longText(1500, 'x');
    for (int i = 1; i <= 300; ++i) {
        // TD-SCDMA rows are 0.5 s apart from 1.6e9 + 0.5, so row 300 sets the end time 1.6e9 + 150
        // checked after the reload.
        CMemDataRow* row = Row(1.6e9 + i * 0.5, i);
        row->QuickAddIE(kIELongitude, FloatFieldValue(116.3f + i * 1e-5f));
        row->QuickAddIE(kIELatitude, FloatFieldValue(39.9f));
        row->QuickAddIE(kIEPCCPCH_RSCP, ShortFieldValue(static_cast<int16_t>(-60 - i % 50)));
        row->QuickAddIE(kBoolIE, BoolFieldValue(i % 2 == 0));
        if (i % 7 == 0) row->QuickAddIE(kIEMsgName, MakeTextFieldValue("RRC 连接请求"));
        if (i == 5) row->QuickAddIE(kIEMsgName, MakeTextFieldValue(longText));
        if (i == 6) row->QuickAddIE(kIEMsgName, uniFieldValue{});  // a text with no value
        td->GetRows()[i] = row;
        // GSM rows sit 0.25 s after the matching TD-SCDMA row, so the merged stream interleaves
        // the two.
        CMemDataRow* g = Row(1.6e9 + i * 0.5 + 0.25, i);
        g->QuickAddIE(kIERxLev, ShortFieldValue(static_cast<int16_t>(-70)));
        g->QuickAddIE(kIENetworkMode, ShortFieldValue(3));
        gsm->GetRows()[i] = g;
        // Scanner rows are numbered 10, 20, ... 100, so the reload must keep row numbers that are
        // not consecutive.
        if (i <= 10) scan->GetRows()[i * 10] = Row(1.6e9 + i, i * 10);
    }
    for (IDataStream* s : {td, gsm, scan}) {
        s->AddIEName("RecordID");
        s->AddEventName("TestStart");
        s->CompleteRows();
        log->AddStream(s);
    }
    // Added after the streams were completed; this name is expected back ahead of RecordID.
    td->AddIEName("PCCPCH_RSCP");
    IDataStream* merged = MergeTwoProtocolStream_MsgEvent(td, gsm);
    merged->SetName("drive_QVM8110(1)");
    merged->SetDeviceName("QVM8110(1)");
    log->AddStream(merged);

    // The long text comes back cut to what an item holds; everything else as it was.
    std::map<std::string, std::vector<std::string>> before;
    // The expected text includes the merged stream; the long text is replaced by kMaxItemLength
    // 'x's, the form the writer stores.
    for (const auto& [name, s] : log->GetStreams()) {
        before[name.GetString()] = RowsAsText(*s);
        for (std::string& row : before[name.GetString()])
            if (const size_t at = row.find(longText); at != std::string::npos)
                row.replace(at, longText.size(), std::string(kMaxItemLength, 'x'));
    }
    // Taken before the Clear below, which drops the streams that td points to.
    const double tdStart = td->GetStartTime(), tdMaxLon = td->GetMaxLongitude();
    const std::string path = dir.Path("drive.ims");
    CString error;
    WriteStats stats;
    ASSERT_TRUE(WriteStreamFile(path.c_str(), *log, &error, &stats)) << error.GetString();
    // 300 TD-SCDMA + 300 GSM + 10 scanner + 600 merged rows = 1210.
    EXPECT_EQ(stats.rows, 1210u);
    EXPECT_EQ(stats.textsShortened, 2u);  // in the TD-SCDMA row and its copy
    EXPECT_EQ(stats.valuesDropped, 0u);
    // A successful write leaves no ".part" file next to the target.
    EXPECT_FALSE(testsupport::FileExists(path + ".part"));
    manager->Clear();

    ILogfile* back = Reload(path);
    ASSERT_NE(back, nullptr);
    // The log takes the path of the source recorded inside the file, not the location of the .ims
    // file.
    EXPECT_EQ(back->GetPath(), "/logs/drive.log");  // the source the file names
    EXPECT_EQ(back->GetVersion(), 130);
    EXPECT_EQ(back->GetFacType(), 2);
    ASSERT_EQ(back->GetStreams().size(), 4u);
    for (const auto& [name, s] : back->GetStreams()) {
        SCOPED_TRACE(name.GetString());
        EXPECT_EQ(RowsAsText(*s), before[name.GetString()]);
    }
    IDataStream* td2 = back->GetStreams().at("drive_QVM8110_TD(1)");
    EXPECT_EQ(td2->GetProtocol(), "TD-SCDMA");
    EXPECT_EQ(td2->GetDeviceName(), "QVM8110_TD(1)");
    EXPECT_EQ(td2->GetFilterOperator(), "AND");
    EXPECT_EQ(td2->GetUENumber(), 1);
    EXPECT_EQ(td2->GetRowCount(), 300);
    EXPECT_EQ(td2->GetStartTime(), tdStart);
    EXPECT_EQ(td2->GetEndTime(), 1.6e9 + 150);
    EXPECT_EQ(td2->GetMaxLongitude(), tdMaxLon);
    EXPECT_EQ(td2->GetIENames(), (std::list<CString>{"PCCPCH_RSCP", "RecordID"}));
    EXPECT_EQ(td2->GetEventNames(), (std::list<CString>{"TestStart"}));
    IDataStream* scan2 = back->GetStreams().at("drive_海高TD96M");
    EXPECT_EQ(scan2->GetType(), STREAM_SCANNER);
    EXPECT_EQ(scan2->GetDeviceClass(), DEVICE_SCANNER);
    IDataStream* merged2 = back->GetStreams().at("drive_QVM8110(1)");
    EXPECT_EQ(merged2->GetProtocol(), kDoubleProtocol);
    // Each double-protocol row keeps where it came from: TD-SCDMA row 1, then GSM row 1.
    auto* extras = dynamic_cast<IStreamFileExtras*>(merged2);
    ASSERT_NE(extras, nullptr);
    int32_t first = 0, second = 0;
    ASSERT_TRUE(extras->GetMergedRowValues(2, first, second));
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(2, 1));
    ASSERT_TRUE(extras->GetMergedRowValues(600, first, second));
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(2, 300));
    // Only the merged stream has a link, and it points at the reloaded TD-SCDMA stream.
    ASSERT_EQ(host.GetLinks().size(), 1u);
    EXPECT_EQ(host.GetLinks()[0].doubleStream, merged2);
    EXPECT_EQ(host.GetLinks()[0].tdStream, td2);
    EXPECT_EQ(ui.Progress().size(), 4u);
    EXPECT_EQ(ui.Progress()[0].title, "导入数据流文件进度");
}

TEST_F(StreamFileTest, WriterRefusesWhatTheFileCannotHold) {
    ILogfile* log = manager->CreateLogfile("/logs/drive.log");
    // The stream name lacks the log title's "drive_" prefix, so the writer refuses and names the
    // expected prefix in its error.
    log->AddStream(NewStream("other_UE(1)", "GSM", "UE(1)", 1));
    CString error;
    const std::string path = dir.Path("drive.ims");
    EXPECT_FALSE(WriteStreamFile(path.c_str(), *log, &error));
    EXPECT_NE(error.Find("drive_"), -1) << error.GetString();
    // The streams are deleted before the map is emptied; then 23 streams are added, one more than
    // the 22 that the next error names.
    for (auto& [name, s] : log->GetStreams()) delete s;
    log->GetStreams().clear();
    for (int i = 0; i < 23; ++i)
        log->AddStream(NewStream(CString::Formatted("drive_UE(%d)", i), "GSM", "UE", i));
    EXPECT_FALSE(WriteStreamFile(path.c_str(), *log, &error));
    EXPECT_NE(error.Find("22"), -1) << error.GetString();
    // Neither refusal leaves a file at the target path.
    EXPECT_FALSE(testsupport::FileExists(path));
    // A folder that is not there: nothing written, nothing left behind.
    EXPECT_FALSE(WriteStreamFile(dir.Path("missing/drive.ims").c_str(), *log, &error));
    // The write into a missing folder fails without creating that folder.
    EXPECT_FALSE(testsupport::FileExists(dir.Path("missing")));
}

// A row longer than the file's longest row keeps the values that fit, in
// order; a value after the row is full still goes in when it fits, and an IE
// number the descriptor cannot hold is left out.
TEST_F(StreamFileTest, ARowTooLongForTheFileKeepsWhatFits) {
    platform::ui::ScriptedUi ui;
    ILogfile* log = manager->CreateLogfile("/logs/drive.log");
    IDataStream* s = NewStream("drive_UE(1)", "GSM", "UE(1)", 1);
    auto* row = new CMemDataRow;
    // An IE number one above kMaxItemIE cannot go into a descriptor, so this value is dropped.
    row->QuickAddIE(static_cast<int>(kMaxItemIE) + 1, IntFieldValue(1));
    // IEs the tables do not know are kept as whole numbers, 8 bytes an item.
    constexpr int kFits = static_cast<int>(kMaxRowLength / 8), kFirstIE = 100000;
    // kFits + 10 eight-byte items: the last 10 do not fit, and with the IE above that makes the 11
    // dropped values checked below.
    for (int i = 0; i < kFits + 10; ++i) row->QuickAddIE(kFirstIE + i, IntFieldValue(i));
    // Added after the overflow, so the writer must keep filling the row after it has started
    // dropping values.
    row->QuickAddIE(kBoolIE, BoolFieldValue(true));  // 5 bytes: still room for it
    s->GetRows()[1] = row;
    s->CompleteRows();
    log->AddStream(s);
    CString error;
    WriteStats stats;
    const std::string path = dir.Path("drive.ims");
    ASSERT_TRUE(WriteStreamFile(path.c_str(), *log, &error, &stats)) << error.GetString();
    EXPECT_EQ(stats.valuesDropped, 11u);
    manager->Clear();
    ILogfile* back = Reload(path);
    ASSERT_NE(back, nullptr);
    CMemDataRow* r = back->GetStreams().at("drive_UE(1)")->GetRows().at(1);
    // The kFits whole numbers in their original order, then the bool.
    ASSERT_EQ(r->GetIECount(), kFits + 1);
    for (int i = 0; i < kFits; ++i) {
        ASSERT_EQ(r->GetParamID(i), kFirstIE + i);
        ASSERT_EQ(r->GetParamValue(i).iValue, i);
    }
    EXPECT_EQ(r->GetParamID(kFits), kBoolIE);
}

TEST_F(StreamFileTest, VersionMagicAndEmptyTable) {
    struct Case {
        const char* what;
        std::string bytes;
        // log says whether the read should produce a log at all.
        const char* message;  // null: none
        bool log;
    };
    std::string shortFile(100, 'x');
    std::string badMagic = Build({}).bytes;
    // Flips the lowest bit of the magic's fourth byte, so the file is the right length but no
    // longer a stream file.
    badMagic[3] ^= 1;
    // Only the count-0 file gives a log, and that log has no streams and triggers no warning; the
    // other cases each raise their warning and give no log.
    const std::vector<Case> cases{
        {"version 751", Build({{"UE(1)", "GSM", "UE(1)"}}, 751).bytes, kBadVersion, false},
        {"other magic", badMagic, kNotStreamFile, false},
        {"shorter than a header", shortFile, kNotStreamFile, false},
        {"empty file", "", kNotStreamFile, false},
        {"count 0", Build({}).bytes, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that Reload sees only this case's log.
        manager->Clear();
        platform::ui::ScriptedUi ui;
        if (c.message) ui.ExpectMessage(c.message).Icon(MB_ICONWARNING);
        ILogfile* log = Reload(WriteBytes(c.bytes));
        EXPECT_EQ(log != nullptr, c.log);
        if (log) {
            EXPECT_TRUE(log->GetStreams().empty());
        }
    }
}

TEST_F(StreamFileTest, ItemsAreDecodedByTypeAndUnknownTypesSkipped) {
    platform::ui::ScriptedUi ui;
    // Nine items, of which four should survive: the text, the int, the int given for a short IE
    // (read as 3) and the bool. An unknown type, type 0, a text for a numeric IE, a number for a
    // text IE and a short with no bytes are each skipped.
    const std::string row = Item(kIEMsgName, kItemText, "abcde") +           // text of 5
                            Item(kIERecordID, 6, "zzzz") +                  // unknown type
                            Item(kIEMessageID, kItemInt, I32(-7)) +
                            Item(kIERecordType, 0, "") +                    // type 0
                            Item(kIENetworkMode, kItemInt, I32(3)) +       // int for a short IE
                            Item(kIEPCCPCH_RSCP, kItemText, "-80") +       // text for a number
                            Item(kIEEventName_0, kItemInt, I32(1)) +        // number for a text
                            Item(kIERxLev, kItemShort, "") +                // too short for its type
                            Item(kBoolIE, kItemBool, std::string(1, '\x02'));
    ILogfile* log = Reload(WriteBuilt(Build({{"UE(1)", "GSM", "UE(1)", 1, 1, 1, {}, {}, {},
                                              {{100.5, 1, row}}}})));
    ASSERT_NE(log, nullptr);
    CMemDataRow* r = log->GetStreams().at("drive_UE(1)")->GetRows().at(1);
    EXPECT_EQ(r->GetRecordTime(), 100.5);
    uniFieldValue v;
    ASSERT_TRUE(r->GetIEValueByID(kIEMsgName, v));
    // The 5-char text comes back followed by a terminating NUL.
    EXPECT_EQ(std::string(v.pText, 6), std::string("abcde\0", 6));
    ASSERT_TRUE(r->GetIEValueByID(kIEMessageID, v));
    EXPECT_EQ(v.iValue, -7);
    ASSERT_TRUE(r->GetIEValueByID(kIENetworkMode, v));
    EXPECT_EQ(v.sValue, 3);
    ASSERT_TRUE(r->GetIEValueByID(kBoolIE, v));
    // A bool byte of 0x02 reads as true.
    EXPECT_TRUE(v.bValue);
    for (int skipped : {kIERecordID, kIERecordType, kIEPCCPCH_RSCP, kIEEventName_0, kIERxLev})
        EXPECT_FALSE(r->HasIE(skipped)) << skipped;
    EXPECT_EQ(r->GetIECount(), 4);
}

// Values are read one way while a whole word follows their descriptor and
// another near the row's end: each kind of value, in turn the row's last
// item, comes back the same.
TEST_F(StreamFileTest, EveryKindOfValueReadsTheSameAnywhereInTheRow) {
    platform::ui::ScriptedUi ui;
    float longitude = 116.25f;
    uint32_t bits;
    std::memcpy(&bits, &longitude, 4);
    // FD FF is -3 as a little-endian short, and the float item carries the raw bits of longitude.
    const std::vector<std::string> items = {
        Item(kIENetworkMode, kItemShort, std::string("\xFD\xFF", 2)),
        Item(kIEMessageID, kItemInt, I32(-7)),
        Item(kIELongitude, kItemFloat, I32(static_cast<int32_t>(bits))),
        Item(kBoolIE, kItemBool, std::string(1, '\x01')),
    };
    std::vector<RowSpec> rows;
    for (size_t r = 0; r < items.size(); ++r) {
        std::string bytes;
        // Row r starts at item r, so each item is last in exactly one row. For example, row 0 ends
        // with the bool, and row 3 ends with the longitude.
        for (size_t i = 0; i < items.size(); ++i) bytes += items[(r + i) % items.size()];
        rows.push_back({1.0 + static_cast<double>(r), static_cast<int32_t>(r + 1), bytes});
    }
    ILogfile* log =
        Reload(WriteBuilt(Build({{"UE(1)", "GSM", "UE(1)", 1, 1, 1, {}, {}, {}, rows}})));
    ASSERT_NE(log, nullptr);
    auto& loaded = log->GetStreams().at("drive_UE(1)")->GetRows();
    ASSERT_EQ(loaded.size(), items.size());
    for (const auto& [n, r] : loaded) {
        SCOPED_TRACE(n);
        EXPECT_EQ(r->GetIECount(), 4);
        uniFieldValue v;
        ASSERT_TRUE(r->GetIEValueByID(kIENetworkMode, v));
        EXPECT_EQ(v.sValue, -3);
        ASSERT_TRUE(r->GetIEValueByID(kIEMessageID, v));
        EXPECT_EQ(v.iValue, -7);
        ASSERT_TRUE(r->GetIEValueByID(kIELongitude, v));
        EXPECT_EQ(v.fValue, longitude);
        ASSERT_TRUE(r->GetIEValueByID(kBoolIE, v));
        EXPECT_TRUE(v.bValue);
    }
}

// A row holds each IE once; only a damaged file repeats one within a row.
// The first value stands, the repeats (texts too) are dropped, and the next
// row is not taken for a repeat of the one before.
TEST_F(StreamFileTest, AnIERepeatedInARowKeepsItsFirstValue) {
    platform::ui::ScriptedUi ui;
    // MessageID appears three times (int -7, int 8, short 9) and MsgName twice, so this row holds
    // only 3 distinct IEs.
    const std::string first = Item(kIEMessageID, kItemInt, I32(-7)) +
                              Item(kIEMsgName, kItemText, "first") +
                              Item(kIEMessageID, kItemInt, I32(8)) +
                              Item(kIEMsgName, kItemText, "second") +
                              Item(kIENetworkMode, kItemShort, std::string("\x03\x00", 2)) +
                              Item(kIEMessageID, kItemShort, std::string("\x09\x00", 2));
    const std::string second = Item(kIENetworkMode, kItemShort, std::string("\x04\x00", 2)) +
                               Item(kIEMessageID, kItemInt, I32(5)) +
                               Item(kIEMsgName, kItemText, "third");
    ILogfile* log = Reload(WriteBuilt(Build(
        {{"UE(1)", "GSM", "UE(1)", 1, 1, 1, {}, {}, {}, {{1, 1, first}, {2, 2, second}}}})));
    ASSERT_NE(log, nullptr);
    auto& rows = log->GetStreams().at("drive_UE(1)")->GetRows();
    ASSERT_EQ(rows.size(), 2u);
    CMemDataRow* r = rows.at(1);
    EXPECT_EQ(r->GetIECount(), 3);
    uniFieldValue v;
    ASSERT_TRUE(r->GetIEValueByID(kIEMessageID, v));
    EXPECT_EQ(v.iValue, -7);
    CString text;
    ASSERT_TRUE(r->GetIEValueText(kIEMsgName, text));
    EXPECT_EQ(text, "first");
    // After one removal the IE is gone entirely, so no dropped repeat stayed behind in the row.
    EXPECT_TRUE(r->RemoveIE(kIEMessageID));
    EXPECT_FALSE(r->HasIE(kIEMessageID));
    // Index 1 is the second row, which must keep all three of its values in order.
    EXPECT_EQ(RowsAsText(*log->GetStreams().at("drive_UE(1)"))[1],
              "2 t=2.000000 sync=2 " + std::to_string(kIENetworkMode) + "=4 " +
                  std::to_string(kIEMessageID) + "=5 " + std::to_string(kIEMsgName) + "=third");
}

TEST_F(StreamFileTest, NamesNumbersAndSkippedWords) {
    platform::ui::ScriptedUi ui;
    StreamSpec s{"UE(1)", "TD-SCDMA", "UE(1)"};
    // 999999 is not a known IE and gives no name; the two known IEs come back as names.
    s.ies = {kIERecordID, kIELongitude, 999999};
    // Skipped words, including 0xFFFFFFFF, change neither the IE names nor the event names.
    s.skipped = {0xFFFFFFFF, 7};
    // The test expects event word 1601 to read back as the event name TestStart.
    s.events = {1601};
    s.type = 6;
    ILogfile* log = Reload(WriteBuilt(Build({s})));
    ASSERT_NE(log, nullptr);
    IDataStream* st = log->GetStreams().at("drive_UE(1)");
    EXPECT_EQ(st->GetIENames(), (std::list<CString>{"Longitude", "RecordID"}));
    EXPECT_EQ(st->GetEventNames(), (std::list<CString>{"TestStart"}));
    EXPECT_EQ(st->GetType(), 6);
}

TEST_F(StreamFileTest, ThreeProtocolsOfAHandsetAreLinkedTwoAreNot) {
    platform::ui::ScriptedUi ui;
    // A double-protocol row begins with two int words, the merged-row values, before its items;
    // the reader does not count them as IEs.
    const std::string dual = I32(1) + I32(1) + Item(kIERecordID, kItemInt, I32(1));
    // UE 1 has TD-SCDMA, GSM and double-protocol streams; UE 2 lacks GSM and so gets no link; the
    // flag-0 stream is not read, which leaves 5 streams.
    ILogfile* log = Reload(WriteBuilt(Build({
        {"H_TD(1)", "TD-SCDMA", "H_TD(1)", 1},
        {"H_GSM(1)", "GSM", "H_GSM(1)", 1},
        {"H(1)", "DOUBLEPROTOCOL", "H(1)", 1, 1, 1, {}, {}, {}, {{5, 1, dual}}},
        {"H_TD(2)", "TD-SCDMA", "H_TD(2)", 2},
        {"H(2)", "DOUBLEPROTOCOL", "H(2)", 2},
        {"off", "GSM", "off", 3, 1, 0},  // flag 0: not read
    })));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetStreams().size(), 5u);
    ASSERT_EQ(host.GetLinks().size(), 1u);
    EXPECT_EQ(host.GetLinks()[0].doubleStream->GetName(), "drive_H(1)");
    EXPECT_EQ(host.GetLinks()[0].gsmStream->GetName(), "drive_H_GSM(1)");
    auto* extras = dynamic_cast<IStreamFileExtras*>(host.GetLinks()[0].doubleStream);
    int32_t a = 0, b = 0;
    ASSERT_TRUE(extras && extras->GetMergedRowValues(1, a, b));
    EXPECT_EQ(host.GetLinks()[0].doubleStream->GetRows().at(1)->GetIECount(), 1);
}

TEST_F(StreamFileTest, SameTitleAsALoadedLogIsRefused) {
    platform::ui::ScriptedUi ui;
    // A log with the same title "drive" but a different folder is already loaded, so the file is
    // refused and that log gets no streams.
    manager->CreateLogfile("/elsewhere/drive.log");
    const std::string path = WriteBuilt(Build({{"UE(1)", "GSM", "UE(1)"}}));
    // The expected warning also checks the message box's icon and caption.
    ui.ExpectMessage("已导入同名日志文件:drive !").Icon(MB_ICONWARNING).Caption("Corvane Zivo");
    std::vector<CString> files{path.c_str()};
    EXPECT_EQ(io.OpenImmediateLogFile(files), 1);
    EXPECT_EQ(manager->GetLogfileNames().size(), 1u);
    EXPECT_TRUE(manager->FindLogfile("/elsewhere/drive.log")->GetStreams().empty());
}

// Offsets, counts and lengths that point past the file or the block's data
// area: the block or row is refused with a warning naming the stream.
TEST_F(StreamFileTest, DamagedBlocksAndRowsAreRefused) {
    // An int item is a 4-byte descriptor plus 4 bytes of value, 8 bytes in all; the "item longer
    // than its row" case sets the first row's length to 6.
    const std::string row = Item(kIERecordID, kItemInt, I32(1));
    const StreamSpec good{"UE(1)", "GSM", "UE(1)", 1, 1, 1, {}, {}, {},
                          {{1, 1, row}, {2, 2, row}, {3, 3, row}}};
    const Built base = Build({good});
    // h is the file offset of the block's fixed header fields, and index is the file offset of its
    // first index entry.
    const size_t block = base.blocks[0], h = block + kBlockHeadSize, index = base.indexes[0];
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* message;
        // -1 means the whole stream is refused; any other value is how many of the three rows
        // survive.
        int rows;  // -1: no stream
    };
    const char* blockMessage = "日志中间文件已损坏，数据流 drive_UE(1) 未导入!";
    const std::vector<Case> cases{
        {"row index past the end",
         [&](std::string& f) { Put(f, index + 12, 0x7FFFFFF0, 4); },
         "日志中间文件已损坏，数据流 drive_UE(1) 有 1 行未导入!", 2},
        {"row longer than the data area",
         [&](std::string& f) { Put(f, index + 2 * kIndexEntrySize + 16, 60000, 2); },
         "日志中间文件已损坏，数据流 drive_UE(1) 有 1 行未导入!", 2},
        {"item longer than its row",
         [&](std::string& f) { Put(f, index + 16, 6, 2); },
         "日志中间文件已损坏，数据流 drive_UE(1) 有 1 行未导入!", 2},
        {"row count beyond the data area",
         [&](std::string& f) { Put(f, h + kHdrRowCount, 0xFFFFFFFF, 4); }, blockMessage, -1},
        {"data area past the end", [&](std::string& f) { PutD(f, h + kHdrDataSize, 1e12); },
         blockMessage, -1},
        {"data area not a number", [&](std::string& f) { PutD(f, h + kHdrDataSize, std::nan("")); },
         blockMessage, -1},
        {"IE count past the end", [&](std::string& f) { Put(f, h + kHdrIECount, 0x40000000, 4); },
         blockMessage, -1},
        {"base past the end", [&](std::string& f) { Put(f, block, 0xFFFFFF00, 4); }, blockMessage,
         -1},
        {"block offset past the end",
         [&](std::string& f) { Put(f, kStreamOffsetsOffset, 0xFFFFFF00, 4); },
         "日志中间文件已损坏: 第 2147483647 字节处的数据流超出文件!", -1},
        {"count beyond the table",
         [&](std::string& f) { Put(f, kStreamCountOffset, 23, 2); },
         "日志中间文件 drive.ims 的数据流表已损坏，只导入前 22 个数据流!", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->Clear();
        platform::ui::ScriptedUi ui;
        ui.ExpectMessage(c.message).Icon(MB_ICONWARNING);
        // Each case damages its own copy of the intact file.
        std::string bytes = base.bytes;
        c.damage(bytes);
        ILogfile* log = Reload(WriteBytes(bytes));
        ASSERT_NE(log, nullptr);
        auto& streams = log->GetStreams();
        if (c.rows < 0) {
            EXPECT_TRUE(streams.empty());
        } else {
            ASSERT_EQ(streams.size(), 1u);
            EXPECT_EQ(streams.begin()->second->GetRows().size(), static_cast<size_t>(c.rows));
        }
    }
}

// A file cut anywhere: never read past its end, never a crash; what is whole
// is imported.
TEST_F(StreamFileTest, TruncatedFilesAreReadSafely) {
    std::vector<RowSpec> rows;
    for (int i = 1; i <= 50; ++i) rows.push_back({double(i), i, Item(kIERecordID, kItemInt, I32(i))});
    // Two streams of 50 rows; stream A also lists RecordID among its IE words.
    const Built full = Build({{"A", "GSM", "A", 1, 1, 1, {kIERecordID}, {}, {}, rows},
                              {"B", "GSM", "B", 2, 1, 1, {}, {}, {}, rows}});
    // The cuts fall inside the preamble, at two points early in block A, 100 bytes into block B,
    // and one byte short of the end. Once block B has started, block A is whole and must come back
    // with all 50 rows; the other cuts only have to be read without harm.
    for (size_t cut : {size_t(10), size_t(679), size_t(700), full.blocks[1] + 100,
                       full.bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        manager->Clear();
        // Collects messages without expecting particular texts; every cut must produce at least
        // one.
        platform::ui::ScriptedDriver quiet;  // the warnings are not the point here
        ILogfile* log = Reload(WriteBytes(full.bytes.substr(0, cut)));
        EXPECT_FALSE(quiet.Messages().empty());
        if (cut < kPreambleSize) {
            EXPECT_EQ(log, nullptr);
        } else if (cut > full.blocks[1]) {
            ASSERT_NE(log, nullptr);
            EXPECT_EQ(log->GetStreams().at("drive_A")->GetRows().size(), 50u);
        }
    }
}

// The file is opened read-only and never created: a missing path, a folder
// and a named pipe are skipped without a word, a read-only file is read and
// left as it was.
TEST_F(StreamFileTest, FilesAreOnlyEverRead) {
    platform::ui::ScriptedUi ui;
    const std::string missing = dir.Path("missing.ims");
    const std::string folder = dir.Path("folder.ims");
    const std::string pipe = dir.Path("pipe.ims");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A missing path, a folder and a named pipe each give no log and raise no message.
    for (const std::string& p : {missing, folder, pipe}) EXPECT_EQ(Reload(p), nullptr) << p;
    EXPECT_FALSE(testsupport::FileExists(missing));

    const std::string path = WriteBuilt(Build({{"UE(1)", "GSM", "UE(1)", 1, 1, 1, {}, {}, {},
                                                {{1, 1, Item(kIERecordID, kItemInt, I32(1))}}}}));
    const std::string before = testsupport::ReadFile(path);
    ::chmod(path.c_str(), 0444);
    ILogfile* log = Reload(path);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetStreams().size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(path), before);
}

// A log registered with the project gets its streams kept when the project is
// saved: an intermediate file in the project folder, named in project.db, that
// reloads under the log's own path.
TEST_F(StreamFileTest, TheProjectKeepsTheStreamsOfWhatItRegisters) {
    platform::ui::ScriptedUi ui;
    const std::string proj = dir.Path("proj");
    CString error;
    // Creates the project folder that the streams file will be saved under.
    ASSERT_TRUE(g_project.Create(proj.c_str(), &error)) << error.GetString();
    ILogfile* log = manager->CreateLogfile("/logs/drive.log");
    IDataStream* s = NewStream("drive_UE(1)", "GSM", "UE(1)", 1);
    s->GetRows()[1] = Row(5, 1);
    log->AddStream(s);
    // The project record ties the project to the log path used by the loaded log.
    CProjectLogfile record;
    record.SetLogFilePath("/logs/drive.log");
    record.SetLogFileName("drive.log");
    g_project.AddProjectLogFile(record);

    // A file where the streams folder belongs: the save fails and writes nothing.
    ASSERT_TRUE(testsupport::WriteFile(proj + "/streams", "in the way"));
    EXPECT_FALSE(g_project.Save(&error));
    EXPECT_NE(error.Find("streams"), -1) << error.GetString();
    std::filesystem::remove(proj + "/streams");
    ASSERT_TRUE(g_project.Save(&error)) << error.GetString();
    g_project.Close();
    manager->Clear();

    ASSERT_TRUE(g_project.Open(proj.c_str(), &error)) << error.GetString();
    // The stream file is recorded relative to the project folder.
    const CProjectLogfile* kept = g_project.GetNTLog().GetProjectLogFileByPath("/logs/drive.log");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetStreamFile(), "streams/drive.ims");
    ILogfile* back = Reload(proj + "/streams/drive.ims");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPath(), "/logs/drive.log");
    EXPECT_EQ(back->GetStreams().at("drive_UE(1)")->GetRows().size(), 1u);
    // Saving again without a new registration keeps the file as it is named.
    ASSERT_TRUE(g_project.Save(&error));
    g_project.Close();
    ASSERT_TRUE(g_project.Open(proj.c_str(), &error));
    EXPECT_EQ(g_project.GetNTLog().GetProjectLogFileByPath("/logs/drive.log")->GetStreamFile(),
              "streams/drive.ims");
    g_project.Close();
}

// A generated log imported by the outdoor log importer (every record kind,
// handsets paired into double-protocol streams), written and reloaded: every
// stream, row and value comes back.
TEST_F(StreamFileTest, AnImportedLogComesBackRowForRow) {
    // Fixes the time zone so that times derived from the generated header's date come out the same
    // on any machine.
    testsupport::ScopedTimeZone zone{"UTC"};
    platform::ui::ScriptedDriver quiet;
    logstore::LogGenOptions options;
    options.records = 1500;
    options.header.version = 160;
    options.header.testType = 1;
    options.header.handsetType = 2;
    options.header.year = 2024;
    options.header.month = 3;
    options.header.day = 5;
    const std::string source = dir.Path("drive.log");
    CString error;
    ASSERT_TRUE(logstore::GenerateLog(source.c_str(), options, &error)) << error.GetString();
    COutdoorLogImporter importer;
    ILogfile* log = nullptr;
    // The importer returns 1 and hands back the log it built.
    ASSERT_EQ(importer.Import(source.c_str(), &log), 1);
    ASSERT_NE(log, nullptr);
    std::map<std::string, std::vector<std::string>> before;
    std::map<std::string, std::list<CString>> ies;
    for (const auto& [name, s] : log->GetStreams()) {
        before[name.GetString()] = RowsAsText(*s);
        ies[name.GetString()] = s->GetIENames();
    }
    // The generated log must yield more than 10 streams for the comparison to cover the record
    // kinds.
    ASSERT_GT(before.size(), 10u);
    const std::string path = dir.Path("drive.ims");
    WriteStats stats;
    ASSERT_TRUE(WriteStreamFile(path.c_str(), *log, &error, &stats)) << error.GetString();
    // A log from the importer has nothing the writer needs to drop or shorten.
    EXPECT_EQ(stats.valuesDropped, 0u);
    EXPECT_EQ(stats.textsShortened, 0u);
    manager->Clear();

    ILogfile* back = Reload(path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetStreams().size(), before.size());
    for (const auto& [name, s] : back->GetStreams()) {
        SCOPED_TRACE(name.GetString());
        EXPECT_EQ(RowsAsText(*s), before[name.GetString()]);
        EXPECT_EQ(s->GetIENames(), ies[name.GetString()]);
    }
    EXPECT_EQ(host.GetLinks().size(), 4u);  // one per handset
}
