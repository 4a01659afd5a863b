// logio export-txt: one stream the project keeps (or one of a log imported
// in the run) to a delimited text file through the text export wizard,
// answered from the command line by the console driver, so that every check
// and message of the wizard reaches the user.
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/exchange/ParamTree.h"
#include "logio/exchange/TextExportWizPage1.h"
#include "logio/exchange/TextExportWizPage2.h"
#include "logio/facade/IOManager.h"
#include "logio/host/HostDefs.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/LogRecordRows.h"
#include "logio/res/TextExportResources.h"
#include "platform/Path.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"

using platform::ui::DialogScript;

namespace {

// Caption handed to PresetSheet so that the wizard's property sheet is the one the scripted steps
// below are attached to.
constexpr const char* kWizard = "文本文件导出向导";

// Filled by the options of AddTextExportCommands; params keep the order given with --ies, which
// becomes the column order, and limits holds the raw NAME=LO:HI items.
struct ExportTxtArgs {
    std::string project;
    std::string log;
    std::string stream;
    std::vector<std::string> params;
    std::vector<std::string> limits;
    std::string sep = "tab";
    bool noTitle = false;
    bool units = false;
    bool fill = false;
    bool listParams = false;
    std::string out;
};

// One --limit item after parsing; lo and hi are typed unchanged into the limit dialog's minimum
// and maximum fields.
struct Limit {
    std::string name;
    std::string lo, hi;  // as typed; empty takes the valid bound
};

// An empty bound counts as a number so that a bound left out passes. A leading '+' is skipped
// because from_chars does not take one. The whole text must be consumed and finite, so "1e3"
// passes while "12abc" stops at 'a' and fails, and "inf" fails on isfinite.
bool IsNumber(const std::string& text) {
    if (text.empty()) return true;
    double v = 0;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

// Splits each item at its first '=' and the first ':' after it. For example, "RxLev=-110:" gives
// name "RxLev", lo "-110" and an empty hi. Each name must be one of params and may appear only
// once.
std::vector<Limit> ParseLimits(const std::vector<std::string>& items,
                               const std::vector<std::string>& params) {
    std::vector<Limit> out;
    std::set<std::string> seen;
    for (const std::string& item : items) {
        const size_t eq = item.find('=');
        // The colon is looked for only after '=', so "a:b=1:2" yields name "a:b" with bounds "1"
        // and "2"; a second colon stays in hi and fails IsNumber.
        const size_t colon = eq == std::string::npos ? eq : item.find(':', eq);
        if (eq == std::string::npos || eq == 0 || colon == std::string::npos)
            FailOption("--limit takes NAME=LO:HI (either bound may be left empty), not \"" + item + "\"");
        Limit l{item.substr(0, eq), item.substr(eq + 1, colon - eq - 1), item.substr(colon + 1)};
        if (!IsNumber(l.lo) || !IsNumber(l.hi))
            Fail("--limit: \"" + item + "\" has a bound that is not a number");
        bool chosen = false;
        for (const auto& p : params) chosen = chosen || p == l.name;
        if (!chosen) Fail("--limit: " + l.name + " is not among --ies");
        // set::insert reports a name already present, which catches the same parameter limited
        // twice.
        if (!seen.insert(l.name).second) Fail("--limit: " + l.name + " is limited twice");
        out.push_back(l);
    }
    return out;
}

// Finds the first item below parent (depth first) that satisfies match.
HTREEITEM FindItem(const CTreeCtrl& tree, HTREEITEM parent,
                   const std::function<bool(HTREEITEM)>& match) {
    // Preorder search: a node is tested before its children and the first match in that order
    // wins; passing TVI_ROOT searches the whole tree, and nullptr means no match.
    for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
        if (match(i)) return i;
        if (HTREEITEM below = FindItem(tree, i, match)) return below;
    }
    return nullptr;
}

// The parameter leaves below parent as paths ("GSM/Group/IE").
void ListLeaves(const CTreeCtrl& tree, HTREEITEM parent, const std::string& path,
                std::vector<std::string>& out) {
    // Paths join item texts with '/'. Items with children are only descended into, and a childless
    // item is listed only when its image marks it as a parameter.
    for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
        const std::string here = (path.empty() ? "" : path + "/") + tree.GetItemText(i).str();
        int image = 0, selected = 0;
        tree.GetItemImage(i, image, selected);
        if (tree.ItemHasChildren(i))
            ListLeaves(tree, i, here, out);
        else if (image == PARAMIMAGE_PARAM)
            out.push_back(here);
    }
}

