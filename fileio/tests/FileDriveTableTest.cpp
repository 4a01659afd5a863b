// Which mount points of a mount table are drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileInternal.h"
#include "FileTestSupport.h"

namespace fileio_test {
namespace {

// Runs File_drivesOf on a mount table text and a file system list, and Names releases the returned
// array.
std::vector<std::wstring> Drives(const std::string& mountinfo, const char* filesystems) {
    return Names(File_drivesOf(mountinfo.c_str(), filesystems)).list();
}

// Each line gives a type, prefixed with "nodev" for the types the system marks as having no
// device.
const char kFilesystems[] =
    "nodev\tsysfs\nnodev\ttmpfs\nnodev\tproc\n\text4\nnodev\tcgroup2\n\txfs\nnodev\tfuse\n"
    "\tfuseblk\nnodev\toverlay\nnodev\tnfs4\n";

class FileDriveTableTest : public ::testing::Test {
protected:
    // Each mount point in the table exists as a directory, except "hosts", which is a regular
    // file, and "gone", which is never made.
    void SetUp() override {
        for (const char* d : {"data", "with space", "nfs", "ssh", "usb", "tmp", "over"})
            std::filesystem::create_directory(tmp_.Path(d));
        WriteFile(tmp_.Path("hosts"), "x");
    }
    testsupport::TempDir tmp_{"fileio_drives"};
    const std::string dir_ = tmp_.path();
};

TEST_F(FileDriveTableTest, RealFileSystemsOnDirectoriesOnceEach) {
    const std::string d = dir_;
    // Every line follows the mountinfo layout: the fifth field is the mount point, and the type
    // follows the " - " separator. "\040" stands for a space in the mount point.
    const std::string table =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "30 28 254:1 / " +
        d +
        "/data rw,relatime shared:5 - xfs /dev/vdb1 rw\n"
        "31 28 254:2 / " +
        d +
        "/with\\040space rw - ext4 /dev/vdc rw\n"
        "32 28 0:40 / " +
        d +
        "/nfs rw - nfs4 server:/export rw\n"
        "33 28 0:41 / " +
        d +
        "/ssh rw - fuse.sshfs me@host: rw\n"
        "34 28 8:17 / " +
        d +
        "/usb rw - fuseblk /dev/sdb1 rw\n"
        "35 28 0:42 / " +
        d +
        "/tmp rw - tmpfs tmpfs rw\n"
        "36 28 0:43 / " +
        d +
        "/over rw - overlay overlay rw\n"
        "37 28 254:0 /etc/hosts " +
        d +
        "/hosts rw - ext4 /dev/vda rw\n"
        "38 30 254:1 / " +
        d +
        "/data rw - xfs /dev/vdb1 rw\n"
        "39 28 254:3 / " +
        d +
        "/gone rw - ext4 /dev/vdd rw\n"
        "a broken line\n"
        "40 28 254:3 / /x rw\n";
    // Only six entries survive, root first, each with a trailing slash and "\040" decoded. Left
    // out are proc, tmpfs and overlay, the "hosts" file, the missing "gone", the second mount on
    // "data", the broken line and the short "/x" line.
    const std::vector<std::wstring> want = {L"/",
                                            W(d + "/data/"),
                                            W(d + "/with space/"),
                                            W(d + "/nfs/"),
                                            W(d + "/ssh/"),
                                            W(d + "/usb/")};
    EXPECT_EQ(Drives(table, kFilesystems), want);
}

TEST_F(FileDriveTableTest, TheRootAloneWithoutATable) {
    // With no table at all, or an empty one, the root is still listed as the only drive.
    EXPECT_EQ(Names(File_drivesOf(nullptr, nullptr)).list(), std::vector<std::wstring>{L"/"});
    EXPECT_EQ(Drives("", kFilesystems), std::vector<std::wstring>{L"/"});
}

}  // namespace
}  // namespace fileio_test
