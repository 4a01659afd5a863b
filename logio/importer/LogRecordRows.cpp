/*
 * Feeds records that arrive one at a time through the stored-log importer's dispatch.
 * CLogRecordRows passes Begin, Add, End and Abandon to a private CLogImporter subclass, which
 * keeps the log, path, version, stream maps and cumulative record between calls. Begin must come
 * first, Add without an open log does nothing, and End completes the streams and then forgets the
 * run.
 */
#include "logio/importer/LogRecordRows.h"

#include "logio/convert/RecordConverter.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/LogImporter.h"

// A stored-log importer whose records come from outside: no store, no
// progress window, the same dispatch, streams and completion.
class CLogRecordRows::Run final : public CLogImporter {
public:
    // Stream states left by a run that was never ended are destroyed with the importer.
    ~Run() override { DeleteStates(m_byKey); }

    // The host reads the log; this importer never opens one itself.
    int Import(const CString&, ILogfile** logfile) override {
        if (logfile) *logfile = nullptr;
        return 0;
    }
    int Prepare(const CString&, ILogfile** logfile) override {
        if (logfile) *logfile = nullptr;
        return 0;
    }

    void Begin(ILogfile* log, const CString& path, int version, double timeOffset, int logKind,
               const ImpIESettingMap& selection) {
        // A second Begin without End discards the earlier run's states instead of completing them.
        DeleteStates(m_byKey);
        m_byName.clear();
        m_cumulative = nullptr;
        m_log = log;
        m_path = path;
        m_version = version;
        m_timeOffset = timeOffset;
        // Any kind other than 2 (indoor) is taken as outdoor, so 0 or 3 both give 1.
        SetLogKind(logKind == 2 ? 2 : 1);
        SetImpSetting(selection);
        PrepareConversion();
        // As the indoor importer does.
        if (GetLogKind() == 2) m_converter->Writer().SetBasicOnly(false);
    }
    void Add(CTestdataBase& record) {
        if (m_log)
            Dispatch(m_log, m_path, m_version, m_timeOffset, m_byKey, m_byName, &record,
                     m_cumulative);
    }
    bool End() {
        // When no record reached a stream, the log is not completed and End returns false.
        const bool made = m_log && !m_byKey.empty();
        if (made) Finish(m_byKey, m_byName, m_log);
        Abandon();
        return made;
    }
    void Abandon() {
        DeleteStates(m_byKey);
        m_byName.clear();
        m_cumulative = nullptr;
        // With the log null, Add ignores records until the next Begin.
        m_log = nullptr;
    }

private:
    ILogfile* m_log = nullptr;
    CString m_path;
    int m_version = 0;
    StreamsByKey m_byKey;
    StreamsByName m_byName;
    CTestdataBase* m_cumulative = nullptr;
};

CLogRecordRows::CLogRecordRows() : m_run(std::make_unique<Run>()) {}
CLogRecordRows::~CLogRecordRows() = default;

void CLogRecordRows::Begin(ILogfile* log, const CString& path, int version, double timeOffset,
                           int logKind, const ImpIESettingMap& selection) {
    m_run->Begin(log, path, version, timeOffset, logKind, selection);
}

void CLogRecordRows::Add(CTestdataBase& record) { m_run->Add(record); }

bool CLogRecordRows::End() { return m_run->End(); }

void CLogRecordRows::Abandon() { m_run->Abandon(); }
