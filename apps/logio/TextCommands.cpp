// logio import-txt: a text measurement file into a project through the text
// import wizard, answered from the command line by the console driver, so
// that every check and message of the wizard reaches the user.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/exchange/TextImportWizPage2.h"
#include "logio/exchange/TextImportWizPage3.h"
#include "logio/exchange/TextImporter.h"
#include "logio/exchange/TimeText.h"
#include "logio/facade/IOManager.h"
#include "logio/host/DTTime.h"
#include "logio/host/Factory.h"
#include "logio/host/Project.h"
#include "logio/host/ProjectRecords.h"
#include "logio/host/StreamManager.h"
#include "logio/res/ExchangeResources.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"
#include "platform/ui/ConsoleDriver.h"
#include "platform/ui/PropertySheet.h"

using platform::ui::DialogScript;

namespace {

// This is the name the wizard's property sheet is preset under below.
constexpr const char* kWizard = "文本文件导入向导";

// These are the options of import-txt. The separator defaults to "tab" and the kind to "downlink",
// and wait is passed to OpenProjectForWriting.
struct TextArgs {
    std::string project;
    std::string file;
    std::string sep = "tab";
    bool noTitle = false;
    std::string dateFormat;
    std::string stream;
    std::string kind = "downlink";
    std::vector<std::string> map;
    std::string config;
    std::string saveConfig;
    bool reimport = false;
    double wait = 0;
    std::string protocol;  // empty: the protocol of the mapped IEs
};

// A time in seconds as text: a date and time, or a time of day.
CString TimeText(double seconds) {
    if (seconds == kNoValueD) return "none";
    // Unlike the listing's version, there is no lower bound and the seconds keep their fraction.
    // For example, 3725.5 gives whole 3725 and prints "01:02:05.500 (time of day)".
    if (seconds < 86400.0 * 2) {
        const int whole = static_cast<int>(seconds);
        return CString::Formatted("%02d:%02d:%06.3f (time of day)", whole / 3600, whole / 60 % 60,
                                  seconds - whole / 60 * 60);
    }
    return CDTTime(seconds).ToString();
}

// The column is kept as typed; it is resolved against the file's preview only once the wizard has
// read the file.
struct MapEntry {
    std::string column;  // 1-based number or a title
    CString ie;
};

std::vector<MapEntry> ParseMap(const std::vector<std::string>& items) {
    std::vector<MapEntry> out;
    for (const std::string& item : items) {
        // Only the first '=' splits the item, so everything after it is the IE name. An empty
        // column or an empty IE is refused.
        const size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == item.size())
            FailOption("--map takes COL=IE, not \"" + item + "\"");
        MapEntry e{item.substr(0, eq), CString(item.substr(eq + 1).c_str())};
        // Each IE must be known to g_sysProject. This runs after the project is opened for
        // writing, since ImportText calls it there.
        if (!g_sysProject.GetIEByName(e.ie))
            Fail("--map: \"" + std::string(e.ie.GetString()) + "\" is no IE (logio ie list)");
        out.push_back(e);
    }
    return out;
}

// The 0-based column of a --map entry: a 1-based number or a title of the
// first line (before any "("), else -1.
int ResolveColumn(const std::string& column, const TextPreviewRows& rows) {
    // All digits and under seven characters keeps std::stoi from overflowing. The number is
    // 1-based, so "3" gives 2 and "0" gives -1, which later counts as no column.
    if (!column.empty() && column.find_first_not_of("0123456789") == std::string::npos &&
        column.size() < 7)
        return std::stoi(column) - 1;
    // Titles come from the first preview row. The text before any "(" is trimmed and compared
    // without case, so "rsrp" matches "RSRP (dBm)".
    if (rows.empty()) return -1;
    for (const auto& [index, text] : rows.front()) {
        CString title = text;
        if (const int paren = title.Find('('); paren >= 0) title = title.Left(paren);
        title.Trim();
        if (title.CompareNoCase(column.c_str()) == 0) return index;
    }
    return -1;
}

