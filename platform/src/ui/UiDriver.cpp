/*
 * Holds the process-wide UI driver that every dialog, message box and file dialog goes through.
 * CurrentDriver returns the installed driver, or else a built-in quiet driver that prints messages
 * and answers each one cautiously. SetCurrentDriver swaps in a new driver and returns the old one
 * so callers can put it back. The file also provides the default IUiDriver behaviour for modal
 * dialogs and failed creation, plus the helpers that turn windows, answers and messages into text.
 */
#include "platform/ui/UiDriver.h"

#include <cstdio>

#include "platform/WaitCursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

namespace platform::ui {

UINT MessageBoxRequest::Buttons() const { return type & MB_TYPEMASK; }
UINT MessageBoxRequest::Icon() const { return type & MB_ICONMASK; }

CString FileDialogRequest::Caption() const {
    if (!title.IsEmpty()) return title;
    // Without a title, a fixed default caption is used for each direction, and drivers compare
    // against that caption.
    return open ? "打开" : "另存为";
}

namespace {

// Without a driver nobody can answer: messages are printed and every question
// gets its cautious answer, every file dialog a cancel.
class QuietDriver final : public IUiDriver {
public:
    int ShowMessageBox(const MessageBoxRequest& r) override {
        std::fprintf(stderr, "%s\n", MessageLine(r).GetString());
        return CautiousAnswer(r.Buttons());
    }
    FileDialogAnswer ShowFileDialog(const FileDialogRequest& r) override {
        std::fprintf(stderr, "%s: nobody can answer here, cancelled\n", r.Caption().GetString());
        return FileDialogAnswer::Cancel();
    }
};

QuietDriver g_quiet;
IUiDriver* g_driver = nullptr;

// The wait cursor tells whichever driver runs when it appears and goes.
const bool g_waitCursorHooked = [] {
    CWaitCursor::SetListener([](bool shown) { CurrentDriver().WaitCursorChanged(shown); });
    return true;
}();

}  // namespace

void IUiDriver::RunModal(CWnd& dialog) {
    std::fprintf(stderr, "%s: nobody can answer here, cancelled\n",
                 DescribeWindow(dialog).GetString());
}

void IUiDriver::CreateFailed(const CString& what) {
    std::fprintf(stderr, "%s\n", what.GetString());
}

CString DescribeWindow(const CWnd& dialog) {
    // Property sheets are tested first, so a sheet is described as a sheet or wizard rather than
    // as a plain dialog.
    if (const auto* sheet = dynamic_cast<const CPropertySheet*>(&dialog))
        return CString::Formatted("%s \"%s\"", sheet->IsWizard() ? "wizard" : "property sheet",
                                  sheet->GetTitle());
    if (const auto* dlg = dynamic_cast<const CDialog*>(&dialog))
        return CString::Formatted("dialog %u \"%s\"", dlg->GetTemplateId(), dlg->GetWindowText());
    // Any other window is identified only by its control id.
    return CString::Formatted("window %u", dialog.GetDlgCtrlID());
}

// Cancel wherever the buttons include it, No for Yes/No, and OK for everything else, including
// unrecognised button sets.
int CautiousAnswer(UINT buttons) {
    switch (buttons) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

const char* AnswerWord(int answer) {
    switch (answer) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return "?";
    }
}

CString MessageLine(const MessageBoxRequest& request) {
    const char* word = IconWord(request.type);
    // When the icon word is empty, the text stands alone without the ": " separator.
    return CString::Formatted("%s%s%s", word, *word ? ": " : "", request.text);
}

IUiDriver& CurrentDriver() { return g_driver ? *g_driver : g_quiet; }

IUiDriver* SetCurrentDriver(IUiDriver* driver) {
    IUiDriver* previous = g_driver;
    g_driver = driver;
    return previous;
}

}  // namespace platform::ui
