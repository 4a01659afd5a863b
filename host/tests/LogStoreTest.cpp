// The stored-log format: writer and reader round trip of every record and
// block kind, refused files, damaged and truncated logs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "logio/host/IENumbers.h"
#include "host/logstore/LogReader.h"
#include "host/logstore/LogWriter.h"
#include "host/logstore/RecordCodec.h"
#include "host/logstore/RecordHead.h"
#include "logio/host/Decode.h"
#include "testsupport/Bytes.h"
#include "testsupport/Files.h"
#include "testsupport/LogFiles.h"
#include "testsupport/LogRecords.h"
#include "testsupport/TempFiles.h"

using namespace logstore;
using namespace testsupport;

namespace {

// A log of count records whose sequence numbers are 0 .. count - 1; returns
// the file offset of each frame.
std::vector<size_t> WriteNumbered(const CString& path, int count) {
    // Each offset is computed by encoding the record separately and adding kFrameHead plus its
    // payload size. This assumes frames follow the header and each other with no gap. For example,
    // frame 1 starts at kHeaderSize + kFrameHead + the size of frame 0's payload. The damage tests
    // index into the file with these offsets, so they break if the writer's layout ever differs.
    CLogWriter writer;
    EXPECT_TRUE(writer.Create(path, LogHeader{}));
    std::vector<size_t> offsets;
    size_t at = kHeaderSize;
    for (int i = 0; i < count; ++i) {
        CTestdataBase r;
        FillRecord(r, 1000 + i, 64);
        // The sequence number is set after FillRecord so that it alone identifies a record in the
        // SeqNos listings the damage tests compare against.
        r.m_nSequenceNumber = static_cast<int32_t>(i);
        std::vector<unsigned char> payload;
        EXPECT_TRUE(CRecordCodec::Encode(r, payload));
        // The offset is pushed before advancing, so offsets[i] is where frame i begins (its sync
        // word), not where its payload begins.
        offsets.push_back(at);
        at += kFrameHead + payload.size();
        EXPECT_TRUE(writer.Write(r));
    }
    EXPECT_TRUE(writer.Close());
    return offsets;
}

// Each test gets its own temporary directory, so the log file at path starts absent and never
// carries over between tests.
class LogStoreTest : public ::testing::Test {
protected:
    TempDir dir{"logstore"};
    CString path = dir.Path("test.log");
};

}  // namespace

TEST_F(LogStoreTest, EveryRecordAndBlockKindRoundTrips) {
    // Records with a random share of blocks, one with every block, one bare.
    std::vector<std::unique_ptr<CTestdataBase>> written;
    // The whole header is compared after reopening, so every field passed here must come back
    // unchanged.
    LogHeader header{140, 2, 2023, 11, 30, 7, LOG_KIND_STORED};
    CLogWriter writer;
    ASSERT_TRUE(writer.Create(path, header));
    for (int i = 0; i < 60; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        FillRecord(*r, i, i == 0 ? 256 : i == 1 ? 0 : 128);
        ASSERT_TRUE(writer.Write(*r));
        written.push_back(std::move(r));
    }
    ASSERT_TRUE(writer.Close());

    CLogReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Header(), header);
    CDecoder decoder;
    CTestdataBase r;  // one record reused, as a reading loop does
    for (const auto& expected : written) {
        ASSERT_TRUE(reader.Next(r));
        // Before decoding: the header and the device blocks only.
        ExpectSameHeader(*expected, r);
        // Device blocks such as the scanner block are filled by Next itself. Content blocks such
        // as the serving-cell block stay null until Decode runs.
        EXPECT_EQ(r.m_pScannerInfo != nullptr, expected->m_pScannerInfo != nullptr);
        EXPECT_EQ(r.m_pSCellPara, nullptr);
        // Passing the same record as source and target decodes in place. The version stored in the
        // log header selects how the content is read.
        ASSERT_TRUE(decoder.Decode(static_cast<int>(header.version), &r, &r));
        ExpectSameRecord(*expected, r);
    }
    // After the last frame, Next returns false with nothing skipped, and Percent reports the share
    // of the file consumed as a fraction, 1.0, not 100.
    EXPECT_FALSE(reader.Next(r));
    EXPECT_EQ(reader.Skipped(), 0u);
    EXPECT_DOUBLE_EQ(reader.Percent(), 1.0);
}

