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