// The 0-based column is printed 1-based, with its first-line title in parentheses when the preview
// has one.
void PrintMapping(const std::map<int, CString>& map, const TextPreviewRows& rows) {
    for (const auto& [column, ie] : map) {
        CString title;
        if (!rows.empty())
            if (const auto it = rows.front().find(column); it != rows.front().end())
                title = it->second;
        std::printf("  column %d%s%s%s -> %s\n", column + 1, title.IsEmpty() ? "" : " (",
                    title.GetString(), title.IsEmpty() ? "" : ")", ie.GetString());
    }
}

void PrintImported(const CString& path) {
    // The log is looked up by the same absolute path the import used.
    ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(path);
    if (!log) Fail("the import left no log");
    for (const auto& [name, stream] : log->GetStreams()) {
        std::printf("stream:     %s (%s, type %d)\n", name.GetString(),
                    stream->GetProtocol().GetString(), stream->GetType());
        std::printf("rows:       %d\n", stream->GetRowCount());
        std::printf("time span:  %s - %s\n", TimeText(stream->GetStartTime()).GetString(),
                    TimeText(stream->GetEndTime()).GetString());
        if (stream->GetMinLongitude() == kNoValueD)
            std::printf("extent:     none\n");
        else
            std::printf("extent:     longitude %.7f to %.7f, latitude %.7f to %.7f\n",
                        stream->GetMinLongitude(), stream->GetMaxLongitude(),
                        stream->GetMinLatitude(), stream->GetMaxLatitude());
        std::printf("IEs:       ");
        for (const CString& ie : stream->GetIENames()) std::printf(" %s", ie.GetString());
        std::printf("\n");
    }
}

// What the import refused, the first ones line by line, as the user's
// editor finds them.
void ReportRefusals(const CString& file, const CTextImporter::Refusals& refused) {
    // Only the refusals kept in first are itemised; the totals count all of them.
    for (const CTextImporter::Refusal& r : refused.first) {
        // Too few fields drops the whole line, so there is no column to name.
        if (r.why == CTextImporter::REFUSED_TOO_FEW_FIELDS) {
            std::fprintf(stderr, "logio: %s:%d: %d field(s), the mapping needs %d; line skipped\n",
                         file.GetString(), r.line, r.fields, r.needed);
            continue;
        }
        const char* what = r.why == CTextImporter::REFUSED_NOT_A_TIME      ? "is not a time"
                           : r.why == CTextImporter::REFUSED_NOT_A_BOOLEAN ? "is not true, false, 1 or 0"
                           : r.why == CTextImporter::REFUSED_OUT_OF_RANGE  ? "does not fit the IE"
                                                                           : "is not a number";
        // A bad time loses its whole row, while any other bad field only leaves that value out of
        // the row.
        const char* left = r.why == CTextImporter::REFUSED_NOT_A_TIME ? "the row has no time"
                                                                      : "left out of the row";
        std::fprintf(stderr, "logio: %s:%d: column %d%s%s%s (%s): \"%s\" %s; %s\n",
                     file.GetString(), r.line, r.column + 1, r.title.IsEmpty() ? "" : " \"",
                     r.title.GetString(), r.title.IsEmpty() ? "" : "\"", r.ie.GetString(),
                     r.text.GetString(), what, left);
    }
    // Two int totals are summed in long long so the sum cannot overflow. For example, 3 lines plus
    // 47 fields with 20 itemised prints "30 more refused".
    const long long all = static_cast<long long>(refused.lines) + refused.fields;
    if (all > static_cast<long long>(refused.first.size()))
        std::fprintf(stderr, "logio: %s: %lld more refused\n", file.GetString(),
                     all - static_cast<long long>(refused.first.size()));
}

