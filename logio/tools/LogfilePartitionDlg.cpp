/*
 * Cuts a time window out of a source log of either kind into a new log. Choosing a source reads
 * its time range (ReadSourceRange) and loads it into the text boxes and the four date/time pickers
 * (ShowRange). On OK the date pickers and time pickers are combined into a start and an end, the
 * target folder is ensured, the window is checked against the source range, and Cut passes it to
 * the stored-log or automatic-test library according to the source kind.
 */
#include "logio/tools/LogfilePartitionDlg.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "logio/facade/Message.h"
#include "logio/host/DataStore.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/res/ToolResources.h"
#include "platform/FileOpen.h"
#include "platform/Time.h"
#include "platform/Path.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kFilter = "Log File (*.log)|*.log||";
constexpr const char* kRangeFormat = "%Y-%m-%d %H:%M:%S";
constexpr const char* kLogExtension = ".log";

bool ReadStoredRange(const CString& path, COleDateTime& start, COleDateTime& end) {
    CLogFileManager store;
    const platform::PathParts parts = platform::SplitPath(path);
    if (!store.OpenFile(platform::PathWithSeparator(parts.directory), parts.fileName, 0))
        return false;
    // The date comes from the file header and the times of day from the first and last records.
    const CDTFile* file = store.GetLogFile();
    int year = file->getYear(), month = file->getMonth(), day = file->getDate();
    const sys_time first = store.GetRecordStartTime();
    const sys_time last = store.GetRecordEndTime();
    store.CloseReadingFile();
    start = COleDateTime(year, month, day, first.hour, first.minute, first.second);
    const int firstSecond = (first.hour * 60 + first.minute) * 60 + first.second;
    const int lastSecond = (last.hour * 60 + last.minute) * 60 + last.second;
    // An end time of day earlier than the start means the log runs past midnight, so the end date
    // moves to the next day.
    if (lastSecond < firstSecond) platform::NextDay(year, month, day);
    end = COleDateTime(year, month, day, last.hour, last.minute, last.second);
    return start.GetStatus() == COleDateTime::valid && end.GetStatus() == COleDateTime::valid;
}

// A time before 1900 stands for the start of the calendar time scale.
COleDateTime FromSystemTime(const SYSTEMTIME& st) {
    // E.g. a year of 1601 gives second 0 instead of a date outside COleDateTime's checks.
    if (st.wYear < 1900) return COleDateTime::FromSeconds(0);
    return COleDateTime(st);
}

bool ReadCsRange(const CString& path, COleDateTime& start, COleDateTime& end) {
    SYSTEMTIME begin, finish;
    if (!CCSLogImportWrap::GetBeginEndTime(path, begin, finish)) return false;
    start = FromSystemTime(begin);
    end = FromSystemTime(finish);
    return start.GetStatus() == COleDateTime::valid && end.GetStatus() == COleDateTime::valid;
}

// The date of one picker with the time of day of another.
COleDateTime Combine(const COleDateTime& date, const COleDateTime& time) {
    // E.g. a date of 2024-03-05 and a time of 2024-03-04 13:45:10 give 2024-03-05 13:45:10.
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(),
                        time.GetMinute(), time.GetSecond());
}

}  // namespace

CLogfilePartitionDlg::CLogfilePartitionDlg(CWnd* parent) : CDialog(IDD_LOG_PARTITION, parent) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // All pickers and the source bounds start at the current time so every bound value is valid
    // before a source is chosen.
    m_sourceStart = m_sourceEnd = m_startDate = m_startTime = m_endDate = m_endTime = now;
    OnClicked(IDC_PARTITION_BROWSE_SOURCE, [this] { OnBrowseSource(); });
    OnClicked(IDC_PARTITION_BROWSE_TARGET, [this] { OnBrowseTarget(); });
}

BOOL CLogfilePartitionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

void CLogfilePartitionDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_PARTITION_SOURCE, m_sourcePath);
    DDX_Text(dx, IDC_PARTITION_TARGET, m_targetPath);
    DDX_Text(dx, IDC_PARTITION_SOURCE_START, m_sourceStartText);
    DDX_Text(dx, IDC_PARTITION_SOURCE_END, m_sourceEndText);
    DDX_DateTimeCtrl(dx, IDC_PARTITION_START_DATE, m_startDate);
    DDX_DateTimeCtrl(dx, IDC_PARTITION_START_TIME, m_startTime);
    DDX_DateTimeCtrl(dx, IDC_PARTITION_END_DATE, m_endDate);
    DDX_DateTimeCtrl(dx, IDC_PARTITION_END_TIME, m_endTime);
}

int CLogfilePartitionDlg::Error(const CString& text, UINT icon) {
    return ::MessageBox(this, text, kLogioCaption, MB_OK | icon);
}

bool CLogfilePartitionDlg::ReadSourceRange(const CString& path, int& kind, COleDateTime& start,
                                           COleDateTime& end) {
    // Anything but a regular file (a named pipe would keep a reader waiting)
    // is no log.
    if (!platform::CanRead(path)) return false;
    CCSLogImportWrap cs;
    // The automatic-test format is tested first; anything else is read as a stored log.
    if (cs.IsCSLog(path)) {
        kind = SOURCE_CS;
        return ReadCsRange(path, start, end);
    }
    kind = SOURCE_STORED;
    return ReadStoredRange(path, start, end);
}

