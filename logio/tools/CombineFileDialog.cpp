/*
 * Collects logs of one kind (LTE or automatic-test), checks each, lets the user order them and
 * merges them into a new log chosen in a save dialog. Each kind has its own list control and a
 * path vector kept in the same order as the rows; only the visible kind is edited or merged, and
 * switching kind only swaps which list shows. Added files run through CheckFile (and CheckLteFile
 * for LTE logs), are inserted by start time and renumbered. The merge button is enabled only while
 * more than one file is listed and a new path is set.
 */
#include "logio/tools/CombineFileDialog.h"

#include <algorithm>

#include "logio/facade/Message.h"
#include "logio/host/DTTime.h"
#include "logio/host/DataStore.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/res/ToolResources.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"
#include "platform/WaitCursor.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kFilter = "Log(*.log)|*.log||";
// The multi-select name buffer; the dialog is told one byte less.
constexpr DWORD kNameBufferSize = 65536;
constexpr int kRowImage = 3;
constexpr int kOrderWidth = 100, kColumnWidth = 150;
constexpr COLORREF kMaskColour = RGB(0, 0, 0);
// Versions: up to 130 too old to merge; from 600 already merged.
constexpr int kLastTooOldVersion = 130;
constexpr int kFirstMergedVersion = 600;
constexpr int kMaxTestType = 2, kIndoorTestType = 2;
constexpr int kDisplayMergedOutdoor = 3, kDisplayMergedIndoor = 4;
constexpr int kDisplayCsLog = 1;

// One entry per refusal code; a code with no entry shows no message.
struct CheckMessage {
    int code;
    const char* format;  // %s: the file's full path
    const char* caption;
};
constexpr CheckMessage kCheckMessages[] = {
    {CCombineFileDialog::CHECK_WRONG_KIND, "%s日志文件类型与选择类型不符!", "类型错误"},
    {CCombineFileDialog::CHECK_BAD_TEST_TYPE, "%s日志文件类型错误!", "类型错误"},
    {CCombineFileDialog::CHECK_TOO_OLD, "%s日志文件版本过低，不能合并!", "版本错误"},
    {CCombineFileDialog::CHECK_OTHER_TEST_TYPE, "%s日志文件类型与前面文件类型不一致，不能合并!",
     "类型错误"},
    {CCombineFileDialog::CHECK_OPEN_FAILED, "%s日志文件打开异常!", kLogioCaption},
};

// "2024.03.05 " before a record's time of day.
CString DatePrefix(int year, int month, int day) {
    // Month and day are zero-padded so dates sort as text, e.g. (2024, 11, 20) gives "2024.11.20
    // ".
    return CString::Formatted(month < 10 ? "%d.0%d." : "%d.%d.", year, month) +
           CString::Formatted(day < 10 ? "0%d " : "%d ", day);
}

// Seconds since midnight, e.g. 23:50:00 gives 85800.
int SecondOfDay(const sys_time& t) { return (t.hour * 60 + t.minute) * 60 + t.second; }

}  // namespace

// Every button handler works on the list of the kind currently shown.
CCombineFileDialog::CCombineFileDialog(CWnd* parent) : CDialog(IDD_COMBINE_FILE, parent) {
    OnClicked(IDC_COMBINE_BROWSE, [this] { OnBrowse(); });
    OnClicked(IDC_COMBINE_ADD, [this] { OnAddFiles(); });
    OnClicked(IDC_COMBINE_UP, [this] { OnMoveUp(); });
    OnClicked(IDC_COMBINE_DOWN, [this] { OnMoveDown(); });
    OnClicked(IDC_COMBINE_REMOVE, [this] { OnRemove(); });
    OnClicked(IDC_COMBINE_CLEAR, [this] { OnClear(); });
    BindCommand(CBN_SELCHANGE, IDC_COMBINE_KIND, [this] { OnKindChange(); });
}

void CCombineFileDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_COMBINE_KIND, m_kindBox);
    DDX_Control(dx, IDC_COMBINE_LTE_LIST, m_lteList);
    DDX_Control(dx, IDC_COMBINE_CS_LIST, m_csList);
    DDX_Text(dx, IDC_COMBINE_NEW_PATH, m_newPath);
}

// Both lists get the same six columns; m_kind is set to match the kind box before any handler
// reads it.
BOOL CCombineFileDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_kindBox.AddString("LTE日志");
    m_kindBox.AddString("自动路测日志");
    m_kindBox.SetCurSel(KIND_LTE);
    m_kind = KIND_LTE;

    m_images.Create(IDB_ICON_STRIP, 16, 1, kMaskColour);
    static const char* const kHeadings[] = {"合并顺序", "文件名",   "路径",
                                            "类型",     "起始时间", "结束时间"};
    for (CListCtrl* list : {&m_lteList, &m_csList}) {
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        list->InsertColumn(COL_ORDER, kHeadings[COL_ORDER], LVCFMT_CENTER, kOrderWidth);
        for (int c = COL_NAME; c <= COL_END; ++c)
            list->InsertColumn(c, kHeadings[c], LVCFMT_LEFT, kColumnWidth);
    }
    // The automatic-test list lies exactly over the LTE list.
    CRect place;
    m_lteList.GetWindowRect(&place);
    // Each kind keeps its own rows and paths, so switching kind never loses the other list.
    m_csList.MoveWindow(place);
    m_csList.ShowWindow(SW_HIDE);
    m_lteList.ShowWindow(SW_SHOW);
    // Starts disabled because no file and no new path exist yet.
    EnableMerge(false);
    return TRUE;
}

// Values 1 and 2 are the raw test types of an unmerged LTE log, 3 and 4 the merged ones set in
// CheckLteFile; an automatic-test log always shows as 1.
CString CCombineFileDialog::TypeText(int displayType) {
    switch (displayType) {
        case 1:
            return "室外测试日志";
        case 2:
            return "室内测试日志";
        case 3:
            return "合并过的室外测试日志";
        case 4:
            return "合并过的室内测试日志";
        default:
            return "未知类型日志";
    }
}

void CCombineFileDialog::EnableMerge(bool enable) {
    // The button may be absent from the template, so a null result is skipped.
    if (CWnd* merge = GetDlgItem(IDOK)) merge->EnableWindow(enable ? TRUE : FALSE);
}

void CCombineFileDialog::ResetTestTypeIfEmpty() {
    // Only the LTE list takes part in the fixed test type, so it is cleared only when that list is
    // empty.
    if (m_ltePaths.empty()) m_fixedTestType = 0;
}

void CCombineFileDialog::OnBrowse() {
    // Reads a path typed into the edit box first, so UpdateData(FALSE) does not overwrite it if
    // the dialog is cancelled.
    UpdateData(TRUE);
    CFileDialog dialog(FALSE, "log", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kFilter,
                       this);
    dialog.m_ofn.lpstrTitle = "新建日志文件";
    if (dialog.DoModal() == IDOK) {
        m_newPath = dialog.GetPathName();
        UpdateData(FALSE);
    }
    // Checked after cancel too; e.g. two files and a path enable the button, one file disables it.
    EnableMerge(VisiblePaths().size() > 1 && !m_newPath.IsEmpty());
}

