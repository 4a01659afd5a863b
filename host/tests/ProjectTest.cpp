/*
 * Tests CProject end to end against temporary folders. It checks that log, binning, import and
 * text-file records survive Save and Open, and that a binning setting's description object follows
 * its own copy. It checks that removing a record deletes that record's kept stream file under the
 * project's streams folder at the next Save, and never any other file. It also covers writer
 * locking beside readers, refusal of folders that are not projects, table queries with the
 * database mapper on g_project, and CSystemConfig's recent-log list. Tests that load logs clear
 * the shared stream manager at start and end.
 */
#include "logio/host/Project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/tables/IETable.h"
#include "logio/host/Factory.h"
#include "logio/host/IENumbers.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

using testsupport::TempDir;

namespace {

// Builds the same record on every call, so the test can compare a reopened record against a fresh
// copy with operator==. s2 starts as a copy of s1 and changes only its name and protocol, so both
// streams share type "1" and the operator "AND".
CProjectLogfile SampleLog() {
    CProjectStream s1, s2;
    s1.SetStreamName("UE1_TD");
    s1.SetStreamType("1");
    s1.SetProtocol("TD-SCDMA");
    s1.SetFilterOperator("AND");
    s2 = s1;
    s2.SetStreamName("UE1_GSM");
    s2.SetProtocol("GSM");
    CProjectLogfile log;
    log.SetLogFileName("drive.log");
    log.SetLogFilePath("/data/logs/drive.log");
    log.SetFacType(7);
    // Streams are keyed by their stream name.
    log.SetStreams({{"UE1_TD", s1}, {"UE1_GSM", s2}});
    return log;
}
}  // namespace