void CLogfilePartitionDlg::ShowRange(const COleDateTime& start, const COleDateTime& end) {
    m_sourceStartText = start.Format(kRangeFormat);
    m_sourceEndText = end.Format(kRangeFormat);
    // The date pickers take the day, the time pickers the whole value (they
    // show, and the cut reads, only its time of day).
    m_startDate = COleDateTime(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0);
    m_endDate = COleDateTime(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0);
    // The time pickers keep the whole value; Combine takes only their time of day.
    m_startTime = start;
    m_endTime = end;
    m_sourceStart = start;
    m_sourceEnd = end;
}

void CLogfilePartitionDlg::OnBrowseSource() {
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    int kind = SOURCE_NONE;
    COleDateTime start, end;
    // A failed read leaves the previous source, kind and range in place.
    if (!ReadSourceRange(path, kind, start, end)) {
        Error("源文件已损坏或格式无法识别！请选择有效的日志。", MB_ICONWARNING);
        return;
    }
    m_sourcePath = path;
    m_sourceKind = kind;
    ShowRange(start, end);
    UpdateData(FALSE);
}

void CLogfilePartitionDlg::OnBrowseTarget() {
    UpdateData(TRUE);
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kFilter,
                       this);
    if (dialog.DoModal() != IDOK) return;
    m_targetPath = dialog.GetPathName();
    UpdateData(FALSE);
}

bool CLogfilePartitionDlg::EnsureTargetFolder() {
    // Only the folder part is checked; the file itself is created by the cut.
    const CString folder = platform::PathDirectory(m_targetPath);
    // A name without a folder lies in the working folder.
    if (folder.IsEmpty() || platform::PathIsDirectory(folder)) return true;
    const CString question = CString::Formatted("文件夹\"%s\"不存在，是否创建？", folder);
    if (::MessageBox(this, question, kLogioCaption, MB_YESNO) != IDYES) {
        Error("目标文件路径不存在！请选择有效的目标文件。", MB_ICONERROR);
        return false;
    }
    // Only the last level: a typing error higher up is not made real.
    const CString last = platform::PathWithoutTrailingSeparator(folder);
    // Creation failing counts as success when the folder exists anyway, e.g. when it was just made
    // by another process.
    if (::mkdir(last.GetString(), 0755) != 0 && !platform::PathIsDirectory(last)) {
        Error("目标文件夹创建失败！请确认路径是否有效。", MB_ICONERROR);
        return false;
    }
    return true;
}

int CLogfilePartitionDlg::Cut(const COleDateTime& start, const COleDateTime& end) {
    const int64_t from = start.ToSeconds(), to = end.ToSeconds();
    // Negative seconds, i.e. a time before the time scale's start, fail as 0.
    if (from < 0 || to < 0) return 0;
    if (m_sourceKind == SOURCE_STORED) {
        const platform::PathParts target = platform::SplitPath(m_targetPath);
        CLogFileManager store;
        return store.ExtractLogFile(m_sourcePath, static_cast<time_t>(from),
                                    static_cast<time_t>(to),
                                    platform::PathWithSeparator(target.directory), target.fileName);
    }
    if (m_sourceKind == SOURCE_CS) {
        SYSTEMTIME first, last;
        // The automatic-test library takes local SYSTEMTIME values, so the seconds are converted
        // back and a failed conversion fails the cut.
        if (!platform::SecondsToLocal(from, first) || !platform::SecondsToLocal(to, last)) return 0;
        return CCSLogImportWrap::ExtractLogByTimeW(m_sourcePath, first, last, m_targetPath);
    }
    // Reached only when no source has been read.
    return 0;
}

void CLogfilePartitionDlg::OnOK() {
    // Stops when data exchange validation fails.
    if (!UpdateData(TRUE)) return;
    if (m_sourcePath.IsEmpty()) {
        Error("源文件路径为空！请选择要截取的源文件。", MB_ICONERROR);
        return;
    }
    if (m_targetPath.IsEmpty()) {
        Error("目标文件路径为空！请输入目标文件路径。", MB_ICONERROR);
        return;
    }
    // The comparison is exact, e.g. "cut" becomes "cut.log".
    if (m_targetPath.Right(4) != kLogExtension) {
        m_targetPath += kLogExtension;
        UpdateData(FALSE);
    }
    const COleDateTime start = Combine(m_startDate, m_startTime);
    const COleDateTime end = Combine(m_endDate, m_endTime);
    if (!EnsureTargetFolder()) return;
    // Equal start and end are refused.
    if (!(start < end)) {
        Error("目标文件截取设置中结束时间必须大于起始时间！请重新设置。", MB_ICONERROR);
        return;
    }
    // The window may touch but not pass the source's own start and end.
    if (start < m_sourceStart || m_sourceEnd < end) {
        Error("目标文件截取时间不能超过源文件的起止时间！请重新设置。", MB_ICONERROR);
        return;
    }
    // Any result but 1 counts as failure and keeps the dialog open for another try.
    if (Cut(start, end) != 1) {
        ::MessageBox(this, "日志截取失败！", kLogioCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ::MessageBox(this, "日志截取成功！", kLogioCaption, MB_OK);
    EndDialog(IDOK);
}
