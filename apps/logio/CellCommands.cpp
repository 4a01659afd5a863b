// logio import-cells: network-element data from a spreadsheet into a project
// through the import wizard, answered from the command line by the console
// driver, so that every check and message of the wizard reaches the user.
// logio cells: what the project holds.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "host/netinfo/NetInfoTables.h"
#include "logio/exchange/ParamDialog.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Project.h"
#include "logio/netinfo/NetInfoImportWizPage2.h"
#include "logio/res/ExchangeResources.h"
#include "logio/res/NetInfoResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"

using platform::ui::DialogScript;

namespace {

// The key under which the wizard's page script is registered with the console driver through
// PresetSheet.
constexpr const char* kWizard = "网元数据导入向导";

// Options of import-cells as CLI11 fills them. The type and protocol defaults are option spellings
// looked up in kTypes and kProtocols, and wait goes to OpenProjectForWriting.
struct CellArgs {
    double wait = 0;
    std::string project;
    std::string file;
    std::string type = "cell";
    std::string protocol = "td-scdma";
    std::string sheet;
    // Raw HEADER=PARAM items, one per --map value after the comma split, turned into pairs by
    // ParsePairs in ImportCells.
    std::vector<std::string> map;
    std::vector<std::string> custom;
    // Headers whose mapping is cleared before any --map or --custom step runs.
    std::vector<std::string> unmap;
    // When set, the project is opened without the writer lock, the wizard is driven up to the
    // mapping page, the mapping is printed, and the sheet is cancelled.
    bool listHeaders = false;
};

// One command-line spelling, the text the wizard's combo box lists, and the numeric code the rest
// of the code passes along: to ListRootText, and compared with table types from ListNetInfoTables.
struct Choice {
    const char* option;
    const char* text;  // as the wizard's combo box shows it
    int code;
};

// Codes 3 to 6 are also the indices KindText reads, so a table of type 3 prints as "cells".
constexpr Choice kTypes[] = {{"cell", "小区", 3},
                             {"td-neighbour", "TD邻区", 4},
                             {"gsm-neighbour", "GSM邻区", 5},
                             {"cpi-group", "自定义扰码组", 6}};
// Codes 1, 2 and 7 are the ones ProtocolText names.
constexpr Choice kProtocols[] = {{"td-scdma", "TD-SCDMA", 1}, {"gsm", "GSM", 2}, {"lte", "LTE", 7}};

// Linear search by exact, case-sensitive spelling. Returns nullptr when nothing matches, and
// callers turn that into FailOption.
template <size_t N>
const Choice* Lookup(const Choice (&list)[N], const std::string& option) {
    for (const Choice& c : list)
        if (option == c.option) return &c;
    return nullptr;
}

// Splits each item at its last '=', so "a=b=c" gives header "a=b" and name "c". An empty side
// ("=x" or "x=") or no '=' ends the command with status 1. Order and duplicates are kept.
std::vector<std::pair<std::string, std::string>> ParsePairs(const std::vector<std::string>& items,
                                                            const char* option) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& item : items) {
        const size_t eq = item.rfind('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == item.size())
            Fail(std::string(option) + " takes HEADER=NAME, not \"" + item + "\"");
        out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    return out;
}

// Plural noun for a type code in messages. Slot 0 is never read, since only 1 to 6 index the
// table; type 4 gives "TD neighbours", and 0 or 9 give "elements".
const char* KindText(int type) {
    static const char* const kTexts[] = {"", "RNCs", "NodeBs", "cells", "TD neighbours",
                                         "GSM neighbours", "scrambling-code groups"};
    return type >= 1 && type <= 6 ? kTexts[type] : "elements";
}

// Gives "" for any other code; ListCells tests the first character of the result to decide whether
// to print a separating space.
const char* ProtocolText(int protocol) {
    return protocol == 1 ? "TD-SCDMA" : protocol == 2 ? "GSM" : protocol == 7 ? "LTE" : "";
}

// Validates the options, opens the project, and registers console answers for the parameter
// dialog, the custom-name dialog and the wizard sheet. It then calls io.ImportNetInfo, which
// brings up the wizard. The registered answers run inside that call. A failure found in the sheet
// is kept in refusal and raised only after ImportNetInfo returns.
void ImportCells(const CellArgs& a) {
    const Choice* type = Lookup(kTypes, a.type);
    if (!type) FailOption("--type must be cell, td-neighbour, gsm-neighbour or cpi-group, not \"" + a.type + "\"");
    const Choice* protocol = Lookup(kProtocols, a.protocol);
    if (!protocol) FailOption("--protocol must be td-scdma, gsm or lte, not \"" + a.protocol + "\"");
    // The wizard offers these kinds under these protocols only.
    if ((type->code == 4 || type->code == 6) && protocol->code != 1)
        Fail("--type " + a.type + " goes with --protocol td-scdma only");
    // GSM neighbours are refused only under LTE; TD neighbours and scrambling-code groups were
    // refused above for anything but TD-SCDMA.
    if (type->code == 5 && protocol->code == 7) Fail("--type gsm-neighbour goes with td-scdma or gsm");
    // Parsed before the project is opened, so a malformed pair ends the command before any lock is
    // taken.
    const auto maps = ParsePairs(a.map, "--map");
    const auto customs = ParsePairs(a.custom, "--custom");

    // The file-dialog answer below is given this full path; RequireReadable ends the command first
    // if the file cannot be read.
    const CString file = Absolute(a.file);
    RequireReadable(file);
    CString error;
    // Listing the headers changes nothing: no writer lock for it.
    if (!a.listHeaders)
        OpenProjectForWriting(a.project, a.wait);
    else if (!g_project.Open(a.project.c_str(), &error))
        Fail(error.GetString());

    // Every answer must be registered before ImportNetInfo opens the dialogs they answer.
    platform::ui::ConsoleDriver& ui = ConsoleUi();
    // Answers the file dialog that the first page's browse click opens, with the workbook as the
    // single file.
    ui.PresetFiles("", {file});
    // Tree prefix for this type and protocol; each --map selects root + "/" + PARAM, e.g. root "R"
    // and PARAM "P" select "R/P".
    const CString root = CParamDialog::ListRootText(type->code, protocol->code);
    // Captured by reference and set by the map loop just before each Map click, so every opening
    // of the parameter dialog selects the current pair's parameter.
    CString nextParam;
    // If selecting and OK leave the dialog open, Cancel closes it. The map loop then reads the row
    // back, finds it unchanged, and reports the parameter.
    ui.PresetDialog(IDD_PARAM_DIALOG).Do([&](CWnd& w) {
        DialogScript().Select(IDC_PARAM_TREE, root + "/" + nextParam).Ok().Run(w);
        if (!w.IsModalEnded()) DialogScript().Cancel().Run(w);
    });
    CString nextCustom;
    // Reset before each Custom click and set only when the name dialog opens, so a false value
    // after the click means the dialog never appeared.
    bool customOpened = false;
    ui.PresetDialog(IDD_CUSTOM_NETINFO).Do([&](CWnd& w) {
        customOpened = true;
        DialogScript().SetText(IDC_CUSTOM_NAME, nextCustom).Ok().Run(w);
        if (!w.IsModalEnded()) DialogScript().Cancel().Run(w);
    });
    // First failure met inside the sheet. Once set, step and every loop skip the remaining work,
    // and Fail raises it after ImportNetInfo returns.
    std::string refusal;
    ui.PresetSheet(kWizard).Do([&](CWnd& page) {
        // The registered script receives a page; its parent is taken as the property sheet that
        // all later steps run on.
        auto& sheet = *static_cast<CPropertySheet*>(page.GetParent());
        // Runs one script on the sheet unless a refusal is already stored. A non-empty text from
        // Run becomes the refusal. Returns true while nothing has been refused.
        auto step = [&](const DialogScript& s) {
            if (!refusal.empty()) return false;
            const CString why = s.Run(sheet);
            if (!why.IsEmpty()) refusal = std::string("the wizard refused a step: ") + why.GetString();
            return refusal.empty();
        };
        // First page: the protocol and type are chosen by their combo texts, the browse click is
        // answered by PresetFiles above, then Next.
        step(DialogScript()
                 .Select(IDC_NETINFO_PROTOCOL, protocol->text)
                 .Select(IDC_NETINFO_TYPE, type->text)
                 .Click(IDC_NETINFO_BROWSE)
                 .Next());
        // Without a message from the wizard, the file counts as refused when Next did not reach
        // page index 1.
        if (refusal.empty() && sheet.GetActiveIndex() != 1) refusal = "the file was refused";
        auto* page2 = static_cast<CNetInfoImportWizPage2*>(sheet.GetPage(1));
        // Each row holds a header in column 0; column 1 is what the loops below read back to
        // confirm a mapping or custom name.
        auto& list = *static_cast<CListCtrl*>(page2->GetDlgItem(IDC_NETINFO_LIST));
        // Returns the first row whose header matches exactly, so of two equal headers only the
        // first can be addressed. On a miss it stores the refusal and returns -1, which breaks the
        // calling loop.
        auto findRow = [&](const std::string& header) {
            for (int i = 0; i < list.GetItemCount(); ++i)
                if (list.GetItemText(i, 0) == header.c_str()) return i;
            refusal = "the sheet has no column \"" + header + "\"";
            return -1;
        };
        if (refusal.empty() && !a.sheet.empty()) {
            auto& sheets = *static_cast<CComboBox*>(page2->GetDlgItem(IDC_NETINFO_SHEET));
            // An unknown name lists every sheet, e.g. `--sheet: the workbook has no sheet "X" (it
            // has "A", "B")`.
            if (sheets.FindStringExact(-1, a.sheet.c_str()) < 0) {
                std::string names;
                for (int i = 0; i < sheets.GetCount(); ++i)
                    names += std::string(i ? ", " : "") + "\"" + sheets.GetLBText(i).GetString() + "\"";
                refusal = "--sheet: the workbook has no sheet \"" + a.sheet + "\" (it has " + names + ")";
            } else {
                // Chosen before the unmap, map and custom steps, which all look rows up in the
                // list.
                step(DialogScript().Select(IDC_NETINFO_SHEET, a.sheet.c_str()));
            }
        }
        // Dropped first: a header that mapped itself can then take another name.
        for (const std::string& header : a.unmap) {
            if (!refusal.empty()) break;
            const int row = findRow(header);
            // findRow has already stored the refusal, so nothing later in the sheet runs.
            if (row < 0) break;
            step(DialogScript().Select(IDC_NETINFO_LIST, row).Click(IDC_NETINFO_CLEAR));
        }
        for (const auto& [header, param] : maps) {
            if (!refusal.empty()) break;
            const int row = findRow(header);
            if (row < 0) break;
            // Set before the click because the Map button opens the parameter dialog, whose answer
            // reads nextParam.
            nextParam = param.c_str();
            step(DialogScript().Select(IDC_NETINFO_LIST, row).Click(IDC_NETINFO_MAP));
            // Success is confirmed by reading the row back: column 1 must now hold PARAM. A
            // cancelled dialog leaves the old text, and that becomes the refusal.
            if (refusal.empty() && list.GetItemText(row, 1) != param.c_str())
                refusal = "--map: \"" + param + "\" cannot be mapped (not offered for " +
                          a.type + " under " + a.protocol + ", or already mapped)";
        }
        for (const auto& [header, name] : customs) {
            if (!refusal.empty()) break;
            const int row = findRow(header);
            if (row < 0) break;
            nextCustom = name.c_str();
            // Cleared so this click alone decides whether the name dialog opened.
            customOpened = false;
            step(DialogScript().Select(IDC_NETINFO_LIST, row).Click(IDC_NETINFO_CUSTOM));
            // The name dialog never opened for this column.
            if (refusal.empty() && !customOpened)
                refusal = "--custom: column \"" + header + "\" holds no values to keep";
            else if (refusal.empty() && list.GetItemText(row, 1) != name.c_str())
                refusal = "--custom: the name \"" + name + "\" was refused";
        }
        // With --list-headers the workbook's sheet names come first, then the mapping below.
        if (refusal.empty() && a.listHeaders) {
            auto& sheets = *static_cast<CComboBox*>(page2->GetDlgItem(IDC_NETINFO_SHEET));
            std::printf("sheets:    ");
            for (int i = 0; i < sheets.GetCount(); ++i)
                std::printf(" \"%s\"", sheets.GetLBText(i).GetString());
            std::printf("\n");
        }
        // Printed both when listing and before a real import, so the user sees the mapping that
        // Finish will use.
        if (refusal.empty()) {
            std::printf("sheet:      %s\nmapping:\n", page2->GetSheetName().GetString());
            for (int i = 0; i < list.GetItemCount(); ++i)
                std::printf("  %s -> %s\n", list.GetItemText(i, 0).GetString(),
                            list.GetItemText(i, 1).GetString());
        }
        // Listing stops here without Finish; the cancel below closes the sheet.
        if (refusal.empty() && a.listHeaders) {
            std::printf("offered:   ");
            for (const CString& name : page2->GetOffered()) std::printf(" %s", name.GetString());
            std::printf("\n");
        } else if (refusal.empty()) {
            step(DialogScript().Finish());
            // A sheet still open after Finish means the last page did not accept the mapping.
            if (refusal.empty() && !sheet.IsModalEnded()) refusal = "the mapping was refused";
        }
        // Every path that did not end the sheet cancels it, so ImportNetInfo can return.
        if (!sheet.IsModalEnded()) DialogScript().Cancel().Run(sheet);
    });
    CIOManager io;
    // Set by ImportNetInfo to the protocol of the imported data; only tables of that protocol are
    // reported below.
    ProtocolTypeEnum imported = PROTOCOL_NONE;
    const int result = io.ImportNetInfo(imported);
    // Checked before the result, so the wizard's reason wins over a generic "nothing imported".
    if (!refusal.empty()) Fail(refusal);
    // This path opened the project without the writer lock, and it closes the project without
    // saving.
    if (a.listHeaders) {  // nothing imported, nothing saved
        g_project.Close();
        return;
    }
    // A positive result is a type code and is matched against the table types below.
    if (result <= 0) Fail("nothing imported");
    // Reports only the tables of the imported protocol whose type equals result. For example,
    // result 3 under protocol 1 prints "imported: N TD-SCDMA cells into NAME".
    for (const auto& t : netinfo::ListNetInfoTables(imported))
        if (t.type == result)
            std::printf("imported:   %lld %s %s into %s\n", t.rows, ProtocolText(imported),
                        KindText(t.type), t.name.GetString());
    // A failed save names the project's path; the project is closed only after a successful save.
    if (!g_project.Save(&error)) FailProject(g_project.GetPath().GetString(), error);
    g_project.Close();
}

struct ListArgs {
    std::string project;
    // Left empty, it passes code 0 to ListNetInfoTables below.
    std::string protocol;
    bool rows = false;
};

// Opens the project without the writer lock and prints each network-element table: its name, row
// count, protocol and kind, then its columns. With --rows it also prints every row.
void ListCells(const ListArgs& a) {
    int protocol = 0;
    if (!a.protocol.empty()) {
        const Choice* p = Lookup(kProtocols, a.protocol);
        if (!p) FailOption("--protocol must be td-scdma, gsm or lte, not \"" + a.protocol + "\"");
        protocol = p->code;
    }
    CString error;
    if (!g_project.Open(a.project.c_str(), &error)) FailProject(a.project, error);
    const auto tables = netinfo::ListNetInfoTables(protocol);
    // The note " of this protocol" appears only when --protocol narrowed the list.
    if (tables.empty()) std::printf("no network elements%s\n", protocol ? " of this protocol" : "");
    for (const auto& t : tables) {
        std::printf("%s: %lld %s%s%s\n  columns:", t.name.GetString(), t.rows,
                    ProtocolText(t.protocol), *ProtocolText(t.protocol) ? " " : "", KindText(t.type));
        for (const CString& c : t.columns) std::printf(" %s", c.GetString());
        std::printf("\n");
        if (!a.rows) continue;
        // Called once per row with its values in column order; an empty value prints as "-" so the
        // columns stay countable.
        netinfo::ForEachNetInfoRow(t.name, [](const std::vector<CString>& values) {
            std::printf(" ");
            for (const CString& v : values) std::printf(" %s", v.IsEmpty() ? "-" : v.GetString());
            std::printf("\n");
        });
    }
    g_project.Close();
}

}  // namespace