TEST_F(LogStoreTest, FreshRecordsInArraysReadEveryRecordExactly) {
    // The blocks of the records of one array serve the next array's records:
    // nothing of an earlier record may show in a later one.
    std::vector<std::unique_ptr<CTestdataBase>> written;
    LogHeader header{160, 1, 2024, 3, 5, 7, LOG_KIND_STORED};
    CLogWriter writer;
    ASSERT_TRUE(writer.Create(path, header));
    // 350 records fill three arrays of 100 and half of a fourth. Every seventh record gets 0 as
    // FillRecord's last argument. A record given 0 follows records that had blocks, so any block
    // left over from an earlier record would show up in it.
    for (int i = 0; i < 350; ++i) {
        auto r = std::make_unique<CTestdataBase>();
        FillRecord(*r, 5000 + i, i % 7 == 0 ? 0 : 160);
        ASSERT_TRUE(writer.Write(*r));
        written.push_back(std::move(r));
    }
    ASSERT_TRUE(writer.Close());
    CLogReader reader;
    ASSERT_TRUE(reader.Open(path));
    CDecoder decoder;
    std::unique_ptr<CTestdataBase[]> array;
    for (size_t i = 0; i < written.size(); ++i) {
        // Records 0, 100, 200 and 300 each start a newly allocated array. The previous array, with
        // its records and their blocks, is freed at that point.
        if (i % 100 == 0) array.reset(new CTestdataBase[100]);
        CTestdataBase& r = array[i % 100];
        ASSERT_TRUE(reader.Next(r));
        ASSERT_TRUE(decoder.Decode(static_cast<int>(header.version), &r, &r));
        ExpectSameRecord(*written[i], r);
    }
}

TEST_F(LogStoreTest, DecodingIntoAnotherRecordCopiesTheHeader) {
    CTestdataBase original;
    FillRecord(original, 7, 256);
    CLogWriter writer;
    ASSERT_TRUE(writer.Create(path, LogHeader{}));
    ASSERT_TRUE(writer.Write(original));
    ASSERT_TRUE(writer.Close());
    CLogReader reader;
    ASSERT_TRUE(reader.Open(path));
    CTestdataBase read, decoded;
    ASSERT_TRUE(reader.Next(read));
    CDecoder decoder;
    // With distinct source and target, Decode must carry the header over to the target as well as
    // the decoded content, which ExpectSameRecord checks against the original.
    ASSERT_TRUE(decoder.Decode(160, &read, &decoded));
    ExpectSameRecord(original, decoded);
    EXPECT_FALSE(read.IsDecoded());  // the source is left as it was
    // An unsupported version makes Decode fail. The decoder's counters add up across calls: one
    // success and one failure so far.
    EXPECT_FALSE(decoder.Decode(99, &read, &read));
    EXPECT_EQ(decoder.GetDecodedCount(), 1u);
    EXPECT_EQ(decoder.GetFailedCount(), 1u);
}

TEST_F(LogStoreTest, UndecodedRecordsAreWrittenAgainUnchanged) {
    CTestdataBase original;
    FillRecord(original, 11, 256);
    std::vector<unsigned char> first, second;
    ASSERT_TRUE(CRecordCodec::Encode(original, first));
    CTestdataBase read;
    // Read without Decode keeps the content undecoded. Encoding that record again must reproduce
    // the first payload byte for byte.
    ASSERT_TRUE(CRecordCodec::Read(first.data(), first.size(), read));
    ASSERT_TRUE(CRecordCodec::Encode(read, second));
    EXPECT_EQ(first, second);
}

