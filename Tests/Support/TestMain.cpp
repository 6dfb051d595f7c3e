// The main of every test program: registers the classes of the linked modules first, then gives
// each test its own HOME and XDG folders.

#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

void halvaneRegisterLinkedModules();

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
