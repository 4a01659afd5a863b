// The IE import selection from the command line: answering the selection
// page of the import settings sheet from --ies, a template or the
// merge-averaging options, and logio template save / show, which write and
// read selection templates through the page's own template code.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Commands.h"
#include "logio/convert/ImportBinningSetting.h"
#include "logio/exchange/SelImportDialog.h"
#include "logio/facade/ImportFileDialog.h"
#include "logio/facade/ImportWiz.h"
#include "logio/res/ImportResources.h"
#include "logio/res/LogioResources.h"
#include "logio/res/SelectionResources.h"
#include "platform/Path.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/TreeCtrl.h"

using platform::ui::DialogScript;

namespace {

// The questions of the page's closing check: the user who names the IEs
// means to leave the others out.
constexpr const char* kClosingQuestions[] = {
    "没有选择导入TD-SCDMA的IE，文件打开后将不导入任何TD-SCDMA的IE，是否继续？",
    "没有选择导入IE，文件打开后将不导入任何IE，是否继续？",
    "没有选择导入GSM的IE，文件打开后将不导入任何GSM的IE，是否继续？",
};

// time=N, distance=N or grid=WxH.
struct BinningChoice {
    // The control ID of the binning radio button to click.
    UINT radio = 0;
    // Pairs of edit control ID and the text to type into it: one pair for time or distance, two
    // for grid.
    std::vector<std::pair<UINT, std::string>> lengths;
};

// The kind is the text before the first '=' and the value is the rest. For example, "grid=50x20"
// chooses the grid radio with width "50" and height "20". "time=" and text with no '=' fail.
// "grid=50x" passes here with an empty height, which the digit check in CheckImportSettings
// rejects.
BinningChoice ParseBinning(const std::string& text) {
    const size_t eq = text.find('=');
    const std::string kind = text.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
    BinningChoice c;
    if (kind == "time" && !value.empty()) {
        c.radio = IDC_BINNING_BY_TIME;
        c.lengths = {{IDC_BINNING_TIME, value}};
    } else if (kind == "distance" && !value.empty()) {
        c.radio = IDC_BINNING_BY_DISTANCE;
        c.lengths = {{IDC_BINNING_DISTANCE, value}};
    } else if (kind == "grid" && value.find('x') != std::string::npos) {
        const size_t x = value.find('x');
        c.radio = IDC_BINNING_BY_GRID;
        c.lengths = {{IDC_BINNING_WIDTH, value.substr(0, x)},
                     {IDC_BINNING_HEIGHT, value.substr(x + 1)}};
    } else {
        FailOption("--binning must be time=SECONDS, distance=METRES or grid=WIDTHxHEIGHT, not \"" +
             text + "\"");
    }
    return c;
}

}  // namespace

// The steps are added to the sheet's script, to run when the import sheet is shown: clear the
// tree, check each named IE, and answer yes to the closing questions.
void AnswerIESelection(DialogScript& sheet, const std::vector<std::string>& ies) {
    // Clear every top-level item (a partly checked one takes two clicks).
    sheet.Require("clear the IE tree", [](CWnd& page) -> CString {
        auto* selection = dynamic_cast<CSelImportDialog*>(&page);
        if (!selection) return "the IE selection page is not shown";
        CTreeCtrl& tree = selection->Tree();
        // The state image index sits in bits 12 and up of the item state. Each top-level item is
        // clicked until that index is 1, at most twice.
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            for (int k = 0; k < 2 && (tree.GetItemState(i, TVIS_STATEIMAGEMASK) >> 12) != 1; ++k)
                tree.UserClickStateIcon(i);
        return CString();
    });
    for (const std::string& ie : ies) sheet.CheckItem(IDC_SEL_IMPORT_TREE, CString(ie.c_str()));
    for (const char* question : kClosingQuestions) ConsoleUi().PresetAnswer(question, IDYES);
}

