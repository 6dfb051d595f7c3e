// The main of every test program: registers the classes of the linked modules first, then gives
// each test its own HOME and XDG folders.

#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>

void halvaneRegisterLinkedModules();

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new halvane::test::TestHomeListener);
    return RUN_ALL_TESTS();
}
