// The names test: every abstract name that library code asks the class factory for finds at
// least one implementation once the registration functions have run, and what it makes is of
// that class. Each registered class adds its line to the table.

#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWait.h"
#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"
#include "RizuDuvadudova/YCPUInfo.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YOperationQueue.h"
#include "RizuDuvadudova/YThreadWorkerPool.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::Obtained;
using halvane::test::RegisteredName;

// One line per name (kept out of the formatter so that lines can be added without reflowing).
// clang-format off
const RegisteredName kRegisteredNames[] = {
    {YNull::kClassName, Obtained::Shared},
    {YDateFormatter::kClassName, Obtained::Created},
    {YLocale::kClassName, Obtained::Created},
    {YCPUInfo::kClassName, Obtained::Shared},
    {YRunLoop::kClassName, Obtained::Created},
    {YSocketPoll::kClassName, Obtained::Created},
    {YMultipleHandleWait::kClassName, Obtained::Created},
    {YOperationQueue::kClassName, Obtained::Shared},
    {YThreadWorkerPool::kClassName, Obtained::Shared},
    {YFileManager::kClassName, Obtained::Shared},
    {YSystemDirectories::kClassName, Obtained::Created},
};
// clang-format on

TEST(Registration, EveryAbstractNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kRegisteredNames);
}

} // namespace
