// logio project init|show|remove-log
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "Commands.h"
#include "ProjectStreams.h"
#include "host/model/RowHash.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"

namespace {

// Creates a new project in dir through g_project, prints the path the project reports and closes
// it again. A failed create ends the command through FailProject, which shows the project's own
// message and then an English line.
void Init(const std::string& dir) {
    CString error;
    if (!g_project.Create(dir.c_str(), &error)) FailProject(dir, error);
    std::printf("new project: %s\n", g_project.GetPath().GetString());
    g_project.Close();
}

// Everything printed here comes from the project's records: logs, their streams, binning and
// imported IE settings, then text files. Kept stream files are reloaded only when withStreams is
// set, and that happens after g_project is closed, with ListKeptStreams given only dir.
void Show(const std::string& dir, bool withStreams) {
    CString error;
    if (!g_project.Open(dir.c_str(), &error)) FailProject(dir, error);
    std::printf("project: %s\n", g_project.GetPath().GetString());
    // The log map is keyed by the log's path. That same key is what GetBinningSetting and
    // GetImpSettingByLogFile are asked with below.
    const auto& logs = g_project.GetNTLog().GetLogFiles();
    std::printf("logs (%zu)\n", logs.size());
    for (const auto& [path, log] : logs) {
        std::printf("  %s  [%s] handset type %d\n", log.GetLogFileName().GetString(), path.GetString(),
                    log.GetFacType());
        // A log whose streams were kept has a kept-streams file name, shown relative as the
        // project records it. An empty name means nothing was kept, so the line is skipped.
        if (!log.GetStreamFile().IsEmpty())
            std::printf("    kept streams %s\n", log.GetStreamFile().GetString());
        for (const auto& [name, s] : log.GetStreams())
            std::printf("    stream %s  type %s  protocol %s  filter %s\n", name.GetString(),
                        s.GetStreamType().GetString(), s.GetProtocol().GetString(),
                        s.GetFilterOperator().GetString());
        struct_BinningSetting b;
        // The binning line is printed only when the project holds a binning setting for this log.
        // Its description is flattened to key=value pairs.
        if (g_project.GetBinningSetting(path, b)) {
            std::printf("    binning:");
            for (const auto& [key, value] : b.describe.ToTexts())
                std::printf(" %s=%s", key.GetString(), value.GetString());
            std::printf("\n");
        }
        // Imported IE settings of the log, each printed with its minimum and maximum through %g.
        // For example, a min of 0.5 and a max of 100 print as [0.5,100].
        const ImpIESettingMap ies = g_project.GetImpSettingByLogFile(path);
        if (!ies.empty()) {
            std::printf("    imported IEs (%zu):", ies.size());
            for (const auto& [key, ie] : ies)
                std::printf(" %s[%g,%g]", key.GetString(), ie.dMin, ie.dMax);
            std::printf("\n");
        }
    }
    // Text files are keyed by name rather than by path; the path is printed in brackets beside it.
    const auto& txts = g_project.GetTxtFiles();
    std::printf("text files (%zu)\n", txts.size());
    for (const auto& [name, f] : txts) {
        std::printf("  %s  [%s]\n", name.GetString(), f.GetTxtPath().GetString());
        if (!f.GetStreamFile().IsEmpty())
            std::printf("    kept streams %s\n", f.GetStreamFile().GetString());
        for (const auto& [sname, s] : f.GetStreams())
            std::printf("    stream %s  type %s  protocol %s\n", sname.GetString(),
                        s.GetStreamType().GetString(), s.GetProtocol().GetString());
    }
    // The project is closed before the optional reload below, so the listing of kept streams does
    // not run with this open project.
    g_project.Close();
    if (withStreams) {
        std::printf("\n");
        ListKeptStreams(dir);
    }
}

// Takes a log out of the project; the save deletes the streams file the
// project kept for it.
void RemoveLog(const std::string& dir, const std::string& logArg, double wait) {
    // The lookup by path uses the absolute form of LOG, and the printed messages show that same
    // form.
    const CString log = Absolute(logArg);
    CString error;
    OpenProjectForWriting(dir, wait);
    // Closes g_project when the function leaves, by return or by unwinding. The explicit Close
    // after the save below runs first on the normal path.
    struct Closer {
        ~Closer() { g_project.Close(); }
    } closer;
    const CProjectLogfile* record = g_project.GetNTLog().GetProjectLogFileByPath(log);
    if (!record)
        Fail(std::string(log.GetString()) + ": the project has no such log (logio project show)");
    // The kept file name is copied before RemoveLogFile, because the record the pointer refers to
    // belongs to the removed log.
    const CString kept = record->GetStreamFile();
    g_project.RemoveLogFile(log);
    // The project is flagged modified by hand before Save, so the removal counts as a change to be
    // written.
    g_project.m_bModified = true;
    if (!g_project.Save(&error)) FailProject(g_project.GetPath().GetString(), error);
    g_project.Close();
    std::printf("removed log: %s\n", log.GetString());
    // A log with no kept file has nothing more to report. Otherwise the kept file's existence is
    // tested under the project folder after the save, and the message says whether it is really
    // gone.
    if (kept.IsEmpty()) return;
    if (platform::PathExists(platform::PathJoin(Absolute(dir), kept)))
        std::printf("kept streams not deleted: %s\n", kept.GetString());
    else
        std::printf("kept streams deleted: %s\n", kept.GetString());
}

// How a log or text file stands against what the project recorded when it
// kept it: "" when it is as it was, else what is wrong.
std::string SourceChange(const CString& path, const CKeptRecord* record) {
    // stat failing for any reason is reported as "missing". A path that exists but is, say, a
    // directory gets its own message.
    struct stat st {};
    if (::stat(path, &st) != 0) return "missing";
    if (!S_ISREG(st.st_mode)) return "not a regular file any more";
    // Without a record, or with a negative recorded size, only existence is checked and the file
    // counts as unchanged.
    if (!record || record->sourceSize < 0) return "";
    // The modification time in nanoseconds, so it can be compared with the recorded value exactly.
    // For example, 10 s and 5 ns give 10000000005.
    const long long modified =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // Size is compared first, and a size change reports both sizes: a record of 1000 bytes and a
    // file of 1200 reads "changed since import (1000 bytes then, 1200 now)". Only with equal sizes
    // is the time compared.
    if (static_cast<long long>(st.st_size) != record->sourceSize)
        return "changed since import (" + std::to_string(record->sourceSize) + " bytes then, " +
               std::to_string(static_cast<long long>(st.st_size)) + " now)";
    if (modified != record->sourceModified) return "changed since import (modified since)";
    return "";
}

// Whether the kept file of a log or text file is still there to reload.
std::string KeptProblem(const CString& relative) {
    // An empty relative name means nothing was kept, which is no problem.
    if (relative.IsEmpty()) return "";
    // The relative name is resolved under the project folder. CanRead's reason is appended when
    // that path cannot be read.
    const CString path = platform::PathJoin(g_project.GetPath(), relative);
    CString reason;
    return platform::CanRead(path, &reason)
               ? ""
               : "its kept streams are gone (" + std::string(relative.GetString()) + ": " +
                     reason.GetString() + ")";
}

// The ProjectStreams constructor opens the project for reading, and its destructor closes it when
// Check returns. Each log and text file is reported once: present, or its problems. With rows set,
// every kept file is also reloaded and compared. The count of problems decides the failing exit at
// the end.
void Check(const std::string& dir, bool rows) {
    ProjectStreams project(dir);
    int problems = 0;
    // A file is one problem however many things are wrong with it. The source problem and the
    // kept-file problem are joined with "; " when both are there, as in "missing; its kept streams
    // are gone (...)".
    auto report = [&](const char* kind, const CString& path, const std::string& problem,
                      const std::string& kept) {
        if (problem.empty() && kept.empty()) {
            std::printf("%-4s %s: present\n", kind, path.GetString());
            return;
        }
        ++problems;
        std::printf("%-4s %s: %s\n", kind, path.GetString(),
                    (problem.empty() ? kept : kept.empty() ? problem : problem + "; " + kept).c_str());
    };
    // Logs look up their kept record by path, text files (below) by their name.
    for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
        report("log", path, SourceChange(path, g_project.GetKeptRecord(0, path)),
               KeptProblem(log.GetStreamFile()));
    CIOManager io;
    // The IO manager checks a text file's mapped columns by the file's name.
    for (const auto& [name, txt] : g_project.GetTxtFiles()) {
        const CString path = txt.GetTxtPath();
        std::string problem = SourceChange(path, g_project.GetKeptRecord(1, name));
        // A missing text file is reported with the formatted text-file message naming the path, in
        // place of the plain "missing".
        if (problem == "missing")
            problem = CString::Formatted("找不到文本文件：%s ，请确认路径! ", path).GetString();
        else if (problem.empty() && !io.CheckTxtFile(name))
            problem = "changed since import (its first line no longer has the columns mapped)";
        report("text", path, problem, KeptProblem(txt.GetStreamFile()));
    }
    if (rows) {
        // Every kept file reloaded: its streams, their rows against what the
        // save recorded, and a hash of every row.
        std::map<CString, const CKeptStreamSummary*> recorded;
        // Every recorded stream summary is indexed by stream name, from logs and then text files.
        // A name in two records keeps the last one seen.
        for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
            if (const CKeptRecord* r = g_project.GetKeptRecord(0, path))
                for (const CKeptStreamSummary& st : r->streams) recorded[st.name] = &st;
        for (const auto& [name, txt] : g_project.GetTxtFiles())
            if (const CKeptRecord* r = g_project.GetKeptRecord(1, name))
                for (const CKeptStreamSummary& st : r->streams) recorded[st.name] = &st;
        // Streams() reloads every kept file once, reporting unreadable ones on stderr.
        for (const auto& [name, stream] : project.Streams()) {
            Fnv1a hash;
            hash.AddRows(stream->GetRows());
            const size_t count = stream->GetRows().size();
            auto it = recorded.find(name);
            // A stream with no recorded summary always fits. For example, a record of 120 rows and
            // a reload of 118 prints "(the project recorded 120)" and adds one problem.
            const bool fits = it == recorded.end() || it->second->rows == static_cast<int>(count);
            std::printf("stream %s: %zu rows, hash %016llx%s\n", name.GetString(), count,
                        static_cast<unsigned long long>(hash.h),
                        fits ? "" : CString::Formatted(" (the project recorded %d)",
                                                       it->second->rows).GetString());
            problems += fits ? 0 : 1;
            // Erasing each reloaded name leaves in recorded only the streams that no reloaded file
            // produced. Each of those is counted as a problem below.
            recorded.erase(name);
        }
        for (const auto& [name, st] : recorded) {
            std::printf("stream %s: could not be reloaded (the project recorded %d rows)\n",
                        name.GetString(), st->rows);
            ++problems;
        }
        // Kept files that could not be read during the reload add one problem each.
        problems += static_cast<int>(project.Missing().size());
    }
    if (problems) Fail(std::to_string(problems) + " of the project's files are missing or changed");
}

}  // namespace