// The first CProject lives in an inner scope, so it is destroyed after saving and before a second
// object opens the same folder.
TEST(ProjectTest, EveryRecordSurvivesSaveAndReopen) {
    const TempDir tmp("project");
    const CString dir = tmp.Path("roundtrip");
    CString error;
    {
        CProject p;
        ASSERT_TRUE(p.Create(dir, &error)) << error.GetString();
        p.AddProjectLogFile(SampleLog());
        struct_BinningSetting b;
        b.eBinningType = BINNING_GRID;
        b.eValueType = BINNING_AVERAGE;
        b.nBinningTime = 5;
        b.nBinningDistance = 50;
        b.nGridHeight = 20;
        b.nGridWidth = 30;
        b.strUEParam = "PCCPCH_RSCP";
        // A non-ASCII value shows that text settings round-trip through the database unchanged.
        b.strScannerParam = "扫频 RSCP";
        p.AddBinningSetting("drive.log", b);
        CImportSetting imp;
        imp.AddLogFile("/data/logs/drive.log");
        imp.SetParamSetting(
            {{"PCCPCH_RSCP", {"PCCPCH_RSCP", -115, -25}}, {"MsgName", {"MsgName", -255, -255}}});
        p.AddImpSetting(imp);
        CProjectTxtFile txt;
        txt.SetTxtName("walk.txt");
        txt.SetTxtPath("/data/walk.txt");
        p.AddTxtFile(txt);
        // Set by hand so the test can see Save clear the flag afterwards.
        p.m_bModified = true;
        ASSERT_TRUE(p.Save(&error)) << error.GetString();
        EXPECT_FALSE(p.m_bModified);
    }
    CProject q;
    // Opened with a trailing slash; GetPath then returns the folder without it.
    ASSERT_TRUE(q.Open(dir + "/", &error)) << error.GetString();
    EXPECT_EQ(q.GetPath(), dir);
    CProjectLogfile* log = q.GetNTLog().GetProjectLogFileByPath("/data/logs/drive.log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(*log, SampleLog());
    EXPECT_EQ(q.GetNTLog().GetProjectLogFileByPath("/data/other.log"), nullptr);

    struct_BinningSetting b;
    // The setting was added under the file name "drive.log" and is found here through the log's
    // full path.
    ASSERT_TRUE(
        q.GetBinningSetting("/data/logs/drive.log", b));  // by path finds the name's setting
    EXPECT_EQ(b.eBinningType, BINNING_GRID);
    EXPECT_EQ(b.eValueType, BINNING_AVERAGE);
    EXPECT_EQ(b.nBinningTime, 5);
    EXPECT_EQ(b.nBinningDistance, 50);
    EXPECT_EQ(b.nGridHeight, 20);
    EXPECT_EQ(b.nGridWidth, 30);
    EXPECT_EQ(b.strUEParam, "PCCPCH_RSCP");
    EXPECT_EQ(b.strScannerParam, "扫频 RSCP");

    const ImpIESettingMap ies = q.GetImpSettingByLogFile("/data/logs/drive.log");
    ASSERT_EQ(ies.size(), 2u);
    EXPECT_EQ(ies.at("PCCPCH_RSCP").dMin, -115);
    EXPECT_EQ(ies.at("PCCPCH_RSCP").dMax, -25);
    // An unknown log gives an empty map rather than failing.
    EXPECT_TRUE(q.GetImpSettingByLogFile("/nope.log").empty());
    ASSERT_NE(q.GetProjectTxtFileByName("walk.txt"), nullptr);
    EXPECT_EQ(q.GetProjectTxtFileByName("walk.txt")->GetTxtPath(), "/data/walk.txt");

    // Removing the log also drops its binning setting, so the lookup by name fails afterwards.
    EXPECT_TRUE(q.RemoveLogFile("/data/logs/drive.log"));
    EXPECT_FALSE(q.GetBinningSetting("drive.log", b));
    // The removal is saved; a third object reopening the folder finds no log files.
    ASSERT_TRUE(q.Save(&error));
    CProject r;
    ASSERT_TRUE(r.Open(dir, &error));
    EXPECT_TRUE(r.GetNTLog().GetLogFiles().empty());
}

// A copied setting's description reads the copy's own fields, so changing the source afterwards
// leaves the copy's text at "9".
TEST(ProjectTest, BinningDescriptionsFollowTheirOwnObject) {
    struct_BinningSetting a;
    a.nBinningTime = 9;
    struct_BinningSetting b(a);
    a.nBinningTime = 1;  // must not show through b's description
    EXPECT_EQ(b.describe.ToTexts().at("BinningTime"), "9");
    const auto texts = b.describe.ToTexts();
    // Eight named texts, with the type key spelled "BiningType" as the description stores it.
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_TRUE(texts.count("BiningType"));
    struct_BinningSetting c;
    // "wide" is not a number: FromTexts reports failure and nGridWidth keeps its default 0.
    EXPECT_FALSE(c.describe.FromTexts({{"GridWidth", "wide"}}));
    EXPECT_EQ(c.nGridWidth, 0);
}

// A log or text file removed from the project takes the streams file kept for
// it along at the next save, and only that: a file the database does not list,
// or one it lists outside the project's streams folder, is never deleted.
TEST(ProjectTest, ARemovedLogTakesItsKeptFileAlongAtTheNextSave) {
    TempDir dir{"project-drop"};
    const CString proj = dir.Path("proj").c_str();
    // The manager is shared by the whole process; Clear starts this test with no logs loaded.
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    manager->Clear();
    // A log with one stream of one row, loaded, and its project record.
    auto loaded = [&](const char* path, const char* stream) {
        ILogfile* log = manager->CreateLogfile(path);
        IDataStream* s = manager->CreateStream(stream, 1);
        auto* row = new CMemDataRow();
        row->SetSynFieldValue(1);
        row->QuickAddIE(kIERecordID, IntFieldValue(1));
        // The row is stored under key 1 in the stream's row map, matching its sync value.
        s->GetRows()[1] = row;
        log->AddStream(s);
        CProjectLogfile record;
        record.SetLogFilePath(path);
        // The record's name is the file-name part of the path, e.g. "a.log" for "/logs/a.log".
        record.SetLogFileName(platform::PathFileName(path));
        return record;
    };
    auto exists = [&](const char* relative) {
        return testsupport::FileExists(dir.Path("proj/") + relative);
    };
    // A file beside the project folder, not inside it, which must survive every later removal.
    const std::string outside = dir.Path("victim.ims");
    ASSERT_TRUE(testsupport::WriteFile(outside, "not the project's"));
    CString error;
    CProject p;
    ASSERT_TRUE(p.Create(proj, &error)) << error.GetString();
    p.AddProjectLogFile(loaded("/logs/a.log", "a_UE(1)"));
    p.AddProjectLogFile(loaded("/logs/b.log", "b_UE(1)"));
    manager->CreateLogfile("/texts/walk.txt")->AddStream(manager->CreateStream("walk_UE", 1));
    CProjectTxtFile txt;
    txt.SetTxtName("walk.txt");
    txt.SetTxtPath("/texts/walk.txt");
    p.AddTxtFile(txt);
    ASSERT_TRUE(p.Save(&error)) << error.GetString();
    // Save writes one .ims file per loaded log under streams/, and text files under streams/text/.
    ASSERT_TRUE(exists("streams/a.ims") && exists("streams/b.ims") && exists("streams/text/walk.ims"));
    // A file the database does not list.
    ASSERT_TRUE(testsupport::WriteFile(dir.Path("proj/streams/notes.ims"), "the user's"));

    // Removed without a save: nothing happens to the file.
    ASSERT_TRUE(p.RemoveLogFile("/logs/a.log"));
    // Close without saving; reopening restores the record from the database.
    p.Close();
    EXPECT_TRUE(exists("streams/a.ims"));
    ASSERT_TRUE(p.Open(proj, &error)) << error.GetString();
    ASSERT_NE(p.GetNTLog().GetProjectLogFileByPath("/logs/a.log"), nullptr);

    // Removed and saved: its file goes, the others stay.
    ASSERT_TRUE(p.RemoveLogFile("/logs/a.log"));
    ASSERT_TRUE(p.RemoveTxtFile("walk.txt"));
    EXPECT_TRUE(exists("streams/a.ims"));
    ASSERT_TRUE(p.Save(&error)) << error.GetString();
    // Deletion happens only at Save, after the removal.
    EXPECT_FALSE(exists("streams/a.ims"));
    EXPECT_FALSE(exists("streams/text/walk.ims"));
    EXPECT_TRUE(exists("streams/b.ims"));
    EXPECT_TRUE(exists("streams/notes.ims"));
    EXPECT_TRUE(exists("project.db"));

    // Removed and registered again before the save: kept anew under a name
    // no file had, the earlier file goes.
    ASSERT_TRUE(p.RemoveLogFile("/logs/b.log"));
    CProjectLogfile b;
    b.SetLogFilePath("/logs/b.log");
    b.SetLogFileName("b.log");
    // Registered again after removal: the next Save keeps it under a name no earlier file had,
    // here "streams/2/b.ims", and deletes the old file.
    p.AddProjectLogFile(b);
    ASSERT_TRUE(p.Save(&error)) << error.GetString();
    EXPECT_FALSE(exists("streams/b.ims"));
    EXPECT_TRUE(exists("streams/2/b.ims"));
    EXPECT_EQ(p.GetNTLog().GetProjectLogFileByPath("/logs/b.log")->GetStreamFile(),
              "streams/2/b.ims");

    // Records that name files the project did not write (a damaged or edited
    // database, a record never saved): their files stay.
    ::symlink(outside.c_str(), dir.Path("proj/streams/link.ims").c_str());
    ::symlink(dir.Path("").c_str(), dir.Path("proj/streams/up").c_str());
    int n = 0;
    // Each name escapes the streams folder in a different way: relative "..", a path through
    // "streams" that climbs out, a file link, a directory link, and an absolute path.
    for (const char* stranger : {"../victim.ims", "streams/../../victim.ims", "streams/link.ims",
                                 "streams/up/victim.ims", outside.c_str()}) {
        SCOPED_TRACE(stranger);
        CProjectLogfile r;
        // A new log path each round, e.g. "/gone/0.log" and then "/gone/1.log", so rounds never
        // share a record.
        const CString path = CString::Formatted("/gone/%d.log", n++);
        r.SetLogFilePath(path);
        r.SetLogFileName("gone.log");
        r.SetStreamFile(stranger);
        p.AddProjectLogFile(r);  // not loaded: the save keeps the name as it is
        ASSERT_TRUE(p.Save(&error)) << error.GetString();
        ASSERT_TRUE(p.RemoveLogFile(path));
        ASSERT_TRUE(p.Save(&error)) << error.GetString();
        // The outside file must still exist after each round's removing save.
        EXPECT_TRUE(testsupport::FileExists(outside));
    }
    // A record that was never saved and that names the user's file; its removal must leave that
    // file in place.
    CProjectLogfile unsaved;
    unsaved.SetLogFilePath("/gone/unsaved.log");
    unsaved.SetStreamFile("streams/notes.ims");
    p.AddProjectLogFile(unsaved);
    ASSERT_TRUE(p.RemoveLogFile("/gone/unsaved.log"));
    ASSERT_TRUE(p.Save(&error)) << error.GetString();
    EXPECT_TRUE(exists("streams/notes.ims"));
    EXPECT_TRUE(exists("streams/link.ims"));
    EXPECT_TRUE(exists("streams/2/b.ims"));
    p.Close();
    manager->Clear();
}

// One writer at a time; a reader keeps the kept files of what it read while a
// writer replaces them; what a writer leaves half done goes with the next.
TEST(ProjectTest, WritersTakeTurnsAndReadersKeepTheirFiles) {
    TempDir dir{"project-lock"};
    const CString proj = dir.Path("proj").c_str();
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    manager->Clear();
    auto exists = [&](const char* relative) {
        return testsupport::FileExists(dir.Path("proj/") + relative);
    };
    // The log /logs/a.log loaded with one stream of rows rows, and its record.
    auto load = [&](int rows) {
        manager->RemoveLogfile("/logs/a.log");
        ILogfile* log = manager->CreateLogfile("/logs/a.log");
        IDataStream* s = manager->CreateStream("a_UE(1)", 1);
        for (int i = 1; i <= rows; ++i) {
            auto* row = new CMemDataRow();
            row->SetSynFieldValue(i);
            row->SetRecordTime(1000.0 + i);
            row->QuickAddIE(kIERecordID, IntFieldValue(i));
            s->GetRows()[i] = row;
        }
        // Rows are completed before the stream is attached to the log.
        s->CompleteRows();
        log->AddStream(s);
        CProjectLogfile record;
        record.SetLogFilePath("/logs/a.log");
        record.SetLogFileName("a.log");
        return record;
    };
    CString error;
    {
        // The creating project is destroyed before the reader and writer open the folder.
        CProject first;
        ASSERT_TRUE(first.Create(proj, &error)) << error.GetString();
        first.AddProjectLogFile(load(3));
        ASSERT_TRUE(first.Save(&error)) << error.GetString();
    }
    CProject reader, writer, second;
    // A plain Open reads, while OpenWriter with a zero wait takes the single writer slot.
    ASSERT_TRUE(reader.Open(proj, &error)) << error.GetString();
    ASSERT_TRUE(writer.OpenWriter(proj, 0, &error)) << error.GetString();

    // A second writer is refused at once, told who holds the project; with a
    // wait it gives up when the time is over.
    EXPECT_FALSE(second.OpenWriter(proj, 0, &error));
    // The refusal names the holder's process id; both objects run in this process, so it is
    // getpid().
    EXPECT_NE(error.Find(CString::Formatted("process %d ", static_cast<int>(::getpid()))), -1)
        << error.GetString();
    // A 0.2 wait still fails, because the writer holds the project for the whole wait.
    EXPECT_FALSE(second.OpenWriter(proj, 0.2, &error));
    // A failed OpenWriter leaves the object closed.
    EXPECT_FALSE(second.IsOpen());

    // The writer keeps the log anew: a new file, the reader's stays on disk.
    writer.AddProjectLogFile(load(5));
    ASSERT_TRUE(writer.Save(&error)) << error.GetString();
    // The writer keeps the reloaded log under a new name, while the reader still points at the old
    // file, which stays on disk.
    EXPECT_EQ(writer.GetNTLog().GetProjectLogFileByPath("/logs/a.log")->GetStreamFile(),
              "streams/2/a.ims");
    EXPECT_EQ(reader.GetNTLog().GetProjectLogFileByPath("/logs/a.log")->GetStreamFile(),
              "streams/a.ims");
    EXPECT_TRUE(exists("streams/a.ims"));
    // The writer's kept summary has one stream of 5 rows starting at 1001.0, the first row's
    // record time; the reader still sees 3 rows.
    const CKeptRecord* kept = writer.GetKeptRecord(0, "/logs/a.log");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->streams.size(), 1u);
    EXPECT_EQ(kept->streams[0].name, "a_UE(1)");
    EXPECT_EQ(kept->streams[0].rows, 5);
    EXPECT_EQ(kept->streams[0].start, 1001.0);
    EXPECT_EQ(reader.GetKeptRecord(0, "/logs/a.log")->streams[0].rows, 3);
    // A copy, because kept points into the writer, which closes on the next line.
    const std::vector<CKeptStreamSummary> keptStreams = kept->streams;
    writer.Close();

    // A half-written file and the file nobody reads any more go with the
    // next writer; a file of the user's stays.
    reader.Close();
    ASSERT_TRUE(testsupport::WriteFile(dir.Path("proj/streams/b.ims.part"), "half"));
    ASSERT_TRUE(testsupport::WriteFile(dir.Path("proj/streams/notes.ims"), "the user's"));
    // Opening the next writer removes the unread old file and the ".part" leftover, but keeps the
    // unlisted user file.
    ASSERT_TRUE(second.OpenWriter(proj, 0, &error)) << error.GetString();
    EXPECT_FALSE(exists("streams/a.ims"));
    EXPECT_FALSE(exists("streams/b.ims.part"));
    EXPECT_TRUE(exists("streams/2/a.ims"));
    EXPECT_TRUE(exists("streams/notes.ims"));
    const CKeptRecord* reopened = second.GetKeptRecord(0, "/logs/a.log");
    ASSERT_NE(reopened, nullptr);
    // The summary written earlier reads back equal after reopening.
    EXPECT_EQ(reopened->streams, keptStreams);
    second.Close();
    manager->Clear();
}