int CCombineFileDialog::CheckLteFile(const CString& path, struct_CombineFileInfo& info) {
    CLogFileManager store;
    const int testType = store.GetLogTestType(path);
    // Accepted test types are 0 to 2; a negative value also covers a file the store cannot read.
    if (testType < 0 || testType > kMaxTestType) return CHECK_BAD_TEST_TYPE;
    const int version = store.GetLogFileVersion(path);
    if (version <= kLastTooOldVersion) return CHECK_TOO_OLD;
    // The first accepted file fixes the test type; every later one must match it until the list
    // empties.
    if (m_fixedTestType == 0)
        m_fixedTestType = testType;
    else if (testType != m_fixedTestType)
        return CHECK_OTHER_TEST_TYPE;
    info.path = path;
    // Versions below 600 keep their test type; from 600 on an indoor log shows as 4 and any other
    // as 3, e.g. version 650 with test type 2 gives 4.
    info.type = version < kFirstMergedVersion ? testType
                : testType == kIndoorTestType ? kDisplayMergedIndoor
                                              : kDisplayMergedOutdoor;
    const platform::PathParts parts = platform::SplitPath(path);
    if (!store.OpenFile(platform::PathWithSeparator(parts.directory), parts.fileName, 0))
        return CHECK_OPEN_FAILED;
    int year = 0, month = 0, day = 0;
    store.GetLogFileDate(year, month, day);
    const sys_time first = store.GetRecordStartTime();
    const sys_time last = store.GetRecordEndTime();
    // The date comes from the file and the times from its first and last records, all read before
    // closing.
    store.CloseReadingFile();
    info.startTime = DatePrefix(year, month, day) + first.toString();
    // A log past midnight ends on the next day.
    if (SecondOfDay(last) < SecondOfDay(first)) {
        // Noon of the following day: 36 hours past midnight lands mid-day, so an hour of clock
        // shift cannot move the date.
        const COleDateTime next =
            COleDateTime::FromSeconds(platform::LocalMidnight(year, month, day) + 36 * 3600);
        year = next.GetYear();
        month = next.GetMonth();
        day = next.GetDay();
    }
    info.endTime = DatePrefix(year, month, day) + last.toString();
    return CHECK_OK;
}

int CCombineFileDialog::CheckFile(const CString& path, struct_CombineFileInfo& info) {
    // What is not a regular file is no log of either kind (and a named pipe
    // would keep a reader waiting).
    const bool readable = platform::CanRead(path);
    CCSLogImportWrap cs;
    const bool isCs = readable && cs.IsCSLog(path);
    // An unreadable file counts as not automatic-test, so it is refused in automatic-test mode and
    // goes to the LTE checks otherwise.
    if (isCs != (m_kind == KIND_CS)) return CHECK_WRONG_KIND;
    if (!isCs) return CheckLteFile(path, info);
    SYSTEMTIME begin, end;
    // Automatic-test logs get their range and type here without the LTE version or test type
    // checks.
    if (!CCSLogImportWrap::GetBeginEndTime(path, begin, end)) return CHECK_OPEN_FAILED;
    info.path = path;
    info.type = kDisplayCsLog;
    info.startTime = CDTTime(begin).ToString(CDTTime::DT_DATETIME_MS);
    info.endTime = CDTTime(end).ToString(CDTTime::DT_DATETIME_MS);
    return CHECK_OK;
}

void CCombineFileDialog::OnAddFiles() {
    std::vector<char> names(kNameBufferSize, '\0');
    CFileDialog dialog(TRUE, nullptr, nullptr,
                       OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, this);
    dialog.m_ofn.lpstrTitle = "选择日志文件";
    dialog.m_ofn.lpstrFile = names.data();
    // One byte is held back so the double-null end of the name list always fits.
    dialog.m_ofn.nMaxFile = kNameBufferSize - 1;
    for (;;) {
        // Cleared on each try so names from a failed attempt cannot remain in the buffer.
        std::fill(names.begin(), names.end(), '\0');
        if (dialog.DoModal() == IDOK) break;
        // Cancel or any other error ends the add; only an overflow of the name buffer warns and
        // reopens the dialog.
        if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) return;
        ::MessageBox(this, "选择文件个数过多，请减少文件个数后重试!", kLogioCaption,
                     MB_OK | MB_ICONWARNING);
    }

    // Files are collected first and inserted together, so list updates happen only once all checks
    // are done.
    std::vector<struct_CombineFileInfo> batch;
    {
        CWaitCursor wait;
        for (const CString& path : dialog.GetPathNames()) {
            struct_CombineFileInfo info;
            const int code = CheckFile(path, info);
            if (code == CHECK_OK) {
                batch.push_back(info);
                continue;
            }
            // A refused file is left out; the files before and after it stay.
            for (const CheckMessage& m : kCheckMessages)
                if (m.code == code)
                    ::MessageBox(this, CString::Formatted(m.format, path), m.caption,
                                 MB_OK | MB_ICONWARNING);
        }
    }
    // Called even when every file was refused; an empty batch leaves the list unchanged.
    InsertFiles(batch);
}

