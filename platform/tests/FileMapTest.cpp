/*
 * Tests CFileMapping against real temporary files. Views may start only at multiples of the
 * allocation granularity, which equals the page size. Bytes written through a view or through
 * Write stay in the file after closing. Create discards earlier contents, Write rejects ranges
 * that overrun the file, wrap around or are empty, and read-only mappings and impossible paths
 * fail.
 */
#include "platform/FileMap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

using namespace platform;

TEST(FileMapTest, ViewsAtGranularityOnly) {
    const testsupport::TempFile file("map.bin");
    const CString path = file.path();
    const size_t g = GetAllocationGranularity();
    EXPECT_EQ(g, static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
    {
        CFileMapping m;
        ASSERT_TRUE(m.Open(path, true, true, 2 * g));
        EXPECT_EQ(m.Size(), 2 * g);
        // Offset 1 is not a multiple of g, and offset 2*g starts exactly at the end of the file.
        EXPECT_EQ(m.MapView(1, 16), nullptr);      // not on the granularity
        EXPECT_EQ(m.MapView(2 * g, 16), nullptr);  // past the end
        char* v = static_cast<char*>(m.MapView(g, 16));
        ASSERT_NE(v, nullptr);
        std::memcpy(v, "mapped", 6);
        CFileMapping::UnmapView(v, 16);
    }
    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), 2 * g);
    EXPECT_EQ(bytes.substr(g, 6), "mapped");
}

TEST(FileMapTest, CreateEmptiesAndWriteReachesAnyOffsetWithinTheFile) {
    const testsupport::TempFile file("write.bin");
    const CString path = file.path();
    testsupport::WriteFile(file.path(), std::string(10000, 'x'));
    const uint64_t g = GetAllocationGranularity();
    const uint64_t size = 2 * g + 100;
    CFileMapping m;
    // Creating with size 0 fails, and the later successful Create still sets the full new size.
    EXPECT_FALSE(m.Create(path, 0));
    ASSERT_TRUE(m.Create(path, size));
    EXPECT_EQ(m.Size(), size);
    const char text[] = "across-a-page";
    struct Case {
        uint64_t offset;
        size_t size;
        bool fits;
    } cases[] = {
        {0, 5, true},          {g - 4, 13, true},            // the bytes span two pages
        {size - 13, 13, true}, {size - 12, 13, false},       // one byte past the end
        {size, 1, false},      {UINT64_MAX - 4, 13, false},  // offset + size wraps around
        {3, 0, false},
    };
    // The case at size - 12 with 13 bytes would end one byte past the file. The case at UINT64_MAX
    // - 4 makes offset plus size wrap past zero, and it must still be refused.
    for (const Case& c : cases)
        EXPECT_EQ(m.Write(c.offset, text, c.size), c.fits) << c.offset << " " << c.size;
    m.Close();

    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes.substr(0, 5), "acros");
    EXPECT_EQ(bytes.substr(g - 4, 13), text);
    EXPECT_EQ(bytes.substr(size - 13), text);
    // Byte 5 held 'x' before Create; now it is zero because the old contents were discarded.
    EXPECT_EQ(bytes[5], '\0');  // what was there before is gone

    CFileMapping readOnly;
    ASSERT_TRUE(readOnly.Open(path, false, false));
    EXPECT_FALSE(readOnly.Write(0, text, 5));
    // The path goes through a regular file as if it were a directory, so creation cannot succeed.
    EXPECT_FALSE(m.Create(file.path() + "/no/such/x.bin", 16));
}