TEST(ProjectTest, RefusesWhatIsNotAProject) {
    CString error;
    CProject p;
    // The error text names the path that failed.
    EXPECT_FALSE(p.Open("/nonexistent/project", &error));
    EXPECT_NE(error.Find("/nonexistent/project"), -1);
    const TempDir tmp("project");
    const CString dir = tmp.Path("notdb");
    ASSERT_TRUE(std::filesystem::create_directory(dir.str()));
    // A project.db that is not a database makes Open fail and leaves the object closed.
    ASSERT_TRUE(testsupport::WriteFile(dir + "/project.db", "garbage\n"));
    EXPECT_FALSE(p.Open(dir, &error));
    EXPECT_FALSE(p.IsOpen());
    // Save on an object that is not open fails.
    EXPECT_FALSE(p.Save(&error));
    const CString made = tmp.Path("twice");
    // The same object can still Create after a failed Open.
    EXPECT_TRUE(p.Create(made, &error));
    CProject q;
    EXPECT_FALSE(q.Create(made, &error));  // never overwrites a project
}

// Each IE line gives id, name, memory type, unit, min, max and group, as the checks below read
// back, e.g. 2379 Longitude with type 5, unit "deg" and range -180..180.
TEST(ProjectTest, TableQueriesAndMapper) {
    auto ies = std::make_shared<CIETable>();
    auto events = std::make_shared<CEventTable>();
    ASSERT_TRUE(
        ies->LoadText("2 RecordTime 5 s - - Independent/Record_Info\n"
                      "2379 Longitude 5 deg -180 180 Independent/Position\n",
                      "test"));
    ASSERT_TRUE(events->LoadText("1610 FileMark\n", "test"));
    CProject p;
    // Installs the shared tables that the lookups below query.
    p.SetTables({ies, events});
    EXPECT_EQ(p.GetIEID("Longitude"), 2379);
    // An unknown name gives -255, and an unknown id (3) gives an empty name.
    EXPECT_EQ(p.GetIEID("Nothing"), -255);
    EXPECT_EQ(p.GetIEName(2), "RecordTime");
    EXPECT_EQ(p.GetIEName(3), "");
    EXPECT_EQ(p.GetEventName(1610), "FileMark");
    EXPECT_EQ(p.GetIEMemType(2379), 5);
    // After the tables are set, the global g_memDataType reports id 2379 as a float field.
    EXPECT_EQ(g_memDataType.GetType(2379), MEMTABLE_FIELD_FLOAT);
    EXPECT_EQ(p.GetIEUnitByIEName("Longitude"), "deg");
    double mx = 0, mn = 0;
    // The out parameters come in the order max, then min.
    ASSERT_TRUE(p.GetIEValueRangeByName("Longitude", mx, mn));
    EXPECT_EQ(mx, 180);
    EXPECT_EQ(mn, -180);
    EXPECT_FALSE(p.GetIEValueRangeByName("Nothing", mx, mn));

    const TempDir tmp("project");
    const CString dir = tmp.Path("mapper");
    CString error;
    // The mapper works through the global g_project: with no project open it finds no site, and
    // after Create it sees the CellSite table.
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    double lon, lat;
    EXPECT_FALSE(mapper->GetSitePosition(1, 5, lon, lat));  // no project open
    ASSERT_TRUE(g_project.Create(dir, &error));
    EXPECT_TRUE(mapper->HasTable("CellSite"));
    EXPECT_FALSE(mapper->HasTable("NoSuchTable"));
    ASSERT_NE(g_project.GetDatabase(), nullptr);
    // Closes the global project so later tests start with none open.
    g_project.Close();
}

