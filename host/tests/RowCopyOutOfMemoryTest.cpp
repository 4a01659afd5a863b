// A copy of a row that runs out of memory while copying its texts must leave
// both rows whole: the copy empty and owning nothing of the row copied, which
// keeps every text. This program replaces the global array allocation so
// that the n-th text allocation can fail; the sanitizer build reports any
// text freed twice or leaked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "logio/host/MemDataRow.h"

namespace {
int g_failAfter = -1;  // array allocations left before one fails; -1: never
}

void* operator new[](std::size_t size) {
    if (g_failAfter == 0) {
        g_failAfter = -1;
        throw std::bad_alloc();
    }
    if (g_failAfter > 0) --g_failAfter;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(RowCopyOutOfMemory, AFailedCopyLeavesBothRowsWhole) {
    constexpr int kText = 91001, kInt = 91002;
    for (int i = 0; i < 3; ++i) {
        g_memDataType.SetType(kText + 10 * i, MEMTABLE_FIELD_TEXT);
        g_memDataType.SetType(kInt + 10 * i, MEMTABLE_FIELD_INT);
    }
    for (const bool compact : {false, true}) {
        CMemDataRow row;
        for (int i = 0; i < 3; ++i) {
            row.QuickAddIE(kText + 10 * i, MakeTextFieldValue("text " + std::to_string(i)));
            row.QuickAddIE(kInt + 10 * i, IntFieldValue(i));
        }
        if (compact) row.Shrink();
        ASSERT_EQ(row.IsCompact(), compact);
        // The second text copy fails, in a new row and in an assigned one.
        g_failAfter = 1;
        EXPECT_THROW(std::unique_ptr<CMemDataRow>(row.Copy()), std::bad_alloc);
        CMemDataRow assigned;
        assigned.QuickAddIE(kInt, IntFieldValue(7));
        g_failAfter = 1;
        EXPECT_THROW(assigned = row, std::bad_alloc);
        EXPECT_EQ(assigned.GetIECount(), 0);
        // The row copied still has every text, and copies again.
        CString text;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(row.GetIEValueText(kText + 10 * i, text)) << compact;
            EXPECT_EQ(text, CString(("text " + std::to_string(i)).c_str()));
        }
        assigned = row;
        ASSERT_TRUE(assigned.GetIEValueText(kText + 20, text));
        EXPECT_EQ(text, "text 2");
    }
}
