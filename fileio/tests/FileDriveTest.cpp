// Drives and volumes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "FileTestSupport.h"
#include "testsupport/Environment.h"

namespace fileio_test {
namespace {

// Shares FileTest's temporary directory and its check for leaked blocks.
class FileDriveTest : public FileTest {};

TEST_F(FileDriveTest, SystemDriveIsTheRootUnlessTheVariableSaysOtherwise) {
    {
        // Each block applies one setting of SystemDrive, which is then undone when the block ends.
        testsupport::ScopedEnv unset("SystemDrive", nullptr);
        EXPECT_EQ(Text(File_systemDrive()).str(), L"/");
        // When the variable is unset, the system drive's serial matches that of "/".
        EXPECT_EQ(File_systemDriveVolumeSerial(), File_volumeSerial(L"/"));
    }
    {
        testsupport::ScopedEnv set("SystemDrive", "/srv");
        EXPECT_EQ(Text(File_systemDrive()).str(), L"/srv");
    }
    {
        testsupport::ScopedEnv empty("SystemDrive", "");
        // An empty value falls back to "/", just as an unset one does.
        EXPECT_EQ(Text(File_systemDrive()).str(), L"/");
    }
}

TEST_F(FileDriveTest, AllDrivesAreMountPointsOfRealFileSystems) {
    Names drives(File_allDrive());
    const std::vector<std::wstring> list = drives.list();
    // The list is never empty, and the root comes first.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], L"/");
    // A set built from the list has the same size as the list, so no drive appears twice.
    EXPECT_EQ(std::set<std::wstring>(list.begin(), list.end()).size(), list.size());
    for (const std::wstring& drive : list) {
        EXPECT_EQ(drive.back(), L'/') << drive;
        EXPECT_TRUE(isDirectory(drive.c_str()));
        // Pseudo file systems are never listed, even though they are mounted on directories.
        for (const wchar_t* pseudo : {L"/proc/", L"/sys/", L"/dev/", L"/dev/shm/", L"/dev/pts/"})
            EXPECT_NE(drive, pseudo);
    }
}

TEST_F(FileDriveTest, VolumeNameIsTheSameForEveryWayOfWritingTheRoot) {
    auto name = [](const std::wstring& root) { return Text(File_volumeName(root.c_str())).str(); };
    // An empty path is read as the root.
    EXPECT_EQ(name(L"/"), name(L""));
    EXPECT_EQ(name(W(dir_)), name(W(dir_ + "/")));
    // The test expects the temporary root to be on the same volume as the test directory.
    EXPECT_EQ(name(W(dir_)), name(W(testsupport::TempRoot())));
    EXPECT_EQ(File_volumeName(WPath("missing").c_str()), nullptr);
    WriteFile(Path("file"), "x");
    // A regular file cannot be a root, so it gives null, as does a missing path.
    EXPECT_EQ(File_volumeName(WPath("file").c_str()), nullptr) << "a root is a directory";
    EXPECT_EQ(File_volumeName(nullptr), nullptr);
}

TEST_F(FileDriveTest, VolumeSerialIdentifiesTheFileSystem) {
    const uint32_t root = File_volumeSerial(L"/");
    // A serial of 0 is the failure value, as the missing path and the null input show, so the
    // root's serial must not be 0.
    EXPECT_NE(root, 0u);
    EXPECT_EQ(File_volumeSerial(L""), root);
    EXPECT_EQ(File_volumeSerial(W(dir_).c_str()), File_volumeSerial(W(dir_ + "/").c_str()));
    EXPECT_EQ(File_volumeSerial(WPath("missing").c_str()), 0u);
    EXPECT_EQ(File_volumeSerial(nullptr), 0u);

    struct stat a, b;
    // A different serial for /proc is expected only when the system reports it on its own device.
    if (::stat("/", &a) == 0 && ::stat("/proc", &b) == 0 && a.st_dev != b.st_dev) {
        EXPECT_NE(File_volumeSerial(L"/proc"), root);
    }
}

}  // namespace
}  // namespace fileio_test
