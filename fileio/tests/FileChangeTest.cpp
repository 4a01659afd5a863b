// Creating, deleting and renaming.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "FileTestSupport.h"

namespace fileio_test {
namespace {

// The fixture gives each test a fresh temporary directory, and at TearDown it checks that every
// memory-library block handed out during the test has been released.
class FileChangeTest : public FileTest {};

TEST_F(FileChangeTest, CreateNewFile) {
    // The object is made while the path is still free, so its snapshot starts out as a missing
    // file.
    Obj f(Path("new.txt"));
    EXPECT_EQ(File_createNewFile(f), 1);
    // A successful create updates the object's own attribute to File_ARCHIVE without a new object
    // being made.
    EXPECT_EQ(File_getAttribute(f), static_cast<uint32_t>(File_ARCHIVE));
    EXPECT_TRUE(FileExists(Path("new.txt")));
    EXPECT_EQ(File_createNewFile(f), 0) << "it exists now";
    Obj again(Path("new.txt"));
    // A second object, made after the file exists, is refused in the same way as the first.
    EXPECT_EQ(File_createNewFile(again), 0);

    Obj hidden(Path(".new"));
    EXPECT_EQ(File_createNewFile(hidden), 1);
    // A name with a leading dot is expected to give exactly 2 from File_isHidden, not just a
    // non-zero value.
    EXPECT_EQ(File_isHidden(hidden), 2);

    Obj orphan(Path("missing/new.txt"));
    // Only the last level is created. With a missing parent the call returns 0, and the next check
    // confirms the parent was not made along the way.
    EXPECT_EQ(File_createNewFile(orphan), 0);
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_EQ(File_createNewFile(nullptr), 0);
}

// The object is built before the file appears, so its snapshot says the path is free. The expected
// 0 and the unchanged "theirs" content show that creation checks the disk at call time rather than
// trusting the snapshot.
TEST_F(FileChangeTest, CreateNewFileNeverReplacesAFileMadeSinceTheSnapshot) {
    Obj f(Path("race.txt"));
    WriteFile(Path("race.txt"), "theirs");
    EXPECT_EQ(File_createNewFile(f), 0);
    EXPECT_EQ(ReadFile(Path("race.txt")), "theirs");
}

TEST_F(FileChangeTest, Mkdir) {
    Obj d(Path("d"));
    EXPECT_EQ(File_mkdir(d), 1);
    // After a successful mkdir, the object's attribute reads File_DIRECTORY without being made
    // again.
    EXPECT_EQ(File_getAttribute(d), static_cast<uint32_t>(File_DIRECTORY));
    EXPECT_TRUE(File_isDirectory(d));
    EXPECT_EQ(File_mkdir(d), 0) << "the path exists";
    Obj deep(Path("x/y"));
    // File_mkdir makes only one level, so "x/y" fails while "x" is absent, and File_exists on the
    // same object stays false.
    EXPECT_EQ(File_mkdir(deep), 0) << "its parent is missing";
    EXPECT_FALSE(File_exists(deep));
    EXPECT_EQ(File_mkdir(nullptr), 0);
}

TEST_F(FileChangeTest, MkdirFailsWhenTheSystemRefuses) {
    // Under a regular file: the system says "not a directory", not "not found".
    WriteFile(Path("file"), "x");
    // A path under a regular file fails for both mkdir and mkdirs, so a "not a directory" error is
    // also treated as failure.
    Obj under(Path("file/sub"));
    EXPECT_EQ(File_mkdir(under), 0);
    EXPECT_EQ(File_mkdirs(under), 0);
    EXPECT_FALSE(File_exists(under));

    // Without permission to write the parent.
    ASSERT_EQ(::mkdir(Path("locked").c_str(), 0555), 0);
    const std::string path = Path("locked/denied");
    // The lambda counts outcomes that should not happen, and RunAsNobody hands that count back as
    // code. Each term is 1 if mkdir succeeds, if mkdirs succeeds, or if f exists, so 0 means every
    // attempt was refused.
    const int code = RunAsNobody([&] {
        File_T f = File_new(W(path).c_str());
        File_T g = File_new(W(path + "/a/b").c_str());
        const int fails = (File_mkdir(f) != 0) + (File_mkdirs(g) != 0) + File_exists(f);
        File_free(&f);
        File_free(&g);
        return fails;
    });
    EXPECT_EQ(code, 0);
    // Back in this process, the disk confirms that nothing appeared under the 0555 parent.
    EXPECT_FALSE(FileExists(path));
}

TEST_F(FileChangeTest, MkdirsMakesEveryLevel) {
    Obj c(Path("a/b/c"));
    EXPECT_EQ(File_mkdirs(c), 1);
    EXPECT_EQ(File_getAttribute(c), static_cast<uint32_t>(File_DIRECTORY));
    // Every intermediate level, not only the last one, must be a directory on disk.
    for (const char* level : {"a", "a/b", "a/b/c"}) EXPECT_TRUE(isDirectory(WPath(level).c_str()));
    EXPECT_EQ(File_mkdir(c), 0);
    // Like mkdir, mkdirs returns 0 when the whole path already exists.
    EXPECT_EQ(File_mkdirs(c), 0);
    Obj more(Path("a/b/c/d/e"));
    // Here "a/b/c" exists, so only "d" and "e" are new, and the call still reports success.
    EXPECT_EQ(File_mkdirs(more), 1) << "levels that exist are passed over";
    EXPECT_TRUE(isDirectory(WPath("a/b/c/d/e").c_str()));
}

TEST_F(FileChangeTest, DeleteAFile) {
    WriteFile(Path("a.txt"), "x");
    Obj f(Path("a.txt"));
    EXPECT_EQ(File_delete(f), 1);
    EXPECT_FALSE(File_exists(f));
    // Deleting refreshes the object's snapshot, so its attribute drops to File_NO_ATTRIBUTES.
    EXPECT_EQ(File_getAttribute(f), File_NO_ATTRIBUTES);
    EXPECT_FALSE(FileExists(Path("a.txt")));
    // Deletion is judged by the end state: a path that is already gone returns 1 again.
    EXPECT_EQ(File_delete(f), 1) << "a missing path counts as deleted";
    EXPECT_EQ(File_delete(nullptr), 0);
}

TEST_F(FileChangeTest, DeleteADirectoryWithEverythingInIt) {
    for (const char* d : {"tree", "tree/sub", "tree/sub/deeper", "tree/empty"})
        ASSERT_EQ(::mkdir(Path(d).c_str(), 0755), 0);
    for (const char* f : {"tree/a.txt", "tree/.hidden", "tree/sub/b.txt", "tree/sub/deeper/c"})
        WriteFile(Path(f), f);
    // A FIFO is neither a regular file nor a directory. Putting one in the tree checks that a
    // recursive delete removes entries of other types too.
    ASSERT_EQ(::mkfifo(Path("tree/sub/pipe").c_str(), 0644), 0);
    Obj tree(Path("tree"));
    EXPECT_EQ(File_delete(tree), 1);
    EXPECT_FALSE(FileExists(Path("tree")));
    EXPECT_FALSE(File_exists(tree));
}

TEST_F(FileChangeTest, DeleteNeverFollowsALink) {
    ASSERT_EQ(::mkdir(Path("keep").c_str(), 0755), 0);
    WriteFile(Path("keep/precious.txt"), "x");
    ASSERT_EQ(::mkdir(Path("tree").c_str(), 0755), 0);
    // The link sits inside the tree being deleted, so a delete that followed it would empty
    // "keep".
    ASSERT_EQ(::symlink(Path("keep").c_str(), Path("tree/link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("keep").c_str(), Path("toplink").c_str()), 0);

    Obj tree(Path("tree"));
    EXPECT_EQ(File_delete(tree), 1);
    Obj top(Path("toplink"));
    // File_isDirectory follows the link and reports its target. File_delete, by contrast, removes
    // only the link itself, as the next three checks confirm.
    EXPECT_TRUE(File_isDirectory(top));
    EXPECT_EQ(File_delete(top), 1);
    EXPECT_FALSE(FileExists(Path("toplink")));
    EXPECT_TRUE(FileExists(Path("keep/precious.txt")));
}

TEST_F(FileChangeTest, DeleteStopsAtTheFirstFailure) {
    ASSERT_EQ(::mkdir(Path("tree").c_str(), 0755), 0);
    WriteFile(Path("tree/a.txt"), "x");
    // With mode 0555 on "tree", an unprivileged process cannot remove "a.txt", so the recursive
    // delete hits a failure partway through.
    ASSERT_EQ(::chmod(Path("tree").c_str(), 0555), 0);
    const std::string path = Path("tree");
    const int code = RunAsNobody([&] {
        File_T f = File_new(W(path).c_str());
        const int result = File_delete(f);
        // The count stays 0 only if the delete reports 0 and the object still reports the tree as
        // existing.
        const int fails = (result != 0) + (File_exists(f) != 1);
        File_free(&f);
        return fails;
    });
    EXPECT_EQ(code, 0);
    // The file is still there, which shows the delete stopped at the failure. The mode is then set
    // back so that the fixture can remove the tree.
    EXPECT_TRUE(FileExists(Path("tree/a.txt")));
    ::chmod(Path("tree").c_str(), 0755);
}

TEST_F(FileChangeTest, DeleteOnExitWaitsForTheExit) {
    ASSERT_EQ(::mkdir(Path("tree").c_str(), 0755), 0);
    WriteFile(Path("tree/a.txt"), "x");
    WriteFile(Path("b.txt"), "x");
    // Registrations are tied to a process, so they are made in a child whose exit triggers them,
    // and the parent inspects the disk afterwards.
    const pid_t pid = ::fork();
    if (pid == 0) {
        File_T tree = File_new(WPath("tree").c_str());
        File_T b = File_new(WPath("b.txt").c_str());
        File_T missing = File_new(WPath("missing").c_str());
        // A path that does not exist cannot be registered and returns 0, while the tree and the
        // plain file are both accepted.
        int fails = (File_deleteOnExit(tree) != 1) + (File_deleteOnExit(b) != 1) +
                    (File_deleteOnExit(missing) != 0);
        // Still there, and still there after a forked child of this one exits.
        fails += !FileExists(Path("tree/a.txt")) + !FileExists(Path("b.txt")) + File_exists(missing);
        // The grandchild inherits the registrations and exits through std::exit. Both files must
        // still be there afterwards, so only the process that registered them deletes them on
        // exit.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) std::exit(0);
        ::waitpid(grandchild, nullptr, 0);
        fails += !FileExists(Path("tree/a.txt")) + !FileExists(Path("b.txt"));
        File_free(&tree);
        File_free(&b);
        File_free(&missing);
        // The child's exit status carries the failure count, and this exit is the one expected to
        // delete "tree" and "b.txt".
        std::exit(fails);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // After the child has exited, both the tree with its contents and the plain file are gone.
    EXPECT_FALSE(FileExists(Path("tree")));
    EXPECT_FALSE(FileExists(Path("b.txt")));
    EXPECT_EQ(File_deleteOnExit(nullptr), 0);
}

TEST_F(FileChangeTest, RenameMovesAndKeepsTheSnapshots) {
    WriteFile(Path("a.txt"), "content");
    Obj from(Path("a.txt"));
    Obj to(Path("b.txt"));
    EXPECT_EQ(File_renameTo(from, to), 1);
    EXPECT_FALSE(FileExists(Path("a.txt")));
    EXPECT_EQ(ReadFile(Path("b.txt")), "content");
    // renameTo refreshes neither snapshot: "from" still reports existing and "to" still reports
    // missing, even though the disk now holds the opposite.
    EXPECT_TRUE(File_exists(from)) << "the object still reports its old snapshot";
    EXPECT_FALSE(File_exists(to));

    ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
    WriteFile(Path("dir/inside"), "x");
    Obj dir(Path("dir"));
    Obj moved(Path("moved"));
    // A directory is moved with its contents, as "moved/inside" shows.
    EXPECT_EQ(File_renameTo(dir, moved), 1);
    EXPECT_TRUE(FileExists(Path("moved/inside")));
}

TEST_F(FileChangeTest, RenameNeverReplacesATarget) {
    WriteFile(Path("a.txt"), "mine");
    WriteFile(Path("b.txt"), "theirs");
    Obj from(Path("a.txt"));
    Obj existing(Path("b.txt"));
    // An existing target is refused, and the contents of both files stay as they were.
    EXPECT_EQ(File_renameTo(from, existing), 0);
    // Not even one that appeared after the target object was made.
    Obj late(Path("c.txt"));
    WriteFile(Path("c.txt"), "late");
    EXPECT_EQ(File_renameTo(from, late), 0);
    EXPECT_EQ(ReadFile(Path("a.txt")), "mine");
    EXPECT_EQ(ReadFile(Path("b.txt")), "theirs");
    EXPECT_EQ(ReadFile(Path("c.txt")), "late");

    Obj missing(Path("missing"));
    Obj free_name(Path("free"));
    // A missing source is refused, and a null source or target gives 0.
    EXPECT_EQ(File_renameTo(missing, free_name), 0);
    EXPECT_EQ(File_renameTo(nullptr, free_name), 0);
    EXPECT_EQ(File_renameTo(from, nullptr), 0);
}

// A directory on another file system than the test directory, or "".
std::string OtherFileSystem(const std::string& dir) {
    // The st_dev of the test directory is the device that each candidate must differ from.
    struct stat here;
    if (::stat(dir.c_str(), &here) != 0) return "";
    // Candidates are tried in order. The first one that is a directory, sits on a different device
    // and is writable is returned.
    for (const char* candidate : {"/dev/shm", "/run", "/var/tmp", "/tmp"}) {
        struct stat there;
        if (::stat(candidate, &there) == 0 && S_ISDIR(there.st_mode) &&
            there.st_dev != here.st_dev && ::access(candidate, W_OK) == 0)
            return candidate;
    }
    // The empty result is the signal for the caller to skip.
    return "";
}

TEST_F(FileChangeTest, RenameMovesAFileToAnotherFileSystem) {
    const std::string other = OtherFileSystem(dir_);
    // Without a second file system, no move between devices can be tried.
    if (other.empty()) GTEST_SKIP() << "no second file system to move to";
    const testsupport::TempDir elsewhere("fileio_move", other);
    const std::string there = elsewhere.path();

    WriteFile(Path("a.txt"), "content");
    // The system's rename fails between file systems, so a success here means the data was carried
    // over some other way. Mode 0640 is checked on the result to show the permission bits travel
    // with it.
    ASSERT_EQ(::chmod(Path("a.txt").c_str(), 0640), 0);
    Obj from(Path("a.txt"));
    Obj to(there + "/a.txt");
    EXPECT_EQ(File_renameTo(from, to), 1);
    EXPECT_FALSE(FileExists(Path("a.txt")));
    EXPECT_EQ(ReadFile(there + "/a.txt"), "content");
    struct stat st;
    ASSERT_EQ(::stat((there + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Never onto a file that is there, and not a directory (as the system's move).
    WriteFile(Path("b.txt"), "mine");
    Obj b(Path("b.txt"));
    // The target object is made before the file appears on the other side, so refusing it relies
    // on a check at call time.
    Obj late(there + "/b.txt");
    WriteFile(there + "/b.txt", "theirs");
    EXPECT_EQ(File_renameTo(b, late), 0);
    EXPECT_EQ(ReadFile(Path("b.txt")), "mine");
    EXPECT_EQ(ReadFile(there + "/b.txt"), "theirs");
    ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
    Obj dir(Path("dir"));
    Obj dir_there(there + "/dir");
    // Moving a directory to another file system is refused, and the source directory is left in
    // place.
    EXPECT_EQ(File_renameTo(dir, dir_there), 0);
    EXPECT_TRUE(FileExists(Path("dir")));
}

}  // namespace
}  // namespace fileio_test
