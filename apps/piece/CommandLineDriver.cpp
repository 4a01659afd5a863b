#include "CommandLineDriver.h"

#include <cstdio>

#include "platform/ui/MessageBox.h"

using platform::ui::FileDialogAnswer;

int CCommandLineDriver::ShowMessageBox(const platform::ui::MessageBoxRequest& request) {
    std::fprintf(stderr, "%s\n", platform::ui::MessageLine(request).GetString());
    // Nobody is there to agree: take the cautious answer.
    return platform::ui::CautiousAnswer(request.Buttons());
}

FileDialogAnswer CCommandLineDriver::ShowFileDialog(
    const platform::ui::FileDialogRequest& request) {
    // A dialog that comes back did not take the answer: do not loop on it.
    if (m_answered || m_path.IsEmpty()) {
        std::fprintf(stderr, "piece: the dialog \"%s\" was cancelled\n",
                     request.Caption().GetString());
        return FileDialogAnswer::Cancel();
    }
    m_answered = true;
    return FileDialogAnswer::Choose({m_path});
}
