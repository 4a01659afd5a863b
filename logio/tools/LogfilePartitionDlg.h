// The log cut dialog: the records of one time range of a stored or an
// automatic drive-test log, written to a new log.
#pragma once

#include "platform/CString.h"
#include "platform/Time.h"
#include "platform/ui/Dialog.h"

class CLogfilePartitionDlg : public CDialog {
public:
    // Kinds of source log.
    enum SourceKind { SOURCE_NONE = 0, SOURCE_STORED = 1, SOURCE_CS = 3 };

    explicit CLogfilePartitionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Checks the entries and cuts; the dialog ends only when the cut is written.
    void OnOK() override;

    const CString& GetSourcePath() const { return m_sourcePath; }
    // The target as it was written (with ".log" added where it lacked it).
    const CString& GetTargetPath() const { return m_targetPath; }
    int GetSourceKind() const { return m_sourceKind; }
    const COleDateTime& GetSourceStart() const { return m_sourceStart; }
    const COleDateTime& GetSourceEnd() const { return m_sourceEnd; }

    // The recorded range of a log: its first and last record to the second.
    // The end of a stored log whose last record's time of day lies before
    // its first's is on the next day (the log ran past midnight). False
    // when the log cannot be read.
    static bool ReadSourceRange(const CString& path, int& kind, COleDateTime& start,
                                COleDateTime& end);

private:
    void OnBrowseSource();
    void OnBrowseTarget();
    // Shows a range in the texts and pickers.
    void ShowRange(const COleDateTime& start, const COleDateTime& end);
    // False, after its message, when the target's folder is missing and is
    // not (or cannot be) made.
    bool EnsureTargetFolder();
    int Cut(const COleDateTime& start, const COleDateTime& end);
    int Error(const CString& text, UINT icon);

    CString m_sourcePath;
    CString m_targetPath;
    CString m_sourceStartText;
    CString m_sourceEndText;
    COleDateTime m_sourceStart;
    COleDateTime m_sourceEnd;
    COleDateTime m_startDate;
    COleDateTime m_startTime;
    COleDateTime m_endDate;
    COleDateTime m_endTime;
    int m_sourceKind = SOURCE_NONE;
};
