// The printer list against the test's own CUPS daemon, with lpstat as the second opinion: the
// queues it shows, once each though one has saved instances, the default marked; none without
// queues or without a server.

#include "ZoduDideruz/SystemPrinters/YSystemPrinterEnumeratorMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LoopbackPort.h"
#include "ZoduDideruz/SystemPrinters/SystemPrintersTestCups.h"
#include "ZoduDideruz/SystemPrinters/YSystemPrinterInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one listing gave. The marks are counted because defaultName keeps just the last one, which
// would hide a second default.
struct Listed {
    std::vector<std::string> names;
    std::string defaultName;
    int defaults = 0;
};

// Goes through the class factory by the abstract name, as callers do. No enumerator, a null array
// and an array without printers all come out as an empty result.
Listed listPrinters()
{
    YSmartPtr<YSystemPrinterEnumerator> enumerator = YCast<YSystemPrinterEnumerator>(
        YClassFactory::sharedFactory()->createInstance(true, YSystemPrinterEnumerator::kClassName));
    Listed listed;
    if (!enumerator) return listed;
    YSmartPtr<YMutableArray> printers = enumerator->listPrinters();
    for (uint64_t i = 0; printers && i < printers->count(); ++i) {
        YSystemPrinterInfo* info = YCastPtr<YSystemPrinterInfo>(printers->objectAtIndex(i));
        if (!info) continue;
        listed.names.push_back(YUTF8OrEmpty(info->name().get()));
        if (info->isDefault()) {
            listed.defaultName = listed.names.back();
            ++listed.defaults;
        }
    }
    return listed;
}

// Gives the tests a suite name of their own; a new fixture, and with it a new daemon, is set up
// for each test.
class YSystemPrinterEnumeratorMacTest : public halvane::test::printers::CupsTest {};

TEST_F(YSystemPrinterEnumeratorMacTest, ListsEachQueueOnceWithTheDefaultMarked)
{
    for (const char* queue : {"alpha", "bravo", "charlie"}) addQueue(queue);
    tool("lpadmin -d bravo");
    // Saves two instances of alpha, so CUPS has more destinations to report than the three queues.
    tool("lpoptions -p alpha/draft -o copies=2");
    tool("lpoptions -p alpha/duplex -o sides=two-sided-long-edge");

    std::vector<std::string> shown;
    bool instancesShown = false;
    for (const std::string& line : lines(tool("lpstat -e"))) {
        // Instances are shown as "alpha/draft": the slash keeps them out of the expected names.
        if (line.find('/') != std::string::npos)
            instancesShown = true;
        else
            shown.push_back(line);
    }
    // Without an instance in the output, the comparison below would say nothing about leaving
    // instances out, so the test stops here.
    ASSERT_TRUE(instancesShown) << "lpstat -e does not show the saved instances";
    ASSERT_EQ(tool("lpstat -d"), "system default destination: bravo\n");

    const Listed listed = listPrinters();
    // Compares the order as well as the names, since the list promises the system's order.
    EXPECT_EQ(listed.names, shown);
    EXPECT_EQ(listed.defaultName, "bravo");
    EXPECT_EQ(listed.defaults, 1);
}

TEST_F(YSystemPrinterEnumeratorMacTest, NoQueuesOrNoServerGiveAnEmptyList)
{
    // The daemon is running but has no queue yet.
    ASSERT_EQ(tool("lpstat -e"), "");
    EXPECT_TRUE(listPrinters().names.empty());

    // Points this process's libcups at a port with no server behind it, so the same empty result
    // now comes from a failed connection.
    useServer("127.0.0.1:" + std::to_string(halvane::test::freeLoopbackPort()));
    EXPECT_TRUE(listPrinters().names.empty());
}

} // namespace