// The option variables are static, so the captureless callbacks can read them after this function
// returns. dir is shared by the four subcommands, which works because require_subcommand(1) lets
// exactly one run.
void AddProjectCommands(CLI::App& app) {
    auto* project =
        app.add_subcommand("project", "Create and inspect projects (a folder with project.db)");
    project->require_subcommand(1);
    static std::string dir;
    auto* init = project->add_subcommand("init", "Make DIR a new, empty project");
    init->add_option("DIR", dir, "Project folder (created when missing)")->required();
    init->callback([] { Init(dir); });
    auto* show =
        project->add_subcommand("show", "List a project's logs, streams, text files and settings");
    show->add_option("DIR", dir, "Project folder")->required();
    static bool withStreams = false;
    show->add_flag("--streams", withStreams,
                   "Also reload the kept streams and list them (as logio streams does)");
    show->callback([] { Show(dir, withStreams); });
    static std::string log;
    auto* remove = project->add_subcommand(
        "remove-log", "Take a log out of a project, with the streams file the project kept for it");
    remove->add_option("DIR", dir, "Project folder")->required();
    remove->add_option("LOG", log, "A log the project lists (logio project show)")->required();
    static double wait = 0;
    // The wait option fills the seconds that OpenProjectForWriting waits for another writer's
    // lock.
    AddWaitOption(*remove, wait);
    remove->callback([] { RemoveLog(dir, log, wait); });
    auto* check = project->add_subcommand(
        "check", "Tell for each log and text file of a project whether it is present, missing or "
                 "changed since it was imported (exit 1 when any is missing or changed)");
    check->add_option("DIR", dir, "Project folder")->required();
    static bool rows = false;
    check->add_flag("--rows", rows,
                    "Also reload every kept stream: its rows against what the project recorded, "
                    "and a hash of them");
    check->callback([] { Check(dir, rows); });
}