// The descriptions of the header and the record head give the sizes and
// offsets the format fixes.
TEST(LogLayoutTest, HeaderAndRecordHeadKeepTheirLayout) {
    // The encoded header size must match the kHeaderSize the reader and writer use for the first
    // frame's offset.
    EXPECT_EQ(EncodedHeaderSize(), kHeaderSize);
    const struct {
        const char* member;
        long offset;
    } head[] = {{"m_nRecordType", 0},      {"m_nUENo", 4},       {"m_bSegment", 5},
                {"m_nChannel", 6},         {"m_nDeviceType", 8}, {"m_nNetworkMode", 12},
                {"m_RecordTime", 16},      {"m_nMessageID", 20}, {"m_dLongitude", 24},
                {"m_dLatitude", 32},       {"m_nStatus", 40},    {"m_nSubType", 42},
                {"m_nSequenceNumber", 44}, {"m_nTimeStamp", 48}, {"m_nEventID", 52},
                {"m_strRecordText", -1}};
    // RecordHeadOffset returns -1 for a member that lies outside the fixed head, as
    // m_strRecordText does. The streamed member name labels any failing row.
    for (const auto& f : head) EXPECT_EQ(RecordHeadOffset(f.member), f.offset) << f.member;
    // The device section's length closes the head.
    EXPECT_EQ(RecordHeadOffset("m_nEventID") + 4, static_cast<long>(kRecordDeviceLengthAt));

    CTestdataBase r;
    // Only the type and the time are set, which is enough to find both at their fixed offsets in
    // the encoded payload. The time is stored as its millisecond count.
    r.m_nRecordType = RECORD_EVENT;
    r.m_RecordTime = sys_time::FromMilliseconds(12345678);
    std::vector<unsigned char> payload;
    ASSERT_TRUE(CRecordCodec::Encode(r, payload));
    EXPECT_EQ(GetLE<int32_t>(payload, 0), RECORD_EVENT);
    EXPECT_EQ(GetLE<uint32_t>(payload, 16), 12345678u);
    // The device-length field counts the bytes after kRecordHead. For this record it equals
    // everything past the head, because the record carries no content blocks.
    EXPECT_EQ(GetLE<uint32_t>(payload, kRecordDeviceLengthAt), payload.size() - kRecordHead);
}

TEST_F(LogStoreTest, FilesThatAreNotLogsDoNotOpen) {
    unsigned char good[kHeaderSize];
    EncodeHeader(LogHeader{}, good);
    std::vector<unsigned char> header(good, good + kHeaderSize);
    // flipped copies the good header and toggles bit 0x40 of one byte, so each of those cases
    // differs from a valid header in exactly one place.
    auto flipped = [&](size_t at) {
        auto bytes = header;
        bytes[at] ^= 0x40;
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", std::vector<unsigned char>(200, 'x')},
        {"short header", std::vector<unsigned char>(good, good + 40)},
        {"magic", flipped(1)},
        {"version field", flipped(13)},
        {"checksum", flipped(61)},
    };
    // Each case overwrites the same file and opens it with a fresh reader, so no state from an
    // earlier refusal can affect the next case.
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        CLogReader reader;
        EXPECT_FALSE(reader.Open(path)) << c.what;
    }
    CLogReader reader;
    EXPECT_FALSE(reader.Open(path + ".missing"));
    // A directory must be refused just as a missing file is.
    EXPECT_FALSE(reader.Open("/tmp"));
    // Writing back the untouched header shows the refusals came from the damage. A file holding
    // only a header opens and yields no records.
    WriteBytes(path, header);
    ASSERT_TRUE(reader.Open(path));  // a header alone is an empty log
    CTestdataBase r;
    EXPECT_FALSE(reader.Next(r));
    EXPECT_EQ(reader.Skipped(), 0u);
}

TEST_F(LogStoreTest, DamagedRecordsAreSkippedAndCounted) {
    const auto offsets = WriteNumbered(path, 10);
    auto bytes = ReadBytes(path);
    // Three kinds of damage on three separate records, each of which the reader must step past on
    // its own: a payload byte, a length byte and the sync word.
    bytes[offsets[2] + kFrameHead + 5] ^= 0xFF;      // payload of record 2
    bytes[offsets[5] + kFrameLengthAt + 1] ^= 0x7F;  // length of record 5
    std::memset(&bytes[offsets[7]], 0, 4);           // sync word of record 7
    WriteBytes(path, bytes);
    uint64_t skipped = 0;
    // SeqNos lists the sequence numbers that survive and the skip count. Records 2, 5 and 7 are
    // gone, but record 6 is still read, so the corrupted length of record 5 did not swallow its
    // neighbour.
    EXPECT_EQ(SeqNos(path, &skipped), (std::vector<int>{0, 1, 3, 4, 6, 8, 9}));
    EXPECT_EQ(skipped, 3u);
    // Each stretch of damage runs from the end of the intact record before it
    // to the start of the next.
    CLogReader reader;
    ASSERT_TRUE(reader.Open(path));
    CTestdataBase r;
    while (reader.Next(r)) {
    }
    const LogDamage& damage = reader.Damage();
    EXPECT_EQ(damage.records, 3u);
    EXPECT_EQ(damage.stretchCount, 3u);
    // Each expected stretch has a leading 1, matching damage.records of 3 over three stretches.
    // Each stretch ends at the next intact frame's offset, which is where the reader resumes.
    EXPECT_EQ(damage.stretches, (std::vector<DamagedStretch>{{1, offsets[2], offsets[3]},
                                                             {1, offsets[5], offsets[6]},
                                                             {1, offsets[7], offsets[8]}}));
}