void AddCellCommands(CLI::App& app) {
    // Static because CLI11 runs the callbacks after parsing, long after this function has
    // returned.
    static CellArgs a;
    auto* cmd = app.add_subcommand(
        "import-cells",
        "Import network elements (cells, neighbours, scrambling-code groups) from a .xlsx or "
        ".xls workbook into a project through the import wizard");
    cmd->add_option("PROJECT", a.project, "Project folder")->required();
    cmd->add_option("FILE", a.file, "Workbook (.xlsx or .xls, by its extension)")->required();
    cmd->add_option("--type", a.type, "cell (default), td-neighbour, gsm-neighbour or cpi-group");
    cmd->add_option("--protocol", a.protocol, "td-scdma (default), gsm or lte");
    cmd->add_option("--sheet", a.sheet, "Sheet to read (default: the last of the workbook)");
    // The ',' delimiter splits "--map a=b,c=d" into two items, so a header or name containing a
    // comma cannot be given.
    cmd->add_option("--map", a.map, "Column title to parameter: HEADER=PARAM (titles equal to a "
                                    "parameter are mapped already)")
        ->delimiter(',');
    cmd->add_option("--custom", a.custom, "Keep a column under a name of your own: HEADER=NAME")
        ->delimiter(',');
    cmd->add_option("--unmap", a.unmap,
                    "Leave these columns unmapped (headers; dropped before --map and --custom)")
        ->delimiter(',');
    cmd->add_flag("--list-headers", a.listHeaders,
                  "Show the sheets, the sheet's headers with their mapping and the offered "
                  "parameters; import nothing");
    // Adds --wait to this subcommand, stored in a.wait.
    AddWaitOption(*cmd, a.wait);
    cmd->callback([] { ImportCells(a); });

    // Static for the same reason as the import-cells arguments above.
    static ListArgs l;
    auto* list = app.add_subcommand("cells", "List the network elements a project holds");
    list->add_option("PROJECT", l.project, "Project folder")->required();
    list->add_option("--protocol", l.protocol, "Only td-scdma, gsm or lte");
    list->add_flag("--rows", l.rows, "Print every row too");
    list->callback([] { ListCells(l); });
}