// ScopedEnv points the config at a temporary file for this test. The list is newest first, and
// setting a name that is already listed moves it to the front, so 1, 2, 1 leaves [1, 2].
// Out-of-range indices, including -1, give "".
TEST(SystemConfigTest, RecentLogsPersistAcrossRuns) {
    const TempDir tmp("sysconf");
    const testsupport::ScopedEnv config("LOGIO_SYSTEM_CONFIG", tmp.Path("logio/system.conf"));
    CSystemConfig a;
    EXPECT_EQ(a.GetRecentLogFile(0), "");
    a.SetRecentLogFile("/data/1.log");
    a.SetRecentLogFile("/data/2.log");
    a.SetRecentLogFile("/data/1.log");
    // A new object reads the file that the earlier one saved.
    CSystemConfig b;  // a later run
    EXPECT_EQ(b.GetRecentLogFile(0), "/data/1.log");
    EXPECT_EQ(b.GetRecentLogFile(1), "/data/2.log");
    EXPECT_EQ(b.GetRecentLogFile(2), "");
    EXPECT_EQ(b.GetRecentLogFile(-1), "");
    // After /d/0 to /d/14, index 0 is /d/14.log; index kRecentCount-1 being /d/5.log means
    // kRecentCount is 10, so /d/0 to /d/4 and both /data entries are dropped.
    for (int i = 0; i < 15; ++i) b.SetRecentLogFile(CString::Formatted("/d/%d.log", i));
    CSystemConfig c;
    EXPECT_EQ(c.GetRecentLogFile(0), "/d/14.log");
    EXPECT_EQ(c.GetRecentLogFile(CSystemConfig::kRecentCount - 1), "/d/5.log");
    EXPECT_EQ(c.GetRecentLogFile(CSystemConfig::kRecentCount), "");
}