TEST_F(LogStoreTest, TruncatedAndPaddedLogsKeepTheirIntactRecords) {
    const auto offsets = WriteNumbered(path, 5);
    const auto bytes = ReadBytes(path);
    uint64_t skipped = 0;

    // Cut in the middle of the last record, and inside its frame head.
    for (size_t cut : {offsets[4] + kFrameHead + 3, offsets[4] + 6}) {
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
        EXPECT_EQ(SeqNos(path, &skipped), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(skipped, 1u);
        CLogReader reader;
        ASSERT_TRUE(reader.Open(path));
        CTestdataBase r;
        while (reader.Next(r)) {
        }
        // No frame follows the cut, so the stretch ends at the end of the file, the cut itself.
        EXPECT_EQ(reader.Damage().stretches,
                  (std::vector<DamagedStretch>{{1, offsets[4], static_cast<uint64_t>(cut)}}));
    }

    // Garbage between records and after the last.
    std::vector<unsigned char> padded(bytes.begin(), bytes.begin() + offsets[3]);
    // 37 garbage bytes go before record 3, and 3 more are appended after record 4.
    padded.insert(padded.end(), 37, 0xA5);
    padded.insert(padded.end(), bytes.begin() + offsets[3], bytes.end());
    padded.insert(padded.end(), {1, 2, 3});
    WriteBytes(path, padded);
    EXPECT_EQ(SeqNos(path, &skipped), (std::vector<int>{0, 1, 2, 3, 4}));
    // Each run of garbage counts as one skip, not one per byte. The run before record 3 and the
    // one after record 4 make 2.
    EXPECT_EQ(skipped, 2u);

    std::vector<unsigned char> last;
    // ReadLastPayload must still find record 4's payload behind the trailing garbage bytes.
    ASSERT_TRUE(ReadLastPayload(path, last));
    CTestdataBase r;
    ASSERT_TRUE(CRecordCodec::Read(last.data(), last.size(), r));
    EXPECT_EQ(r.m_nSequenceNumber, 4);
}

TEST_F(LogStoreTest, AFrameThatChecksButDoesNotReadIsSkipped) {
    CLogWriter writer;
    ASSERT_TRUE(writer.Create(path, LogHeader{}));
    const unsigned char shortPayload[5] = {1, 2, 3, 4, 5};
    // WritePayload frames raw bytes, so the frame passes its own checks. The 5 bytes are far
    // shorter than the record head, whose fields reach offset 52 and beyond, so CRecordCodec::Read
    // refuses them.
    ASSERT_TRUE(writer.WritePayload(shortPayload, sizeof shortPayload));
    CTestdataBase r;
    r.m_nSequenceNumber = 42;
    ASSERT_TRUE(writer.Write(r));
    ASSERT_TRUE(writer.Close());
    uint64_t skipped = 0;
    EXPECT_EQ(SeqNos(path, &skipped), (std::vector<int>{42}));
    // The unreadable frame is counted as skipped, and reading continues with the record after it.
    EXPECT_EQ(skipped, 1u);
}

TEST_F(LogStoreTest, MalformedContentDoesNotDecode) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    // Attach creates the block on the record and returns it, so its fields can be set in the same
    // expression.
    r.Attach(r.m_pSCellPara)->vURAIdentities = {1, 2, 3};
    std::vector<unsigned char> payload;
    ASSERT_TRUE(CRecordCodec::Encode(r, payload));
    // The URA list count sits at the end of the serving-cell block; claim more.
    payload[payload.size() - 2 * 3 - 2] = 200;
    CTestdataBase read;
    // Read accepts the payload because content is only parsed by Decode.
    ASSERT_TRUE(CRecordCodec::Read(payload.data(), payload.size(), read));
    CDecoder decoder;
    EXPECT_FALSE(decoder.Decode(160, &read, &read));
    // A failed decode leaves no partly filled serving-cell block behind.
    EXPECT_EQ(read.m_pSCellPara, nullptr);
}

