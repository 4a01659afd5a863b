// Small stored logs written for a test, and what a test reads back from one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/logstore/LogFormat.h"
#include "host/logstore/LogGenerator.h"
#include "host/logstore/LogReader.h"
#include "host/logstore/LogWriter.h"
#include "logio/host/Testdata.h"
#include "platform/CString.h"

namespace testsupport {

// Milliseconds since midnight.
constexpr uint32_t Ms(int h, int m, int s, int ms = 0) {
    return ((h * 60u + m) * 60u + s) * 1000u + ms;
}

// The header of a log of handset type 7 recorded on 2024-03-05.
inline logstore::LogHeader LogHeaderOf(uint32_t version = 160, int testType = 1,
                                       uint8_t kind = logstore::LOG_KIND_STORED) {
    logstore::LogHeader h;
    h.version = version;
    h.testType = testType;
    h.year = 2024;
    h.month = 3;
    h.day = 5;
    h.handsetType = 7;
    h.kind = kind;
    return h;
}

// A log of test records of UE 1, one at each time, numbered from first on;
// each carries a serving-cell block. No times: the header alone.
inline void WriteLog(const CString& path, const logstore::LogHeader& header,
                     const std::vector<uint32_t>& times = {}, int first = 0) {
    logstore::CLogWriter writer;
    ASSERT_TRUE(writer.Create(path, header)) << path.GetString();
    for (size_t i = 0; i < times.size(); ++i) {
        CTestdataBase r;
        r.m_nRecordType = RECORD_TEST;
        r.m_nUENo = 1;
        r.m_RecordTime = sys_time::FromMilliseconds(times[i]);
        r.m_nSequenceNumber = static_cast<int32_t>(first + static_cast<int>(i));
        r.Attach(r.m_pSCellPara)->nUARFCN = 10055;
        ASSERT_TRUE(writer.Write(r));
    }
    ASSERT_TRUE(writer.Close());
}

// A generated log of two handsets switching between TD-SCDMA and GSM (no
// scanners, no LTE), recorded on 2024-03-05; the test fails when it cannot
// be written.
inline void GenerateHandsetLog(const CString& path, uint64_t records, int testType = 1) {
    logstore::LogGenOptions options;
    options.records = records;
    options.header.version = 160;
    options.header.testType = testType;
    options.header.year = 2024;
    options.header.month = 3;
    options.header.day = 5;
    options.header.handsetType = 2;
    options.handsets = 2;
    options.lte = false;
    options.scanners = false;
    CString error;
    EXPECT_TRUE(logstore::GenerateLog(path, options, &error)) << error.GetString();
}

// The sequence numbers of a log's readable records in file order, and how
// many damaged ones were skipped; nothing when the log does not open.
inline std::vector<int> SeqNos(const CString& path, uint64_t* skipped = nullptr) {
    logstore::CLogReader reader;
    std::vector<int> seq;
    if (!reader.Open(path)) return seq;
    CTestdataBase r;
    while (reader.Next(r)) seq.push_back(r.m_nSequenceNumber);
    if (skipped) *skipped = reader.Skipped();
    return seq;
}

}  // namespace testsupport
