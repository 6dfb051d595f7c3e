// The whole layer compiles as one include, as the stack above it uses it.
#include "RDP/portability/Portability.h"

#include <gtest/gtest.h>

TEST(Portability, FixedWidthTypes)
{
    static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(BOOL) == 4);
    static_assert(sizeof(WCHAR) == 2 && sizeof(WORD) == 2);
    static_assert(sizeof(WIN32_FIND_DATAA) == 320);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE), ~uintptr_t(0));
}