TEST_F(LogStoreTest, ABlockWithoutItsFieldsDoesNotRead) {
    CTestdataBase bare;
    std::vector<unsigned char> payload;
    ASSERT_TRUE(CRecordCodec::Encode(bare, payload));
    // A scanner block of no bytes in the device section, then a flat block
    // one byte short in the content.
    const unsigned char scanner[] = {0x01, 0, 0, 0, 0};
    // The block is inserted after the 2 bytes that the device section of a bare record already
    // holds.
    payload.insert(payload.begin() + kRecordHead + 2, scanner, scanner + sizeof scanner);
    const uint32_t deviceLen = 2 + sizeof scanner;
    PutLE(payload, kRecordDeviceLengthAt, deviceLen);
    CTestdataBase read;
    // Device blocks are parsed during Read, so the empty scanner block makes Read itself fail.
    EXPECT_FALSE(CRecordCodec::Read(payload.data(), payload.size(), read));

    // Removing the scanner block and restoring the length to 2 gives back a payload that Read
    // accepts.
    payload.erase(payload.begin() + kRecordHead + 2,
                  payload.begin() + kRecordHead + 2 + sizeof scanner);
    const uint32_t nameOnly = 2;
    PutLE(payload, kRecordDeviceLengthAt, nameOnly);
    // A tag byte, a four-byte little-endian length of 7, then 7 bytes of data.
    const unsigned char shortBlock[] = {0x67, 7, 0, 0, 0, 1,
                                        2,    3, 4, 5, 6, 7};  // two values need 8
    payload.insert(payload.end(), shortBlock, shortBlock + sizeof shortBlock);
    // Read accepts the truncated content block, because content is only checked when Decode runs.
    ASSERT_TRUE(CRecordCodec::Read(payload.data(), payload.size(), read));
    CDecoder decoder;
    EXPECT_FALSE(decoder.Decode(160, &read, &read));
    EXPECT_EQ(read.m_pTDTwoValues, nullptr);
}

TEST_F(LogStoreTest, RecordsBeyondTheStoresLimitsAreRefused) {
    CLogWriter writer;
    ASSERT_TRUE(writer.Create(path, LogHeader{}));
    CTestdataBase r;
    r.Attach(r.m_pScannerInfo)->vSpectrum.assign(5000, 1);
    // A record with 5000 spectrum values is refused. The writer stays usable, so the shortened
    // record after it is written, and only sequence number 3 reaches the file.
    EXPECT_FALSE(writer.Write(r));
    r.m_pScannerInfo->vSpectrum.resize(10);
    r.m_nSequenceNumber = 3;
    EXPECT_TRUE(writer.Write(r));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(SeqNos(path), (std::vector<int>{3}));
}

