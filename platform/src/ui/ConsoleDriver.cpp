/*
 * Runs the UI on a console with no user present: each message box, file dialog, modal dialog and
 * property sheet is answered from presets registered in advance, and any missing or failing answer
 * is printed and recorded as an error. Progress windows are drawn as a redrawn bar on a terminal,
 * or as one line per tenth in a log. While any progress window is open, Ctrl-C is caught and
 * reported through ProgressPump so the running operation can cancel. The constructor makes the
 * driver current and the destructor restores the one it replaced, so drivers must be destroyed in
 * reverse order of creation.
 */
#include "platform/ui/ConsoleDriver.h"

#include <signal.h>
#include <unistd.h>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgressWnd.h"
#include "platform/ui/PropertySheet.h"

namespace platform::ui {

namespace {

// Set only from the signal handler, and cleared only when the first progress window opens.
volatile sig_atomic_t g_interrupted = 0;
// Counts the progress windows open now; only the change from 0 to 1 installs the handler, and only
// the change from 1 to 0 restores the earlier one.
int g_progressOpen = 0;
struct sigaction g_previousAction;

void OnInterrupt(int) { g_interrupted = 1; }

// Ctrl-C cancels the running progress while one is open; otherwise the
// program's own handling stands.
void CatchInterrupt() {
    // Nested progress windows share one handler, so only the first open saves the earlier action
    // into g_previousAction.
    if (g_progressOpen++ > 0) return;
    g_interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousAction);
}

void ReleaseInterrupt() {
    // An unbalanced release at zero is ignored, so the count never goes negative.
    if (g_progressOpen == 0 || --g_progressOpen > 0) return;
    sigaction(SIGINT, &g_previousAction, nullptr);
}

}  // namespace

// A negative terminal asks isatty on the stream; 0 or 1 forces log or terminal output.
ConsoleDriver::ConsoleDriver(std::FILE* out, int terminal)
    : m_previous(SetCurrentDriver(this)),
      m_out(out),
      m_terminal(terminal < 0 ? ::isatty(::fileno(out)) != 0 : terminal != 0) {}

ConsoleDriver::~ConsoleDriver() { SetCurrentDriver(m_previous); }

DialogScript& ConsoleDriver::PresetDialog(UINT templateId) { return m_dialogs[templateId]; }

DialogScript& ConsoleDriver::PresetSheet(const CString& caption) { return m_sheets[caption]; }

void ConsoleDriver::PresetFiles(const CString& caption, std::vector<CString> paths) {
    m_files.push_back({caption, std::move(paths), DialogScript()});
}

void ConsoleDriver::PresetFiles(const CString& caption, std::vector<CString> paths,
                                DialogScript before) {
    m_files.push_back({caption, std::move(paths), std::move(before)});
}

void ConsoleDriver::PresetAnswer(const CString& text, int answer) { m_answers[text] = answer; }

// A terminal bar ends without a newline, so one is written first to keep the error on its own
// line; every output path does the same through m_barOpen.
void ConsoleDriver::Error(const CString& what) {
    m_errors.push_back(what);
    if (m_barOpen) std::fputc('\n', m_out);
    m_barOpen = false;
    std::fprintf(m_out, "error: %s\n", what.GetString());
    std::fflush(m_out);
}

// The default answer comes from CautiousAnswer for the buttons, and a preset for exactly the same
// text overrides it; the chosen answer is printed only when the box offers more than OK.
int ConsoleDriver::ShowMessageBox(const MessageBoxRequest& r) {
    const UINT buttons = r.Buttons();
    int answer = CautiousAnswer(buttons);
    auto preset = m_answers.find(r.text);
    if (preset != m_answers.end()) answer = preset->second;
    m_messages.push_back(r.text);
    if (m_barOpen) std::fputc('\n', m_out);
    m_barOpen = false;
    std::fputs(MessageLine(r).GetString(), m_out);
    if (buttons != MB_OK) std::fprintf(m_out, " -> %s", AnswerWord(answer));
    std::fputc('\n', m_out);
    std::fflush(m_out);
    return answer;
}