// The stream of the log given with --log, imported in this run through the
// host's importer of its kind.
IDataStream* LoadStream(const ExportTxtArgs& a) {
    // The importer is chosen by the two kind checks in order; a log that neither recognises leaves
    // importer empty and is refused.
    std::unique_ptr<IImporter> importer;
    CCSLogImportWrap cs;
    // The records become rows through logio, as logio import makes them.
    if (cs.IsCSLog(a.log.c_str()))
        importer.reset(CCSLogImportWrap::CreateImporter(std::make_unique<CLogRecordRows>()));
    else if (CCMCCLogImportWrap::IsCMCCLog(a.log.c_str()))
        importer.reset(CCMCCLogImportWrap::CreateImporter(std::make_unique<CLogRecordRows>()));
    if (!importer)
        Fail(a.log +
             ": not a log whose rows can be imported yet (automatic drive-test or China Mobile "
             "logs)");
    ILogfile* log = nullptr;
    // Import must return 1 and hand back a log; the requested stream is then looked up by name
    // among the log's streams.
    if (importer->Import(a.log.c_str(), &log) != 1 || !log)
        Fail(a.log + ": the log could not be imported");
    std::string names;
    for (const auto& [name, stream] : log->GetStreams()) {
        if (name == a.stream.c_str()) {
            // Rows are completed before the stream itself, and only for the stream that is
            // returned.
            stream->CompleteRows();
            stream->CompleteStream();
            return stream;
        }
        // The names seen so far are gathered for the error message, comma-separated.
        names += (names.empty() ? "" : ", ") + name.str();
    }
    Fail("--stream: the log has no stream " + a.stream +
         " (it has: " + (names.empty() ? "none" : names) + ")");
}

