// logio export-xlsx: streams to a spreadsheet workbook, one worksheet each.
//
// The rows come from the streams the project keeps (logio import and
// import-txt keep them), reloaded from the project's intermediate files.
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/exchange/ExcelExporter.h"
#include "logio/facade/IOManager.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/host/Subject.h"
#include "platform/Path.h"
#include "platform/ui/ProgressWnd.h"

namespace {

// The first column of every worksheet, accepted by --ies even though it is not looked up as an IE.
constexpr const char* kRecordTime = "RecordTime";
// The progress bar appears only when all streams together reach this many rows.
constexpr int kProgressFromRows = 20000;  // smaller exports finish before a bar helps
// The bar is moved once per this many rows read, not on every row.
constexpr int kProgressEvery = 4096;
// The workbook's limit on a worksheet name, counted in characters by SheetName.
constexpr size_t kMaxSheetName = 31;

struct ExportArgs {
    std::string project, out;
    std::vector<std::string> streams, params;
};

// A stream's rows with a progress bar over every row the export reads.
class CProgressSubject : public IMemoryData {
public:
    // Forwards every call to inner without owning it. Each successful MoveFirst or MoveNext adds
    // to a counter shared by all streams, so one bar spans totalRows.
    CProgressSubject(IMemoryData* inner, CProgressWnd* progress, int* done)
        : m_inner(inner), m_progress(progress), m_done(done) {}
    int GetDataKind() const override { return m_inner->GetDataKind(); }
    int GetRowCount() override { return m_inner->GetRowCount(); }
    void Lock() override { m_inner->Lock(); }
    void Unlock() override { m_inner->Unlock(); }
    bool MoveFirst() override { return Count(m_inner->MoveFirst()); }
    bool MoveNext() override { return Count(m_inner->MoveNext()); }
    CString GetValueText(const CString& column) override { return m_inner->GetValueText(column); }

private:
    // Counts only while a bar exists. With kProgressEvery 4096, the bar moves at rows 4096, 8192
    // and so on, and pending messages are pumped at those points.
    bool Count(bool onRow) {
        if (onRow && m_progress && ++*m_done % kProgressEvery == 0) {
            m_progress->SetPos(*m_done);
            m_progress->PeekAndPump(FALSE);
        }
        return onRow;
    }
    IMemoryData* m_inner;
    CProgressWnd* m_progress;
    int* m_done;
};

// A worksheet name from a stream name: at most 31 characters, none of
// []:*?/\, unique in the workbook (case ignored).
CString SheetName(const std::string& stream, std::set<std::string>& used) {
    // Walks UTF-8 by its lead byte (4, 3, 2 or 1 bytes), so the 31-character limit counts
    // characters, and each forbidden character becomes "_".
    std::string base;
    size_t chars = 0;
    for (size_t i = 0; i < stream.size() && chars < kMaxSheetName; ++chars) {
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(stream[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        std::string ch = stream.substr(i, len);
        base += ch.find_first_of("[]:*?/\\") == std::string::npos ? ch : "_";
        i += len;
    }
    std::string name = base;
    // Uniqueness is checked on an ASCII-lowercased copy. A clash retries with "~2", "~3" and so
    // on, shortening the base to leave room, so a second "Scan" becomes "Scan~2".
    for (int k = 2;; ++k) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (used.insert(lower).second) return CString(name.c_str());
        std::string suffix = "~" + std::to_string(k);
        name = base.substr(0, base.size() > kMaxSheetName - suffix.size() ? kMaxSheetName - suffix.size() : base.size()) + suffix;
    }
}

// Checks the options, loads the named streams, builds one subject, sheet name and column list per
// stream in the same order, then hands all of them to the Excel exporter at once.
void ExportXlsx(const ExportArgs& a) {
    // Compared without regard to case, so ".XLSX" is accepted.
    if (platform::PathExtension(a.out.c_str()).CompareNoCase(".xlsx") != 0)
        FailOption("--out must name a .xlsx file: " + a.out);
    ProjectStreams kept(a.project);
    kept.Load(a.streams);
    for (const auto& p : a.params)
        if (p != kRecordTime && g_project.GetIEID(p.c_str()) == kNoValue) Fail("--ies: no IE named " + p + " (logio ie list)");

    // owned keeps the stream subjects alive and shown keeps the progress wrappers. subjects,
    // sheetNames and columns are parallel: index i belongs to the i-th --stream.
    std::vector<std::unique_ptr<IMemoryData>> owned;
    std::vector<std::unique_ptr<CProgressSubject>> shown;
    std::vector<ISubject*> subjects;
    std::vector<CString> sheetNames;
    std::vector<std::vector<CString>> columns;
    std::set<std::string> used;
    int totalRows = 0;
    for (const auto& name : a.streams) {
        IDataStream* stream = &kept.Require(name);
        // Both are completed before the subject is created and its rows are counted.
        stream->CompleteRows();
        stream->CompleteStream();
        // RecordTime leads; every column once, whether the stream lists
        // RecordTime among its IEs or --ies names a column twice.
        std::vector<CString> cols{kRecordTime};
        std::set<CString> taken{kRecordTime};
        auto add = [&](const CString& ie) {
            if (taken.insert(ie).second) cols.push_back(ie);
        };
        // Without --ies, every IE the stream uses follows RecordTime; with --ies, every stream
        // gets the same named columns.
        if (a.params.empty()) {
            for (const CString& ie : stream->GetIENames()) add(ie);
        } else {
            for (const auto& p : a.params) add(p.c_str());
        }
        owned.emplace_back(CreateStreamSubject(stream));
        totalRows += owned.back()->GetRowCount();
        sheetNames.push_back(SheetName(name, used));
        columns.push_back(cols);
    }

    std::unique_ptr<CProgressWnd> progress;
    int done = 0;
    if (totalRows >= kProgressFromRows) {
        progress = std::make_unique<CProgressWnd>(TRUE);
        progress->GoModal("导出数据");
        progress->SetRange(0, totalRows, 1);
    }
    // Wrapped only now because each wrapper takes the bar's pointer at construction, and the bar
    // exists only once totalRows is known.
    for (auto& subject : owned) {
        shown.push_back(std::make_unique<CProgressSubject>(subject.get(), progress.get(), &done));
        subjects.push_back(shown.back().get());
    }

    CIOManager io;
    IExporter* exporter = io.GetExporterByType(EXPORTER_EXCEL);
    if (!exporter) Fail("the spreadsheet exporter is not available");
    // Only a result of 1 counts as a written workbook.
    int result = exporter->Export(a.out.c_str(), subjects, sheetNames, columns);
    // The bar is closed before either the failure or the summary is printed.
    if (progress) progress->DestroyWindow();
    if (result != 1) Fail("no workbook was written to " + a.out);
    std::printf("%s: %zu worksheet(s), %d row(s)\n", a.out.c_str(), subjects.size(), totalRows);
}

}  // namespace

void AddExportCommands(CLI::App& app) {
    // Held by the callback's copy of the shared pointer, so the arguments outlive this function
    // until the parse runs the callback.
    auto args = std::make_shared<ExportArgs>();
    auto* x = app.add_subcommand("export-xlsx", "Export streams to a .xlsx workbook, one worksheet per stream");
    x->add_option("PROJECT", args->project, "The project folder whose kept streams are exported")->required();
    x->add_option("--stream", args->streams, "Stream names (comma-separated)")->required()->delimiter(',');
    x->add_option("--ies,--params", args->params, "Columns after RecordTime (IE names; default: the stream's IEs)")
        ->delimiter(',');
    x->add_option("--out", args->out, "The workbook to write (.xlsx)")->required();
    x->callback([args] { ExportXlsx(*args); });
}