// Presets are taken in the order they were added, and each is used once: it is moved out and
// erased before returning, so two dialogs with the same caption need two presets. A preset with an
// empty caption matches any dialog.
FileDialogAnswer ConsoleDriver::ShowFileDialog(const FileDialogRequest& r) {
    const CString caption = r.Caption();
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (!it->caption.IsEmpty() && it->caption != caption) continue;
        FilePreset preset = std::move(*it);
        m_files.erase(it);
        // A before-script needs the dialog's own controls; with none, the preset fails rather than
        // skipping its steps.
        if (!preset.before.IsEmpty()) {
            const CString why = r.custom ? preset.before.Run(*r.custom)
                                         : CString("the dialog has no controls of its own");
            if (!why.IsEmpty()) {
                Error(CString::Formatted("file dialog \"%s\": %s", caption, why));
                return FileDialogAnswer::Cancel();
            }
        }
        return FileDialogAnswer::Choose(std::move(preset.paths));
    }
    Error(CString::Formatted("no answer for the %s file dialog \"%s\"", r.open ? "open" : "save",
                             caption));
    return FileDialogAnswer::Cancel();
}

// A property sheet is matched by its title and any other dialog by its template id. Whatever
// happens, the dialog ends with IDCANCEL if it is still open, so RunModal never leaves it running.
void ConsoleDriver::RunModal(CWnd& dialog) {
    const CString what = DescribeWindow(dialog);
    const DialogScript* script = nullptr;
    if (const auto* sheet = dynamic_cast<const CPropertySheet*>(&dialog)) {
        auto it = m_sheets.find(sheet->GetTitle());
        if (it != m_sheets.end()) script = &it->second;
    } else if (const auto* dlg = dynamic_cast<const CDialog*>(&dialog)) {
        auto it = m_dialogs.find(dlg->GetTemplateId());
        if (it != m_dialogs.end()) script = &it->second;
    }
    if (!script) {
        Error("no answer for " + what);
    } else {
        const CString why = script->Run(dialog);
        if (!why.IsEmpty())
            Error(what + ": " + why);
        else if (!dialog.IsModalEnded())
            Error(what + " is still open after its answer");
    }
    if (!dialog.IsModalEnded()) dialog.EndModal(IDCANCEL);
}

void ConsoleDriver::CreateFailed(const CString& what) { Error(what); }

// m_shownPercent holds the last percent drawn for each window; ProgressOpened sets it to -1 so the
// first change always draws.
void ConsoleDriver::DrawProgress(const CProgressWnd& wnd, bool force) {
    const int percent = wnd.GetPercent();
    int& shown = m_shownPercent[&wnd];
    if (!force && percent == shown) return;
    // A log file gets a line per tenth, not a hundred lines per window.
    if (!force && !m_terminal && shown >= 0 && percent / 10 == shown / 10 && percent != 100)
        return;
    shown = percent;
    const CString label = wnd.GetText().IsEmpty() ? wnd.GetTitle() : wnd.GetText();
    if (m_terminal) {
        constexpr int kWidth = 30;
        // With width 30, 50% gives 15 '#' and 15 '.' characters; the leading carriage return
        // redraws the same line.
        const int filled = percent * kWidth / 100;
        std::fprintf(m_out, "\r%s [%s%s] %3d%%", label.GetString(),
                     CString('#', filled).GetString(), CString('.', kWidth - filled).GetString(),
                     percent);
        m_barOpen = true;
    } else {
        std::fprintf(m_out, "%s %d%%\n", label.GetString(), percent);
    }
    std::fflush(m_out);
}

void ConsoleDriver::ProgressOpened(const CProgressWnd& wnd) {
    CatchInterrupt();
    m_shownPercent[&wnd] = -1;
    if (!m_terminal) {
        std::fprintf(m_out, "%s\n", wnd.GetTitle().GetString());
        std::fflush(m_out);
    }
}

void ConsoleDriver::ProgressChanged(const CProgressWnd& wnd) {
    if (wnd.IsVisible()) DrawProgress(wnd, false);
}

// Returns true once Ctrl-C has been seen since the first progress window opened; the flag stays
// set until a later first open clears it.
bool ConsoleDriver::ProgressPump(const CProgressWnd&) { return g_interrupted != 0; }

void ConsoleDriver::ProgressClosed(const CProgressWnd& wnd) {
    if (wnd.Cancelled()) {
        if (m_barOpen) std::fputc('\n', m_out);
        m_barOpen = false;
        std::fprintf(m_out, "%s: cancelled\n", wnd.GetTitle().GetString());
    } else if (m_barOpen) {
        std::fputc('\n', m_out);
        m_barOpen = false;
    }
    std::fflush(m_out);
    m_shownPercent.erase(&wnd);
    ReleaseInterrupt();
}

}  // namespace platform::ui
