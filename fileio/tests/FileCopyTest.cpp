// Copying files and directory trees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FileTestSupport.h"

namespace fileio_test {
namespace {

// This fixture shares FileTest's temporary directory and its check for leaked blocks.
class FileCopyTest : public FileTest {};

TEST_F(FileCopyTest, FileWithAndWithoutOverwrite) {
    WriteFile(Path("a.txt"), "new");
    WriteFile(Path("b.txt"), "old, and longer");
    Obj a(Path("a.txt"));
    Obj b(Path("b.txt"));
    EXPECT_EQ(File_copyTo(a, b, 0), 0);
    EXPECT_EQ(ReadFile(Path("b.txt")), "old, and longer");
    // The overwrite flag is compared with exactly 1, so 2 behaves like 0.
    EXPECT_EQ(File_copyTo(a, b, 2), 0) << "only a flag of exactly 1 replaces";
    EXPECT_EQ(File_copyTo(a, b, 1), 1);
    // The 3-byte "new" fully replaces the 15-byte old content, so the target is truncated rather
    // than overwritten in place with the old tail left behind.
    EXPECT_EQ(ReadFile(Path("b.txt")), "new");

    Obj c(Path("c.txt"));
    EXPECT_EQ(File_copyTo(a, c, 0), 1);
    EXPECT_EQ(ReadFile(Path("c.txt")), "new");
    EXPECT_EQ(ReadFile(Path("a.txt")), "new");
}

TEST_F(FileCopyTest, CopyKeepsPermissionsAndLastWriteTime) {
    // 300000 bytes of a repeating alphabet mean that any chunk copied to the wrong offset would
    // show up as a content mismatch.
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>('a' + i % 26);
    WriteFile(Path("a.bin"), big);
    ASSERT_EQ(::chmod(Path("a.bin").c_str(), 0751), 0);
    // The first entry sets the access time and the second the modification time. The 500
    // nanoseconds in the second let the test check that the copy keeps the modification time down
    // to the nanosecond.
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("a.bin").c_str(), times, 0), 0);
    Obj a(Path("a.bin"));
    Obj b(Path("b.bin"));
    EXPECT_EQ(File_copyTo(a, b, 0), 1);
    EXPECT_EQ(ReadFile(Path("b.bin")), big);
    struct stat st;
    ASSERT_EQ(::stat(Path("b.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0751u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
}

TEST_F(FileCopyTest, NeverOntoItselfNorFromWhatIsMissing) {
    WriteFile(Path("a.txt"), "content");
    Obj a(Path("a.txt"));
    // "sub" does not exist, yet "sub/../a.txt" names the same file, so the path is reduced as text
    // before the copy is refused.
    Obj same(Path("sub/../a.txt"));
    EXPECT_EQ(File_copyTo(a, same, 1), 0);
    ASSERT_EQ(::symlink(Path("a.txt").c_str(), Path("link").c_str()), 0);
    Obj link(Path("link"));
    // A link to the source counts as the same file too, and the source content stays intact.
    EXPECT_EQ(File_copyTo(a, link, 1), 0);
    EXPECT_EQ(ReadFile(Path("a.txt")), "content");

    Obj missing(Path("missing"));
    Obj target(Path("target"));
    // A missing source, a null source and a null target all give 0, and no target is created.
    EXPECT_EQ(File_copyTo(missing, target, 1), 0);
    EXPECT_EQ(File_copyTo(nullptr, target, 1), 0);
    EXPECT_EQ(File_copyTo(a, nullptr, 1), 0);
    EXPECT_FALSE(FileExists(Path("target")));
}

// Builds src/ with a file, a hidden file and a nested directory.
void MakeTree(const std::string& root) {
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/sub").c_str(), 0755);
    ::mkdir((root + "/sub/deeper").c_str(), 0755);
    ::mkdir((root + "/empty").c_str(), 0755);
    // Each file holds a distinct short text, so every copied file can be matched to its source.
    WriteFile(root + "/a.txt", "a");
    WriteFile(root + "/.hidden", "h");
    WriteFile(root + "/sub/b.txt", "b");
    WriteFile(root + "/sub/deeper/c.txt", "c");
}

TEST_F(FileCopyTest, DirectoryRecursively) {
    MakeTree(Path("src"));
    Obj src(Path("src"));
    Obj dst(Path("dst"));
    EXPECT_EQ(File_copyTo(src, dst, 0), 1);
    EXPECT_TRUE(File_isDirectory(dst)) << "the target was made with File_mkdir";
    EXPECT_EQ(ReadFile(Path("dst/a.txt")), "a");
    // Hidden entries are copied along with the rest, and an empty directory is recreated in the
    // target.
    EXPECT_EQ(ReadFile(Path("dst/.hidden")), "h");
    EXPECT_EQ(ReadFile(Path("dst/sub/b.txt")), "b");
    EXPECT_EQ(ReadFile(Path("dst/sub/deeper/c.txt")), "c");
    EXPECT_TRUE(isDirectory(WPath("dst/empty").c_str()));
}

TEST_F(FileCopyTest, DirectoryOntoAnExistingOne) {
    MakeTree(Path("src"));
    MakeTree(Path("dst"));
    // The target's "sub/b.txt" is changed so that it differs from the source, and "own.txt" exists
    // only in the target.
    WriteFile(Path("dst/sub/b.txt"), "kept");
    WriteFile(Path("dst/own.txt"), "own");
    Obj src(Path("src"));
    Obj dst(Path("dst"));
    // With flag 0 the merge still reports success but leaves existing files untouched. With flag 1
    // they are replaced, while files that exist only in the target survive.
    EXPECT_EQ(File_copyTo(src, dst, 0), 1) << "existing files are left alone";
    EXPECT_EQ(ReadFile(Path("dst/sub/b.txt")), "kept");
    EXPECT_EQ(File_copyTo(src, dst, 1), 1);
    EXPECT_EQ(ReadFile(Path("dst/sub/b.txt")), "b");
    EXPECT_EQ(ReadFile(Path("dst/own.txt")), "own");
}

TEST_F(FileCopyTest, DirectoryRefusals) {
    MakeTree(Path("src"));
    Obj src(Path("src"));
    Obj orphan(Path("missing/dst"));
    // A missing parent, a target that is a regular file, and a parent that is a regular file are
    // each refused.
    EXPECT_EQ(File_copyTo(src, orphan, 1), 0) << "the target's parent must exist";
    WriteFile(Path("file"), "x");
    Obj file(Path("file"));
    EXPECT_EQ(File_copyTo(src, file, 1), 0) << "a target that is a file";
    Obj under_file(Path("file/dst"));
    EXPECT_EQ(File_copyTo(src, under_file, 1), 0) << "a parent that is a file";

    // Into itself, which would copy forever.
    Obj inside(Path("src/sub/copy"));
    // The target lies inside the source. It is refused before anything is made, so "src/sub/copy"
    // never appears.
    EXPECT_EQ(File_copyTo(src, inside, 1), 0);
    EXPECT_FALSE(FileExists(Path("src/sub/copy")));
    Obj itself(Path("src"));
    EXPECT_EQ(File_copyTo(src, itself, 1), 0);
    ASSERT_EQ(::symlink(Path("src/sub").c_str(), Path("alias").c_str()), 0);
    Obj through_link(Path("alias/copy"));
    // "alias/copy" reaches into "src/sub" only through a link, and it is refused as well, so the
    // inside-the-source check sees through links.
    EXPECT_EQ(File_copyTo(src, through_link, 1), 0);
    EXPECT_FALSE(FileExists(Path("src/sub/copy")));
}

TEST_F(FileCopyTest, DirectoryCopyStopsAtAnEntryItCannotCopy) {
    ASSERT_EQ(::mkdir(Path("src").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("src/pipe").c_str(), 0644), 0);
    Obj src(Path("src"));
    Obj dst(Path("dst"));
    // A FIFO among the entries cannot be copied, and the whole directory copy reports 0.
    EXPECT_EQ(File_copyTo(src, dst, 1), 0);
}

}  // namespace
}  // namespace fileio_test