void CCombineFileDialog::InsertFiles(const std::vector<struct_CombineFileInfo>& batch) {
    CListCtrl& list = VisibleList();
    std::vector<CString>& paths = VisiblePaths();
    {
        CWaitCursor wait;
        list.SetRedraw(FALSE);
        for (const struct_CombineFileInfo& info : batch) {
            // A path already listed, including one added earlier in this batch, is skipped.
            if (std::find(paths.begin(), paths.end(), info.path) != paths.end()) continue;
            // One past the last row that starts earlier; the rows need not be sorted.
            int at = 0;
            for (int row = 0; row < list.GetItemCount(); ++row)
                if (list.GetItemText(row, COL_START) < info.startTime) at = row + 1;
            // The path vector is inserted at the same index as the row so both keep the same merge
            // order.
            paths.insert(paths.begin() + at, info.path);
            list.InsertItem(at, CString(), kRowImage);
            list.SetItemText(at, COL_NAME, platform::PathFileName(info.path));
            list.SetItemText(at, COL_PATH, info.path);
            list.SetItemText(at, COL_TYPE, TypeText(info.type));
            list.SetItemText(at, COL_START, info.startTime);
            list.SetItemText(at, COL_END, info.endTime);
        }
        list.SetRedraw(TRUE);
        Renumber(list);
    }
    // Only enables; disabling is left to remove, clear and OnBrowse.
    if (!m_newPath.IsEmpty() && paths.size() > 1) EnableMerge(true);
}

void CCombineFileDialog::Renumber(CListCtrl& list) {
    // Order numbers are one-based and follow the row order.
    for (int row = 0; row < list.GetItemCount(); ++row)
        list.SetItemText(row, COL_ORDER, CString::Formatted("%d", row + 1));
}

void CCombineFileDialog::Move(bool up) {
    CListCtrl& list = VisibleList();
    std::vector<CString>& paths = VisiblePaths();
    std::vector<int> rows;
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        rows.push_back(list.GetNextSelectedItem(pos));
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    // Nothing moves when a selected row is already at the edge in that direction.
    if (up ? rows.front() == 0 : rows.back() == list.GetItemCount() - 1) return;
    // Rows are handled starting with the one nearest the move's direction, so each row's target is
    // free of other selected rows still waiting.
    if (!up) std::reverse(rows.begin(), rows.end());
    // Index -1 clears selection and focus on all rows before the moved ones are reselected.
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    const int step = up ? -1 : 1;
    for (int& row : rows) {
        CString texts[COL_END + 1];
        for (int c = COL_ORDER; c <= COL_END; ++c) texts[c] = list.GetItemText(row, c);
        list.DeleteItem(row);
        const int to = row + step;
        // The copied order text is refreshed by Renumber below.
        list.InsertItem(to, texts[COL_ORDER], kRowImage);
        for (int c = COL_NAME; c <= COL_END; ++c) list.SetItemText(to, c, texts[c]);
        const auto it = std::find(paths.begin(), paths.end(), texts[COL_PATH]);
        if (it != paths.end()) {
            const long at = it - paths.begin();
            // The path moves one step the same way, held inside the vector's bounds.
            const long target = std::clamp<long>(at + step, 0, static_cast<long>(paths.size()) - 1);
            std::swap(paths[static_cast<size_t>(at)], paths[static_cast<size_t>(target)]);
        }
        // Keeps the new index so the row can be reselected afterwards.
        row = to;
    }
    Renumber(list);
    list.SetFocus();
    for (int row : rows) {
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(row, FALSE);
    }
}

