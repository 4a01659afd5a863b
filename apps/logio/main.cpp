// logio: the reference host as a command-line program.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

#include "Commands.h"
#include "host/util/HostVersion.h"
#include "logio/facade/Version.h"
#include "platform/Module.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/MessageBox.h"

namespace {
platform::ui::ConsoleDriver* g_console = nullptr;
}  // namespace

platform::ui::ConsoleDriver& ConsoleUi() { return *g_console; }

int main(int argc, char** argv) {
    AfxSetAppName("Corvane Zivo");
    // A file grown past the size limit is a failed write with a message, not
    // a process killed in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    // Messages and progress go to stderr; dialogs are answered by the presets
    // a subcommand registers from its options.
    platform::ui::ConsoleDriver console;
    g_console = &console;

    CLI::App app{
        "logio: import and export of drive-test logs, text files and network-element data"};
    app.require_subcommand(1);

    auto* version =
        app.add_subcommand("version", "Show the versions of logio and the host libraries");
    version->callback([] {
        std::printf("logio %s (host libraries %s)\n", LogioVersion(), HostVersion());
        std::printf("configuration: %s\n", platform::GetConfigDirectory().GetString());
    });

    AddProjectCommands(app);
    AddIECommands(app);
    AddLogCommands(app);
    AddImportCommands(app);
    AddTemplateCommands(app);
    AddExportCommands(app);
    AddTextCommands(app);
    AddTextExportCommands(app);
    AddToolCommands(app);
    AddStreamCommands(app);
    AddCellCommands(app);
    AddPlotCommands(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end with 0 and a failure of the work with the
        // status it chose (1, or 2 for an option value it does not take);
        // everything the option parser refuses is an option error: 2.
        const int status = app.exit(e);
        if (status == 0 || dynamic_cast<const CLI::RuntimeError*>(&e)) return status;
        return kOptionErrorStatus;
    }
    return console.Errors().empty() ? 0 : 1;
}