TEST(RecordTest, BlocksAreOwnedAndReusedAcrossClear) {
    // Constructed with these arguments, the record already owns m_pSCellPara and
    // m_pLayer12ConfigPara but not m_pGSMSCellSysInfo.
    CTestdataBase cumulative(true, 0);
    EXPECT_NE(cumulative.m_pSCellPara, nullptr);
    EXPECT_NE(cumulative.m_pLayer12ConfigPara, nullptr);
    EXPECT_EQ(cumulative.m_pGSMSCellSysInfo, nullptr);

    CTestdataBase record;
    FillRecord(record, 5, 256);
    cumulative.m_pSCellPara->setinfo(record);
    EXPECT_TRUE(*cumulative.m_pSCellPara == *record.m_pSCellPara);
    // With false, setinfo copies the UE number but leaves dLongitude at -255. With true, it copies
    // the longitude too.
    cumulative.m_BasicInfo.setinfo(record, false);
    EXPECT_EQ(cumulative.m_BasicInfo.nUENo, record.m_nUENo);
    EXPECT_EQ(cumulative.m_BasicInfo.dLongitude, -255);
    cumulative.m_BasicInfo.setinfo(record, true);
    EXPECT_EQ(cumulative.m_BasicInfo.dLongitude, record.m_dLongitude);

    // Clear releases the blocks and resets the event ID to kNoEvent, so the record can be filled
    // again from scratch.
    record.Clear();
    EXPECT_EQ(record.m_pSCellPara, nullptr);
    EXPECT_EQ(record.m_nEventID, kNoEvent);
    CTestdataBase copy;
    // CopyFrom copies deeply: the serving-cell block compares equal to the source's but is a
    // separate allocation.
    copy.CopyFrom(cumulative);
    EXPECT_TRUE(*copy.m_pSCellPara == *cumulative.m_pSCellPara);
    EXPECT_NE(copy.m_pSCellPara, cumulative.m_pSCellPara);
}

TEST(RecordTest, TimesAndTexts) {
    sys_time t = sys_time::FromMilliseconds(((23 * 60 + 5) * 60 + 9) * 1000 + 7);
    EXPECT_EQ(t.toString(), "23:05:09.007");
    EXPECT_DOUBLE_EQ(t.toSecond(), 23 * 3600 + 5 * 60 + 9.007);
    // A millisecond count of a full day or more wraps around: 86400000 + 1500 prints as
    // 00:00:01.500.
    EXPECT_EQ(sys_time::FromMilliseconds(86400000u + 1500).toString(), "00:00:01.500");

    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x5c};
    // numToString prints two uppercase hex digits per byte, so 0x5c becomes "5C". A length of 0
    // gives an empty string.
    EXPECT_EQ(CStreamAndString::numToString(bytes, 4), "0AFF005C");
    EXPECT_EQ(CStreamAndString::numToString(bytes, 0), "");
    // -1 maps to an empty text and -2 to "-255". Other values print as their number.
    EXPECT_EQ(CIE_GSM_8130E_Simple_Info::ChangeValue2CSText(-1), "");
    EXPECT_EQ(CIE_GSM_8130E_Simple_Info::ChangeValue2CSText(-2), "-255");
    EXPECT_EQ(CIE_GSM_8130E_Simple_Info::ChangeValue2CSText(31), "31");

    FIELDRUN::CAutoBuffer buffer;
    buffer.SetBuffer("abc", 3);
    EXPECT_EQ(buffer.GetBufferLen(), 3u);
    // GetBuffer(n) points n bytes into the buffer. For an offset at or past the length it returns
    // null.
    EXPECT_EQ(buffer.GetBuffer(2)[0], 'c');
    EXPECT_EQ(buffer.GetBuffer(3), nullptr);
}

TEST(RecordTest, GetAllIEsListsTheHeaderAndTheModesValues) {
    CTestdataBase r;
    r.m_nRecordType = RECORD_TEST;
    r.m_nSubType = 16;
    r.m_nSequenceNumber = -1;
    auto& list = r.Attach(r.m_pLTEScanList)->vList[0];
    list.resize(2);
    list[1].nEARFCN = 38950;
    list[1].nPCI = 65535;  // absent
    std::list<pair_ie_id_value> ies;
    // Record type, device type, longitude and network mode are expected whatever their values. The
    // sequence number of -1 is left out of the list.
    r.GetAllIEs(ies, UE_MODE_LTE_SCANNER);
    auto has = [&](int ie) {
        for (const auto& p : ies)
            if (p.nIEID == ie) return true;
        return false;
    };
    EXPECT_TRUE(has(kIERecordType) && has(kIEDeviceType) && has(kIELongitude) &&
                has(kIENetworkMode));
    EXPECT_FALSE(has(kIESequenceNumber));
    EXPECT_TRUE(has(34691 + 1));
    EXPECT_FALSE(has(34691 + 32 + 1));
    // has captures ies by reference, so after this call it checks whatever the list now holds.
    r.GetAllIEs(ies, UE_MODE_HEADER);
    EXPECT_FALSE(has(34691));
}