void CCombineFileDialog::OnRemove() {
    CListCtrl& list = VisibleList();
    std::vector<CString>& paths = VisiblePaths();
    if (list.GetSelectedCount() > 0 &&
        ::MessageBox(this, "是否从列表中删除选中的日志文件？", kLogioCaption, MB_YESNO) == IDYES) {
        std::vector<int> rows;
        for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
            rows.push_back(list.GetNextSelectedItem(pos));
        // Deleting from the highest index down keeps the lower indices valid.
        std::sort(rows.rbegin(), rows.rend());
        for (int row : rows) {
            const CString path = list.GetItemText(row, COL_PATH);
            paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
            list.DeleteItem(row);
        }
        Renumber(list);
    }
    // Runs whether or not anything was removed, so fewer than two rows always leaves merging
    // disabled.
    if (list.GetItemCount() < 2) EnableMerge(false);
    ResetTestTypeIfEmpty();
}

void CCombineFileDialog::OnClear() {
    VisibleList().DeleteAllItems();
    VisiblePaths().clear();
    EnableMerge(false);
    ResetTestTypeIfEmpty();
}

void CCombineFileDialog::OnKindChange() {
    const int selected = m_kindBox.GetCurSel();
    // Any selection other than 1, including none, is treated as LTE.
    m_kind = selected == KIND_CS ? KIND_CS : KIND_LTE;
    // Only visibility changes; the other kind's rows and paths stay as they were.
    m_lteList.ShowWindow(m_kind == KIND_LTE ? SW_SHOW : SW_HIDE);
    m_csList.ShowWindow(m_kind == KIND_CS ? SW_SHOW : SW_HIDE);
}

void CCombineFileDialog::OnOK() {
    // Picks up a new path typed into the edit box before checking it.
    UpdateData(TRUE);
    const std::vector<CString>& paths = VisiblePaths();
    if (paths.size() <= 1) {
        ::MessageBox(this, "请选择多个日志文件进行合并！", kLogioCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_newPath.IsEmpty()) {
        ::MessageBox(this, "请指定新文件路径和名称！", kLogioCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    {
        CWaitCursor wait;
        if (m_kind == KIND_CS) {
            m_mergeResult = CCSLogImportWrap::MergeFile(m_newPath, paths);
        } else {
            CLogFileManager store;
            // The store receives its own copy of the paths.
            const std::vector<CString> files = paths;
            m_mergeResult = store.MergeFile(files, m_newPath, 1);
        }
    }
    // The result is kept in m_mergeResult for GetMergeResult; codes without a case show nothing.
    switch (m_mergeResult) {
        case MERGE_OK:
            ::MessageBox(
                this,
                CString::Formatted("合并日志文件 %s 成功！", platform::PathFileName(m_newPath)),
                kLogioCaption, MB_OK);
            // After success the visible list and the new path are cleared, so the next merge
            // starts empty; on failure both stay for a retry.
            OnClear();
            m_newPath.Empty();
            UpdateData(FALSE);
            break;
        case MERGE_ERROR:
            ::MessageBox(this, "合并过程出现错误！请重试。", kLogioCaption, MB_OK | MB_ICONERROR);
            break;
        case MERGE_TOO_OLD:
            ::MessageBox(this, "部分文件版本过旧，未能参与合并。", kLogioCaption, MB_YESNO);
            break;
        case MERGE_DAMAGED:
            ::MessageBox(this, "文件异常，无法合并！", kLogioCaption, MB_OK | MB_ICONERROR);
            break;
        default:
            break;
    }
}
