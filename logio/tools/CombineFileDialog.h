// The log merge dialog: logs of one kind collected, put in order and merged
// into a new log by the host's log libraries.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"

// A log that passed its checks.
struct struct_CombineFileInfo {
    CString path;
    int type = 0;  // display type, see CCombineFileDialog::TypeText
    CString startTime;
    CString endTime;
};

class CCombineFileDialog : public CDialog {
public:
    // Kinds of log, in the order of the kind box.
    enum KindEnum { KIND_LTE = 0, KIND_CS = 1 };
    // Outcomes of a file's checks.
    enum CheckEnum {
        CHECK_OK = 1,
        CHECK_WRONG_KIND = 10,        // not of the selected kind
        CHECK_BAD_TEST_TYPE = 100,    // not a stored log, or an unknown test type
        CHECK_TOO_OLD = 101,          // version 130 or below
        CHECK_OTHER_TEST_TYPE = 102,  // another test type than the files before
        CHECK_OPEN_FAILED = 103,      // does not open or has no readable range
    };
    // Columns of both lists.
    enum ColumnEnum { COL_ORDER, COL_NAME, COL_PATH, COL_TYPE, COL_START, COL_END };

    explicit CCombineFileDialog(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // "合并": merges the visible kind's list; the dialog stays open.
    void OnOK() override;

    // The text of column "类型" for a display type.
    static CString TypeText(int displayType);
    // The checks of a stored (LTE) log; fills info on CHECK_OK. The first
    // accepted test type becomes the list's fixed test type.
    int CheckLteFile(const CString& path, struct_CombineFileInfo& info);

    int GetKind() const { return m_kind; }
    // The files of a kind in merge order.
    const std::vector<CString>& GetPaths(int kind) const {
        return kind == KIND_CS ? m_csPaths : m_ltePaths;
    }
    int GetFixedTestType() const { return m_fixedTestType; }
    const CString& GetNewPath() const { return m_newPath; }
    // The host's result of the last merge; -1 before the first.
    int GetMergeResult() const { return m_mergeResult; }

private:
    void OnBrowse();
    void OnAddFiles();
    void OnMoveUp() { Move(true); }
    void OnMoveDown() { Move(false); }
    void OnRemove();
    void OnClear();
    void OnKindChange();

    // Checks one chosen file: a CheckEnum, info filled on CHECK_OK.
    int CheckFile(const CString& path, struct_CombineFileInfo& info);
    void InsertFiles(const std::vector<struct_CombineFileInfo>& batch);
    void Move(bool up);
    void Renumber(CListCtrl& list);
    void EnableMerge(bool enable);
    // Forgets the fixed test type once no LTE log is listed.
    void ResetTestTypeIfEmpty();
    CListCtrl& VisibleList() { return GetKind() == KIND_CS ? m_csList : m_lteList; }
    std::vector<CString>& VisiblePaths() { return GetKind() == KIND_CS ? m_csPaths : m_ltePaths; }

    CString m_newPath;
    CListCtrl m_lteList;
    CListCtrl m_csList;
    CComboBox m_kindBox;
    CImageList m_images;
    std::vector<CString> m_ltePaths;
    std::vector<CString> m_csPaths;
    int m_kind = KIND_LTE;
    int m_fixedTestType = 0;
    int m_mergeResult = -1;
};
