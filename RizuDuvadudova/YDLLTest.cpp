/*
 * Loads real libraries and looks up known functions to check the POSIX loader. Together the tests
 * follow one object's states: nothing loaded, loaded, and emptied again by a failed load. Symbol
 * lookups give null whenever nothing is loaded or the name is unknown.
 */
#include "RizuDuvadudova/YDLL.h"

#include "RizuDuvadudova/Platform/Linux/YDLLPosix.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }

} // namespace

TEST(YDLL, MissingLibraryFailsAndHasNoSymbols)
{
    YSmartPtr<YDLL> library = YDLLPosix::create();
    EXPECT_EQ(library->symbol(str("getpid")), nullptr); // nothing loaded yet
    EXPECT_EQ(library->load(str("/nonexistent/libnothing.so")), kYResultFail);
    EXPECT_EQ(library->symbol(str("getpid")), nullptr);
}

TEST(YDLL, NullOrEmptyPathLoadsTheProgramItself)
{
    // The null pointer and the empty string must behave alike, so both run through the same
    // checks.
    for (const YSmartPtr<YString>& path : {YSmartPtr<YString>(), str("")}) {
        YSmartPtr<YDLL> library = YDLLPosix::create();
        ASSERT_EQ(library->load(path), kYResultOK);
        // Comparing with the program's own getpid shows that the lookup searches the running
        // process.
        EXPECT_EQ(library->symbol(str("getpid")), reinterpret_cast<void*>(&getpid));
        EXPECT_EQ(library->symbol(str("no_such_symbol_anywhere")), nullptr);
        EXPECT_EQ(library->symbol(nullptr), nullptr);
    }
}

TEST(YDLL, LoadsALibraryByNameAndFindsItsFunctions)
{
    YSmartPtr<YDLL> library = YDLLPosix::create();
    ASSERT_EQ(library->load(str("libm.so.6")), kYResultOK);
    auto cosine = reinterpret_cast<double (*)(double)>(library->symbol(str("cos")));
    ASSERT_NE(cosine, nullptr);
    // Calling the function shows that the address is usable, not merely non-null.
    EXPECT_EQ(cosine(0.0), 1.0);
    // A failed load afterwards leaves nothing loaded.
    EXPECT_EQ(library->load(str("/nonexistent/libm.so")), kYResultFail);
    EXPECT_EQ(library->symbol(str("cos")), nullptr);
}