// Checks every option before the project or log is opened. It then scripts each dialog the wizard
// will show, registering a handler for the limit dialog and one for the wizard sheet. Only after
// that does it let CIOManager::ExportTxt run the wizard, and it reports the first refusal the
// scripts recorded.
void ExportText(const ExportTxtArgs& a) {
    // Options first, so that nothing is opened for a typing error.
    CheckSeparatorOption(a.sep);
    // --list-params and --ies exclude each other, and one of them is required; --out is needed
    // only when exporting.
    if (a.listParams && !a.params.empty())
        Fail("--list-params shows what the stream offers; give it without --ies");
    if (!a.listParams && a.params.empty())
        Fail("--ies names the parameters to export (--list-params shows them)");
    if (!a.listParams && a.out.empty()) Fail("--out names the text file to write");
    if (a.units && a.noTitle) Fail("--units needs the title line (leave out --no-title)");
    // Limits are parsed before anything is opened, so a limit naming a parameter outside --ies
    // fails at once.
    const std::vector<Limit> limits = ParseLimits(a.limits, a.params);
    CString out;
    if (!a.listParams) {
        out = Absolute(a.out);
        // An existing path that is not a regular file (a folder, for instance) is refused; a path
        // that does not exist yet passes, but its folder must exist.
        struct stat st {};
        if (::stat(out, &st) == 0 && !S_ISREG(st.st_mode))
            Fail("--out: " + a.out + " is not a regular file");
        if (!platform::PathIsDirectory(platform::PathDirectory(out)))
            Fail("--out: the folder of " + a.out + " does not exist");
    }

    // The streams the project keeps, or the log given with --log.
    std::unique_ptr<ProjectStreams> kept;
    // Its destructor runs on every way out of ExportText, return or exception. It is armed only
    // after the project has opened, so a failed Open is not followed by Close.
    struct Closer {
        bool active = false;
        ~Closer() {
            if (!active) return;
            CStreamManagerCreator::CreateStreamManager()->Clear();
            g_project.Close();
        }
    } closer;
    IDataStream* stream = nullptr;
    // Without --log the project's kept streams are used, and Require picks one by name.
    if (a.log.empty()) {
        kept = std::make_unique<ProjectStreams>(a.project);
        stream = &kept->Require(a.stream);
    } else {
        CString error;
        // The stream manager is emptied before the project opens, and again by Closer when
        // leaving.
        CStreamManagerCreator::CreateStreamManager()->Clear();
        if (!g_project.Open(a.project.c_str(), &error)) FailProject(a.project, error);
        closer.active = true;
        stream = LoadStream(a);
    }

    platform::ui::ConsoleDriver& ui = ConsoleUi();
    if (!a.listParams) {
        // The wizard's new-file dialog is answered with --out, and the replace question is
        // answered yes, so an existing file is overwritten as the --out help says.
        ui.PresetFiles("新建文本文件", {out});
        ui.PresetAnswer(CString::Formatted("%s 已存在。\n要替换它吗?", platform::PathFileName(out)),
                        IDYES);
    }
    std::string refusal;
    // Counts the limit dialogs opened: each one takes the next entry of limits, the same order in
    // which the loop at step two double-clicks the chosen parameters.
    size_t nextLimit = 0;
    ui.PresetDialog(IDD_SEL_EXPORT).Do([&](CWnd& w) {
        const Limit& l = limits.at(nextLimit++);
        const CString why = DialogScript()
                                .SetText(IDC_SEL_MIN, l.lo.c_str())
                                .SetText(IDC_SEL_MAX, l.hi.c_str())
                                .Ok()
                                .Run(w);
        // A dialog still open after OK refused the range; it is cancelled so the wizard can go on,
        // and only the first reason is kept.
        if (!w.IsModalEnded()) {
            if (refusal.empty())
                refusal = "--limit: the limit of " + l.name + " lies outside its valid range";
            DialogScript().Cancel().Run(w);
        } else if (!why.IsEmpty() && refusal.empty()) {
            refusal = std::string("--limit: ") + why.GetString();
        }
    });
    std::vector<std::string> offered;
    // The handler receives the sheet's first page; the sheet is its parent window.
    ui.PresetSheet(kWizard).Do([&](CWnd& first) {
        auto& sheet = *static_cast<CPropertySheet*>(first.GetParent());
        // Once a refusal is recorded, every later step is skipped; otherwise it runs the script
        // and keeps the first reason the sheet gives, returning whether to continue.
        auto step = [&](const DialogScript& s) {
            if (!refusal.empty()) return false;
            const CString why = s.Run(sheet);
            if (!why.IsEmpty() && refusal.empty())
                refusal = std::string("the wizard refused a step: ") + why.GetString();
            return refusal.empty();
        };
        // The tree is looked up on the active page at each call, because Next replaces the page
        // and its tree control.
        auto tree = [&] {
            return static_cast<CTreeCtrl*>(sheet.GetActivePage()->GetDlgItem(IDC_EXPORT_TREE));
        };
        // Step one: the stream's own item (names may hold any character).
        HTREEITEM item = FindItem(*tree(), TVI_ROOT, [&](HTREEITEM i) {
            // The stream's item is matched by its item data pointer rather than its text, so any
            // character in a stream name is harmless.
            return tree()->GetItemData(i) == reinterpret_cast<DWORD_PTR>(stream);
        });
        // With no item for the stream, the protocol is named; otherwise clicking it and pressing
        // Next must land on page index 1.
        if (!item)
            refusal = "--stream: " + a.stream + " is not offered for export (" +
                      stream->GetProtocol().str() + " streams are not)";
        else if (step(DialogScript().Do([&](CWnd&) { tree()->UserClickItem(item); }).Next()) &&
                 sheet.GetActiveIndex() != 1)
            refusal = "the stream's parameters cannot be shown";
        // For listing, the leaves of the parameter page are collected and nothing is chosen; the
        // sheet is cancelled further down.
        if (refusal.empty() && a.listParams) {
            ListLeaves(*tree(), TVI_ROOT, "", offered);
        } else if (refusal.empty()) {
            // Step two: each parameter in order, then its limit.
            for (const std::string& p : a.params) {
                // A parameter is the first childless item with that text in preorder, so a name
                // found in two groups takes the first one.
                HTREEITEM leaf = FindItem(*tree(), TVI_ROOT, [&](HTREEITEM i) {
                    return !tree()->ItemHasChildren(i) && tree()->GetItemText(i) == p.c_str();
                });
                if (!leaf) {
                    refusal = "--ies: the stream offers no parameter " + p +
                              " (logio export-txt ... --list-params shows them)";
                    break;
                }
                // Each parameter is clicked and then added, so the chosen list follows the --ies
                // order.
                if (!step(DialogScript()
                              .Do([&](CWnd&) { tree()->UserClickItem(leaf); })
                              .Click(IDC_EXPORT_ADD)))
                    break;
            }
            for (const Limit& l : limits) {
                if (!refusal.empty()) break;
                // If the double-click opened no limit dialog, nextLimit is unchanged, which means
                // the parameter has no range to narrow.
                const size_t before = nextLimit;
                step(DialogScript().DoubleClick(IDC_EXPORT_CHOSEN, CString(l.name.c_str())));
                if (refusal.empty() && nextLimit == before)
                    refusal =
                        "--limit: " + l.name + " has no valid range that a limit could narrow";
            }
            // Next must reach page index 2; staying on the page means the parameter page did not
            // accept the choice.
            if (refusal.empty() && step(DialogScript().Next()) && sheet.GetActiveIndex() != 2)
                refusal = "no parameter was chosen";
            // Step three: format and file.
            if (refusal.empty()) {
                DialogScript s;
                // Sets the separator controls for tab, comma, semicolon or a custom symbol, as
                // given by --sep.
                ChooseSeparator(s, a.sep,
                                {IDC_EXPORT_SEP_TAB, IDC_EXPORT_SEP_COMMA, IDC_EXPORT_SEP_SEMICOLON,
                                 IDC_EXPORT_SEP_CUSTOM, IDC_EXPORT_CUSTOM_SEP});
                s.Check(IDC_EXPORT_TITLE, !a.noTitle);
                // The units box is touched only when a title line is wanted, matching the check
                // that --units needs the title.
                if (!a.noTitle) s.Check(IDC_EXPORT_UNITS, a.units);
                // Browse opens the new-file dialog preset with --out; Finish then ends the wizard.
                s.Check(IDC_EXPORT_FILL, a.fill).Click(IDC_EXPORT_BROWSE).Finish();
                // If the sheet is still open after Finish, the last step was refused.
                if (step(s) && !sheet.IsModalEnded()) refusal = "the last step was refused";
            }
        }
        // Every path that has not finished closes the sheet, so ExportTxt returns instead of
        // waiting on it.
        if (!sheet.IsModalEnded()) DialogScript().Cancel().Run(sheet);
    });

    // The handlers registered above run inside this call as the dialogs appear; refusal is
    // therefore read only after it returns.
    CIOManager io;
    const int result = io.ExportTxt();
    if (!refusal.empty()) Fail(refusal);
    // Listing ignores the export result, because the sheet was always cancelled on this path.
    if (a.listParams) {
        std::printf("parameters of %s (%s):\n", a.stream.c_str(),
                    stream->GetProtocol().GetString());
        // Leaves below the stream root, without the root's own name.
        const std::string root = stream->GetName().str() + "/";
        for (const std::string& leaf : offered)
            std::printf("  %s\n",
                        leaf.rfind(root, 0) == 0 ? leaf.substr(root.size()).c_str() : leaf.c_str());
        if (offered.empty()) std::printf("  (none)\n");
        return;
    }
    // A result of 1 means the wizard wrote the file.
    if (result != 1) Fail("nothing was written to " + a.out);
    // The row count comes from the stream's rows, not from the written file.
    std::printf("%s: %d row(s), %zu parameter(s)\n", out.GetString(),
                static_cast<int>(stream->GetRows().size()), a.params.size());
}

}  // namespace

