// Subcommands of the logio command, one group per file.
#pragma once

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/logstore/LogFormat.h"

// Reports a failure of the running subcommand on stderr and ends it with status 1.
[[noreturn]] inline void Fail(const std::string& message) {
    std::fprintf(stderr, "logio: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// Status of a command line the command does not take (an unknown option, a
// bad value): 2, as the option parser's own errors end (see main).
constexpr int kOptionErrorStatus = 2;
// Reports an option given a value the subcommand does not take and ends it
// with kOptionErrorStatus.
[[noreturn]] inline void FailOption(const std::string& message) {
    std::fprintf(stderr, "logio: %s\n", message.c_str());
    throw CLI::RuntimeError(kOptionErrorStatus);
}

// CLI::Range without its words in the help: the option's own text says the
// range in plain words.
template <class T>
CLI::Validator Within(T low, T high) {
    return CLI::Range(low, high).description("");
}

// Numeric options are stored signed, so that "-5" is seen and refused instead
// of becoming a huge count, and are checked with Decimal and CLI::Range:
//   ->check(Decimal)->check(Within(int64_t{0}, kMaxRecords))
// Decimal refuses what CLI11 would otherwise read in another base ("010" as
// octal 8, "0x10" as 16), anything that is not a whole number, and numbers
// beyond 64 bits (which CLI11 would clamp into range).
inline const CLI::Validator Decimal(
    [](std::string& text) -> std::string {
        const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
        bool ok = text.size() > digits;
        for (size_t i = digits; ok && i < text.size(); ++i) ok = text[i] >= '0' && text[i] <= '9';
        if (ok && text[digits] == '0' && text.size() > digits + 1) ok = false;
        if (!ok) return text + " is not a whole number in decimal digits";
        errno = 0;
        std::strtoll(text.c_str(), nullptr, 10);
        return errno == ERANGE ? text + " is out of range" : std::string();
    },
    "", "DECIMAL");

// --wait SECONDS on a command that changes a project: how long to wait for
// another command that is changing it.
void AddWaitOption(CLI::App& cmd, double& seconds);

class CString;
namespace platform::ui {
class DialogScript;
}

// The separator controls of a wizard page: three buttons, the custom one and
// its one-character edit.
struct SeparatorControls {
    unsigned tab, comma, semicolon, custom, customText;
};
// Ends the subcommand unless --sep is tab, comma, semicolon or one symbol.
void CheckSeparatorOption(const std::string& sep);
// Answers a page's separator controls with a checked --sep.
void ChooseSeparator(platform::ui::DialogScript& script, const std::string& sep,
                     const SeparatorControls& controls);

// s as a JSON string: quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& s);

// A full path, as a file dialog hands it over.
CString Absolute(const std::string& path);
// Ends the subcommand unless path is a regular file the user may read.
void RequireReadable(const CString& path);
// What a stored log holds, as log info prints it; without full, only the
// file, kind, version, date, time range and record count.
void PrintLogSummary(const CString& path, bool full);

namespace platform::ui {
class ConsoleDriver;
}
// The command's UI driver: subcommands register their dialog answers here.
platform::ui::ConsoleDriver& ConsoleUi();

void AddProjectCommands(CLI::App& app);
void AddIECommands(CLI::App& app);
void AddLogCommands(CLI::App& app);

// logio log dump: the header and records of a stored log as JSON lines.
struct DumpArgs {
    std::string path;
    int64_t from = 0;        // first record (its position in the log) to print
    int64_t count = -1;      // records to print at most; -1 all
    std::vector<int> types;  // record types to print; empty: all
};
void DumpLog(const DumpArgs& args);

// logio gen-log FILE --from RECORDS.jsonl: a stored log from JSON lines.
struct GenFromJsonArgs {
    std::string path;
    std::string from;  // "-" reads standard input
    // Puts the header options given on the command line over the header read.
    std::function<void(logstore::LogHeader&)> applyOptions;
};
void GenerateFromJson(const GenFromJsonArgs& args);

// logio merge, logio cut: the log merge and log cut dialogs from the command line.
void AddToolCommands(CLI::App& app);

// logio import-txt: a text measurement file through the text import wizard.
void AddTextCommands(CLI::App& app);

// logio import and logio log open: drive-test logs through the log import flow
// (after AddLogCommands, whose log command gets open).
void AddImportCommands(CLI::App& app);

// The import settings sheet answered from logio import's options.
struct ImportSettingsArgs {
    std::vector<std::string> ies;  // tree items to check, all others cleared
    std::string ieTemplate;        // a template to load instead
    std::string binning;           // time=N, distance=N or grid=WxH
    std::string ue, scanner;       // what the merge-averaging follows
};
// Ends the command when the options are not ones the sheet takes: names
// missing from the selection tree, a binning without what it follows.
// Runs before anything is opened.
void CheckImportSettings(const ImportSettingsArgs& args);
// Presets the sheet (and the template file dialog, once per log file dialog)
// when any option asks for it.
void PresetImportSettings(const ImportSettingsArgs& args, size_t dialogs);
// The log file dialog's clicks: the settings button, then a check that the
// sheet was accepted (else the file dialog is cancelled).
platform::ui::DialogScript ImportSettingsClicks();
// Ends the command, naming them, when items of the IE selection tree are not there.
void CheckSelectionNames(const std::vector<std::string>& ies);
// Checks exactly the named items of the IE selection page.
void AnswerIESelection(platform::ui::DialogScript& sheet, const std::vector<std::string>& ies);
// logio template save / show: IE selection templates.
void AddTemplateCommands(CLI::App& app);

// logio export-xlsx: streams to a .xlsx workbook, one worksheet per stream.
void AddExportCommands(CLI::App& app);

// logio streams, logio rows: the streams a project keeps and their rows.
void AddStreamCommands(CLI::App& app);
// The streams a project keeps, reloaded and listed (logio streams).
void ListKeptStreams(const std::string& dir);

// logio import-cells, logio cells: network elements from workbooks, and listed.
void AddCellCommands(CLI::App& app);

// logio export-txt: one stream to a delimited text file through the text export wizard.
void AddTextExportCommands(CLI::App& app);

// logio stats, logio plot: statistics and pictures of a stream's values.
void AddPlotCommands(CLI::App& app);
