// The main of every test program: registers the classes of the linked modules first, then gives
// each test its own HOME and XDG folders.

#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

void halvaneRegisterLinkedModules();

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// A test program started by hand gets what the test command gives every program (see
// HALVANE_TEST_SANITIZER_ENVIRONMENT): the leak check at exit must not take the bounds of a
// library's thread-local block from clang 14's guess, which on this glibc now and then reads the
// allocator's header as the block and crashes the check. ASAN_OPTIONS still overrides.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
#endif

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Text tests measure known faces: only the fonts the project installs take part.
    setenv("FONTCONFIG_FILE", halvane::test::sourcePath("Tests/Support/fonts.conf").c_str(), 0);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new halvane::test::TestHomeListener);
    return RUN_ALL_TESTS();
}