void AddTextExportCommands(CLI::App& app) {
    // Static, because the options bind to its fields and the callback reads them after parsing,
    // once this function has returned.
    static ExportTxtArgs a;
    auto* cmd = app.add_subcommand(
        "export-txt", "Export one stream to a delimited text file through the text export wizard");
    cmd->add_option("PROJECT", a.project, "Project folder (its IE tables name the columns)")
        ->required();
    cmd->add_option("--log", a.log,
                    "Export a stream of this log, imported in this run (default: the streams the "
                    "project keeps)")
        ->check(CLI::ExistingFile);
    cmd->add_option("--stream", a.stream, "The stream to export")->required();
    cmd->add_option("--ies,--params", a.params,
                    "Parameters between the fixed columns, in order (comma-separated IE names)")
        ->delimiter(',');
    // Split at commas like --ies, so several NAME=LO:HI items can share one option.
    cmd->add_option("--limit", a.limits,
                    "Accepted range of a chosen parameter: NAME=LO:HI (comma-separated); values "
                    "outside are written as -255")
        ->delimiter(',');
    cmd->add_option("--sep", a.sep, "Separator: tab, comma, semicolon or one symbol (default tab)");
    cmd->add_flag("--no-title", a.noTitle, "No title line of column names");
    cmd->add_flag("--units", a.units, "Units after the names in the title line");
    cmd->add_flag("--fill", a.fill, "Fill gaps with each parameter's last value");
    cmd->add_flag("--list-params", a.listParams, "Print the parameters the stream offers");
    cmd->add_option("--out", a.out, "The text file to write (replaced when it exists)");
    cmd->callback([] { ExportText(a); });
}