// The options are checked, the project is opened for writing, and answers are preset on the
// console driver for each dialog the wizard shows. The import call then runs the wizard through
// those presets. Any step's failure is kept in refusal and reported only after the import call
// returns, so every preset must be registered before ImportText or OpenTxt runs.
void ImportText(const TextArgs& a) {
    // Options first, so that nothing is opened for a typing error.
    CheckSeparatorOption(a.sep);
    // -1 means no --date-format was given, which leaves the wizard's own default selected.
    int format = -1;
    if (!a.dateFormat.empty()) {
        format = TimeTextFormatByName(a.dateFormat.c_str());
        if (format < 0) {
            std::string names;
            // The error message lists every format name the wizard knows.
            for (int i = 0; i < TIMEFMT_COUNT; ++i)
                names += std::string(i ? ", " : "") + "\"" + TimeTextFormatName(i) + "\"";
            FailOption("--date-format must be one of " + names + ", not \"" + a.dateFormat + "\"");
        }
    }
    // The number is the position selected in IDC_TEXT_STREAM_TYPE.
    static const std::map<std::string, int> kKinds{{"downlink", 0}, {"uplink", 1}, {"scanner", 2}};
    const auto kindIt = kKinds.find(a.kind);
    if (kindIt == kKinds.end())
        FailOption("--kind must be downlink, uplink or scanner, not \"" + a.kind + "\"");
    // A name made only of blanks is refused, while an empty name leaves the wizard's default.
    if (a.stream.find_first_not_of(" \t") == std::string::npos && !a.stream.empty())
        FailOption("--stream must not be blank");
    static const std::map<std::string, const char*> kProtocols{
        {"td-scdma", "TD-SCDMA"}, {"gsm", "GSM"}, {"lte", "LTE"}};
    const auto protocolIt = kProtocols.find(a.protocol);
    if (!a.protocol.empty() && protocolIt == kProtocols.end())
        FailOption("--protocol must be td-scdma, gsm or lte, not \"" + a.protocol + "\"");

    // The absolute path serves as the key for both the project lookup and PrintImported's log
    // lookup.
    const CString file = Absolute(a.file);
    RequireReadable(file);
    CString error;
    OpenProjectForWriting(a.project, a.wait);
    // Closer closes g_project whenever ImportText returns or unwinds past this point.
    struct Closer {
        ~Closer() { g_project.Close(); }
    } closer;
    const std::vector<MapEntry> entries = ParseMap(a.map);
    // A configuration is checked here for being readable, having an extension and loading into a
    // throwaway record, so a bad one fails before the wizard runs.
    if (!a.config.empty()) {
        const CString config = Absolute(a.config);
        RequireReadable(config);
        // The file dialog adds ".imcf" to a name without extension.
        if (platform::PathExtension(config).IsEmpty())
            FailOption("--config must name a configuration file with its extension (.imcf)");
        CProjectTxtFile record;
        if (!CFactory::Instance()->CreateDBMapper()->LoadTxtConfig(config, record, &error))
            Fail(std::string(config.GetString()) + ": " + error.GetString());
    }

    platform::ui::ConsoleDriver& ui = ConsoleUi();
    // The file dialog the browse click opens is answered with FILE.
    ui.PresetFiles("选择文本文件", {file});
    if (!a.config.empty()) ui.PresetFiles("选择导入配置文件", {Absolute(a.config)});
    CString savePath;
    if (!a.saveConfig.empty()) {
        savePath = Absolute(a.saveConfig);
        // The save dialog gets the path, and the question formatted with its file name is answered
        // IDYES, so an existing configuration is replaced.
        ui.PresetFiles("保存导入配置", {savePath});
        ui.PresetAnswer(
            CString::Formatted("%s 已存在。\n要替换它吗?", platform::PathFileName(savePath)),
            IDYES);
    }
    // The IE names are queued for the parameter dialog. Each Map click opens it, and the handler
    // takes the next name in order.
    std::vector<CString> ies;
    size_t nextIE = 0;
    std::string refusal;
    ui.PresetDialog(IDD_PARAM_DIALOG).Do([&](CWnd& w) {
        // at() throws if the dialog opens more often than names were queued.
        const CString why = DialogScript().Select(IDC_PARAM_TREE, ies.at(nextIE++)).Ok().Run(w);
        if (!why.IsEmpty() && refusal.empty())
            refusal = std::string("mapping refused: ") + why.GetString();
        // A dialog still open after Ok did not accept the choice. Cancelling it lets the wizard go
        // on, and a refusal is recorded.
        if (!w.IsModalEnded()) {
            if (refusal.empty()) refusal = "mapping refused";
            DialogScript().Cancel().Run(w);
        }
    });
    ui.PresetSheet(kWizard).Do([&](CWnd& page) {
        // The handler receives a page, and the sheet that owns the pages is its parent.
        auto& sheet = *static_cast<CPropertySheet*>(page.GetParent());
        // step runs nothing once a refusal exists. It keeps only the first refusal and returns
        // whether all has gone well so far.
        auto step = [&](const DialogScript& s) {
            if (!refusal.empty()) return false;
            const CString why = s.Run(sheet);
            if (!why.IsEmpty())
                refusal = std::string("the wizard refused a step: ") + why.GetString();
            return refusal.empty();
        };
        // expectPage confirms that the last step moved the sheet to the page that the following
        // steps need.
        auto expectPage = [&](int index, const char* what) {
            if (refusal.empty() && sheet.GetActiveIndex() != index) refusal = what;
            return refusal.empty();
        };
        // Pages are 0-based, so these are the wizard's second and third pages.
        auto* page2 = static_cast<CTextImportWizPage2*>(sheet.GetPage(1));
        auto* page3 = static_cast<CTextImportWizPage3*>(sheet.GetPage(2));
        step(DialogScript().Click(IDC_TEXT_BROWSE));
        if (!a.config.empty()) {
            // The configuration button loads the preset configuration, then Finish runs. A sheet
            // still open means the wizard did not accept it.
            step(DialogScript().Click(IDC_TEXT_CONFIG_BUTTON).Finish());
            if (refusal.empty() && !sheet.IsModalEnded())
                refusal = "the configuration does not fit the file";
        } else if (step(DialogScript().Next()) && expectPage(1, "the file cannot be read")) {
            DialogScript s;
            ChooseSeparator(s, a.sep,
                            {IDC_TEXT_SEP_TAB, IDC_TEXT_SEP_COMMA, IDC_TEXT_SEP_SEMICOLON,
                             IDC_TEXT_SEP_CUSTOM, IDC_TEXT_CUSTOM_SEP});
            // The title checkbox is checked unless --no-title is given.
            s.Check(IDC_TEXT_HEADLINE, !a.noTitle).Select(IDC_TEXT_STREAM_TYPE, kindIt->second);
            if (format >= 0) s.Select(IDC_TEXT_DATE_FORMAT, format);
            if (!a.stream.empty()) s.SetText(IDC_TEXT_STREAM_NAME, a.stream.c_str());
            s.Next();
            if (step(s) && expectPage(2, "the file has no lines to map")) {
                const TextPreviewRows& rows = page2->GetPreviewRows();
                // Without --map, the wizard's own proposal is printed and used as it stands.
                if (entries.empty()) {
                    std::printf("mapping proposed from the column titles:\n");
                    PrintMapping(page3->GetColumnMap(), rows);
                } else {
                    // The mapping is cleared first, so that only the --map entries end up mapped.
                    step(DialogScript().Click(IDC_TEXT_CLEAR_ALL));
                    for (const MapEntry& e : entries) {
                        const int column = ResolveColumn(e.column, rows);
                        bool present = false;
                        // A column counts as present if any preview row has that many fields. An
                        // unresolved or zero column, being negative, never does.
                        for (const auto& row : rows)
                            present =
                                present || (column >= 0 && static_cast<int>(row.size()) > column);
                        if (!present) {
                            refusal = "--map: the file has no column \"" + e.column + "\"";
                            break;
                        }
                        // The name is queued before Map is clicked, so the parameter dialog that
                        // the click opens finds it.
                        ies.push_back(e.ie);
                        if (!step(DialogScript()
                                      .Select(IDC_TEXT_MAPPING, column)
                                      .Click(IDC_TEXT_MAP)))
                            break;
                    }
                    if (refusal.empty()) {
                        std::printf("mapping:\n");
                        PrintMapping(page3->GetColumnMap(), rows);
                    }
                }
                // An empty mapping is refused, whether it was proposed or built from --map.
                if (refusal.empty() && page3->GetColumnMap().empty())
                    refusal = "no column title names an IE; map the columns with --map COL=IE";
                if (refusal.empty() && !savePath.IsEmpty())
                    step(DialogScript().Click(IDC_TEXT_CONFIG_BUTTON));
                if (refusal.empty()) {
                    // Finish leaves the sheet open when the wizard refuses; the message gives the
                    // missing RecordTime mapping as the reason.
                    step(DialogScript().Finish());
                    if (refusal.empty() && !sheet.IsModalEnded())
                        refusal = "no column is mapped to RecordTime";
                }
            }
        }
        // Every path that leaves the sheet open cancels it, so the import call below returns.
        if (!sheet.IsModalEnded()) DialogScript().Cancel().Run(sheet);
    });
    CIOManager io;
    // The importer is fetched from io to set the protocol before the run and to read the refusals
    // after it.
    auto* importer = dynamic_cast<CTextImporter*>(io.GetImporterByType(IMPORTER_TEXT));
    if (!importer) Fail("no text importer");
    if (!a.protocol.empty()) importer->SetProtocolChoice(protocolIt->second);
    int result = 0;
    if (const CProjectTxtFile* listed = g_project.GetProjectTxtFileByName(file)) {
        // A file the project lists is opened again, as a host opens the text
        // files of a project it opens: with the settings kept for it while it
        // still fits them, through the wizard (--reimport) when it does not.
        const CProjectTxtFile before = *listed;
        // A return of 1 means the file still fits the settings kept for it.
        const bool fits = io.CheckTxtFile(file) == 1;
        CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(file);
        // When the file no longer fits, this question is answered OK with --reimport and cancelled
        // otherwise.
        ui.PresetAnswer("系统检测出原工程中的文本文件有修改是否重新执行导入？",
                        a.reimport ? IDOK : IDCANCEL);
        if (fits)
            std::printf("%s is in the project already: imported again with the settings kept "
                        "for it\n",
                        file.GetString());
        result = io.OpenTxt(file);
        if (!fits && !a.reimport)
            Fail(std::string(file.GetString()) +
                 " no longer has the columns it was imported with; nothing changed (give "
                 "--reimport to import it again with the options given)");
        // Imported again with the same record: kept anew from what was read now.
        if (fits && result == 1) g_project.AddTxtFile(before);
    } else {
        result = io.ImportTxt();
    }
    // The refusal is checked first, because a wizard cancelled by a failed step also yields -1 and
    // the refusal explains why.
    if (!refusal.empty()) Fail(refusal);
    if (result == -1) Fail("cancelled; nothing imported");
    if (result != 1) Fail("nothing imported");
    const CTextImporter::Refusals& refused = importer->GetRefusals();
    ReportRefusals(file, refused);
    // The project is saved only after a successful import, and the summary is printed from what
    // was saved.
    if (!g_project.Save(&error)) FailProject(g_project.GetPath().GetString(), error);
    PrintImported(file);
    std::printf("refused:    %d line(s) with too few fields, %d field(s) that do not read\n",
                refused.lines, refused.fields);
}

}  // namespace