// An empty list needs no lookup.
void CheckSelectionNames(const std::vector<std::string>& ies) {
    if (ies.empty()) return;
    // The selection page is opened unseen to look the names up in its tree,
    // then its answers are put back as they were.
    CLogioResourceGuard guard;
    CSelImportDialog page;
    CImportWiz sheet;
    sheet.AddPage(&page);
    sheet.SetSelectionPage(&page);
    platform::ui::ConsoleDriver& ui = ConsoleUi();
    DialogScript& script = ui.PresetSheet(CImportWiz::kCaption);
    // The script already preset for the import sheet is copied aside, so this lookup-only run does
    // not use up the real answers. It is put back after DoModal.
    const DialogScript kept = script;
    std::vector<std::string> unknown;
    bool looked = false;
    // The temporary script only reads the tree, gathering every name FindPath does not find, and
    // then cancels the sheet.
    script = DialogScript()
                 .Require("look up the IEs",
                          [&](CWnd& w) -> CString {
                              auto* selection = dynamic_cast<CSelImportDialog*>(&w);
                              if (!selection) return "the IE selection page is not shown";
                              looked = true;
                              for (const std::string& ie : ies)
                                  if (!selection->Tree().FindPath(CString(ie.c_str())))
                                      unknown.push_back(ie);
                              return CString();
                          })
                 .Cancel();
    sheet.DoModal();
    script = kept;
    // If looked is still false, the lookup step never ran on the selection page, and no answer can
    // be given about the names.
    if (!looked) Fail("the IE selection tree could not be read; nothing done");
    if (unknown.empty()) return;
    std::string names;
    for (const std::string& n : unknown) names += (names.empty() ? "" : ", ") + n;
    Fail("--ies: no IE named " + names +
         " in the selection tree (logio ie list shows the IEs; groups such as \"All L3\" are "
         "items too)");
}

// Every option is checked before any dialog is scripted: template readability, then --ue/--scanner
// without --binning, then each binning length, then the need for --ue or --scanner, and the IE
// names last.
void CheckImportSettings(const ImportSettingsArgs& a) {
    const bool binning = !a.binning.empty();
    if (!a.ieTemplate.empty()) RequireReadable(Absolute(a.ieTemplate));
    if (!binning && (!a.ue.empty() || !a.scanner.empty()))
        FailOption("--ue and --scanner choose what --binning merges: give --binning too");
    if (binning) {
        for (const auto& [edit, text] : ParseBinning(a.binning).lengths) {
            const long long n = std::atoll(text.c_str());
            // At most 9 digits keeps the number well inside what atoll returns without overflow.
            // For example, "1e3" fails as not all digits, and "5" passes only when it lies in the
            // setting's allowed range.
            bool digits = !text.empty() && text.size() <= 9;
            for (char c : text) digits = digits && c >= '0' && c <= '9';
            if (!digits || n < CImportBinningSetting::kMinLength ||
                n > CImportBinningSetting::kMaxLength)
                FailOption("--binning: the length must be a whole number from " +
                     std::to_string(CImportBinningSetting::kMinLength) + " to " +
                     std::to_string(CImportBinningSetting::kMaxLength) + ", not \"" + text + "\"");
        }
        if (a.ue.empty() && a.scanner.empty())
            FailOption("--binning needs what the merge follows: give --ue PBCH_RSRP|PBCH_RSRQ, "
                 "--scanner Cell_BCH_RP_N|Cell_BCH_RQ_N (N 1..32), or both");
    }
    CheckSelectionNames(a.ies);
}

void PresetImportSettings(const ImportSettingsArgs& a, size_t dialogs) {
    // With no selection and no binning option the sheet is left unscripted.
    const bool selection = !a.ies.empty() || !a.ieTemplate.empty();
    const bool binning = !a.binning.empty();
    if (!selection && !binning) return;
    DialogScript& sheet = ConsoleUi().PresetSheet(CImportWiz::kCaption);
    if (!a.ieTemplate.empty()) {
        sheet.Click(IDC_SEL_IMPORT_LOAD_TEMPLATE);
        // Each log folder opens the log file dialog, and its sheet, anew.
        for (size_t i = 0; i < dialogs; ++i) ConsoleUi().PresetFiles("打开", {Absolute(a.ieTemplate)});
        for (const char* question : kClosingQuestions) ConsoleUi().PresetAnswer(question, IDYES);
    }
    if (!a.ies.empty()) AnswerIESelection(sheet, a.ies);
    if (binning) {
        const BinningChoice c = ParseBinning(a.binning);
        // Binning lives on page 1 of the sheet. It is enabled, the radio chosen and the lengths
        // typed before the UE and scanner choices are set.
        sheet.SelectPage(1).Check(IDC_BINNING_ENABLE).Click(c.radio);
        for (const auto& [edit, text] : c.lengths) sheet.SetText(edit, CString(text.c_str()));
        sheet.Check(IDC_BINNING_UE, !a.ue.empty());
        if (!a.ue.empty()) sheet.Select(IDC_BINNING_UE_PARAM, CString(a.ue.c_str()));
        sheet.Check(IDC_BINNING_SCANNER, !a.scanner.empty());
        if (!a.scanner.empty())
            sheet.Select(IDC_BINNING_SCANNER_PARAM, CString(a.scanner.c_str()));
    }
    // Ok closes the sheet after all the answers above have been queued.
    sheet.Ok();
}

