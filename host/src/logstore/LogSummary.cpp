/*
 * Reads a whole log once and fills a LogSummary with its header, its file size, the times of its
 * first and last records, counts per record type, the number of records that fail to decode, and
 * the reader's skipped count. Small helpers map log kinds, test types and record types to readable
 * names.
 */
#include "host/logstore/LogSummary.h"

#include "host/logstore/LogReader.h"
#include "host/logstore/LogTools.h"
#include "logio/host/Decode.h"

namespace logstore {

bool SummarizeLog(const CString& path, LogSummary& s, CString* error) {
    // Resets the summary first, so a failed open leaves an empty one.
    s = LogSummary();
    CLogReader reader;
    CString reason;
    if (!reader.Open(path, &reason)) {
        if (error) *error = CString::Formatted("%s: %s", path, reason);
        return false;
    }
    s.header = reader.Header();
    s.fileSize = reader.FileSize();
    CDecoder decoder;
    CTestdataBase record;
    const int version = static_cast<int>(s.header.version);
    CRecordClock clock(s.header);
    while (reader.Next(record)) {
        // The clock follows midnight crossings, so the seconds keep rising through a log that runs
        // past midnight.
        const int64_t seconds = clock.Seconds(record.m_RecordTime.ToMilliseconds());
        if (!s.hasRecords) {
            s.first = record.m_RecordTime;
            s.firstSeconds = seconds;
        }
        s.last = record.m_RecordTime;
        s.lastSeconds = seconds;
        s.hasRecords = true;
        ++s.records;
        ++s.byType[record.m_nRecordType];
        // Versions outside 100..999 are decoded as 600; version 0 or 1200 both decode as 600. Each
        // record is decoded into itself.
        if (!decoder.Decode(version < 100 || version > 999 ? 600 : version, &record, &record))
            ++s.undecodable;
    }
    // Counts both damage runs and frames that failed to decode in reader.Next.
    s.skipped = reader.Skipped();
    return true;
}

const char* LogKindName(uint8_t kind) {
    switch (kind) {
        case LOG_KIND_STORED:
            return "stored drive-test log";
        case LOG_KIND_CS:
            return "automatic drive-test log";
        case LOG_KIND_CMCC:
            return "China Mobile log";
        default:
            return "unknown kind";
    }
}

const char* TestTypeName(int testType) {
    switch (testType) {
        case 0:
            return "unknown";
        case 1:
            return "outdoor";
        case 2:
            return "indoor";
        default:
            return "not a test type";
    }
}

const char* RecordTypeName(int type) {
    switch (type) {
        case RECORD_TEST:
            return "test record";
        case RECORD_DOUBLE_PROTOCOL:
            return "double-protocol record";
        case RECORD_FILE_MARK:
            return "file mark";
        case RECORD_EVENT:
            return "event";
        case RECORD_SCANNER:
            return "scanner record";
        case RECORD_SCANNER_SUMMARY:
            return "scanner summary";
        case RECORD_GSM_HANDSET:
            return "GSM handset record";
        // The two block record types share one name.
        case RECORD_BLOCK_A:
        case RECORD_BLOCK_B:
            return "record block";
        case RECORD_TYPE_16:
            return "TD-SCDMA return record";
        default:
            return "other";
    }
}

}  // namespace logstore