void AddTextCommands(CLI::App& app) {
    // The storage is static because the callback runs after this function returns.
    static TextArgs a;
    auto* cmd = app.add_subcommand(
        "import-txt",
        "Import a text measurement file into a project through the text import wizard");
    cmd->add_option("PROJECT", a.project, "Project folder")->required();
    cmd->add_option("FILE", a.file, "Delimited text file (UTF-8 or GBK)")->required();
    cmd->add_option("--sep", a.sep, "Separator: tab, comma, semicolon or one symbol (default tab)");
    cmd->add_flag("--no-title", a.noTitle, "The first line is data, not column titles");
    cmd->add_option("--date-format", a.dateFormat,
                    "Time format of the RecordTime column (default \"yyyy-mm-dd hh:nn:ss:ms\"; "
                    "also \"epoch-s\", \"epoch-ms\", \"hh:nn:ss.ms\" ...)");
    cmd->add_option("--stream", a.stream, "Data stream name (default UnknownDevice)");
    cmd->add_option("--kind", a.kind, "Stream kind: downlink, uplink or scanner");
    // ',' splits one value into several COL=IE items.
    cmd->add_option("--map", a.map, "Column to IE: COL=IE, COL a 1-based number or a title")
        ->delimiter(',');
    cmd->add_option("--config", a.config, "Use a saved configuration (.imcf)");
    cmd->add_option("--save-config", a.saveConfig, "Save the settings as a configuration (.imcf)");
    cmd->add_flag("--reimport", a.reimport,
                  "When the project lists FILE and it no longer fits the settings kept for it, "
                  "import it again with the options given (otherwise nothing changes)");
    AddWaitOption(*cmd, a.wait);
    cmd->add_option("--protocol", a.protocol,
                    "The stream's protocol: td-scdma, gsm or lte (default: the protocol most "
                    "mapped IEs belong to)");
    cmd->callback([] { ImportText(a); });
}