// After the settings button is clicked, the step fails unless the window is the import file dialog
// with m_firstOpen at 0.
DialogScript ImportSettingsClicks() {
    return DialogScript().Click(IDC_IMPORT_SETTINGS).Require("the import settings", [](CWnd& w) {
        auto* dialog = dynamic_cast<CImportFileDialog*>(&w);
        return dialog && dialog->m_firstOpen == 0 ? CString()
                                                  : CString("the import settings were not accepted");
    });
}

namespace {

// Skipped entries are warned about one by one and the whole selection is still printed. Only then
// does the command fail with the count of skipped entries.
void PrintTemplate(const CString& path) {
    ImportTemplateRead read;
    if (!CSelImportDialog::ReadTemplate(path, read))
        Fail(std::string(path.GetString()) + ": " + read.error.GetString());
    if (!read.isTemplate) Fail(std::string(path.GetString()) + ": not an IE selection template");
    for (const CString& skipped : read.skipped)
        std::fprintf(stderr, "warning: %s: %s\n", path.GetString(), skipped.GetString());
    std::printf("template:   %s (%zu IEs)\n", path.GetString(), read.selection.size());
    for (const auto& [leaf, element] : read.selection)
        std::printf("  %-32s %s\n", leaf.GetString(), element.GetString());
    if (!read.skipped.empty()) Fail(std::to_string(read.skipped.size()) + " entries skipped");
}

void SaveTemplate(const std::string& file, const std::vector<std::string>& ies) {
    const CString path = Absolute(file);
    // A directory path is refused before any dialog opens.
    if (platform::PathIsDirectory(path)) Fail(file + ": a directory, not a file");
    // The names are checked in a separate, cancelled run of the sheet first, so an unknown IE
    // stops the command before anything is written.
    CheckSelectionNames(ies);
    CLogioResourceGuard guard;
    CSelImportDialog page;
    CImportWiz sheet;
    sheet.AddPage(&page);
    sheet.SetSelectionPage(&page);
    platform::ui::ConsoleDriver& ui = ConsoleUi();
    DialogScript& script = ui.PresetSheet(CImportWiz::kCaption);
    AnswerIESelection(script, ies);
    // The sheet is cancelled after the save button, so only the template file is written.
    script.Click(IDC_SEL_IMPORT_SAVE_TEMPLATE).Cancel();
    ui.PresetFiles("另存为", {path});
    // The overwrite question is answered yes in advance, so an existing file at path is replaced.
    ui.PresetAnswer(CString::Formatted("%s 已存在。\n要替换它吗?", platform::PathFileName(path)),
                    IDYES);
    sheet.DoModal();
    // Any error the console UI collected during the run means the save did not happen.
    if (!ui.Errors().empty()) Fail("the template was not written");
    // The written file is read back and listed, showing what the template really holds.
    PrintTemplate(path);
}

}  // namespace

void AddTemplateCommands(CLI::App& app) {
    auto* cmd = app.add_subcommand("template", "IE selection templates of the log import");
    cmd->require_subcommand(1);

    static std::string saveFile;
    static std::vector<std::string> saveIes;
    auto* save = cmd->add_subcommand(
        "save", "Write a template of the IEs named, as the selection page's 导出模板 does");
    save->add_option("FILE", saveFile, "Template file to write (.xml)")->required();
    // delimiter(',') splits "--ies a,b" into two names. The three spellings fill the same list.
    save->add_option("--ies,--params,--ie", saveIes, "IEs (and groups) of the selection tree, comma-separated")
        ->delimiter(',')
        ->required();
    save->callback([] { SaveTemplate(saveFile, saveIes); });

    static std::string showFile;
    auto* show = cmd->add_subcommand("show", "List the IEs of a template: leaf and element names");
    show->add_option("FILE", showFile, "Template file")->required();
    show->callback([] {
        const CString path = Absolute(showFile);
        RequireReadable(path);
        PrintTemplate(path);
    });
}
