// What logio hands the host's importer of automatic drive-test and China
// Mobile logs: the stored-log run's routing and conversion, fed with the
// records the host reads, so that such a log gives the rows a stored log of
// the same records gives.
#pragma once

#include <memory>

#include "logio/host/RecordRows.h"

class CLogRecordRows final : public IRecordRows {
public:
    CLogRecordRows();
    ~CLogRecordRows() override;
    CLogRecordRows(const CLogRecordRows&) = delete;
    CLogRecordRows& operator=(const CLogRecordRows&) = delete;

    void Begin(ILogfile* log, const CString& path, int version, double timeOffset, int logKind,
               const ImpIESettingMap& selection) override;
    void Add(CTestdataBase& record) override;
    bool End() override;
    void Abandon() override;

private:
    class Run;
    std::unique_ptr<Run> m_run;
};
