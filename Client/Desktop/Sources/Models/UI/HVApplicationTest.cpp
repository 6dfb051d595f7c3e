// The application role's quit: "terminate:" goes through the toolkit's loop, which alone can end
// the program; the role by itself only tears the services down.

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"

#include "Client/Desktop/Sources/Models/UI/HVApplicationMain.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class HVApplicationTestMain : public HVApplicationMain {
public:
    static YObject* create() { return new HVApplicationTestMain; }
    int run(int, char**, std::function<void()>) override { return 0; }
    void requestTermination() override { ++requests; }
    static inline int requests = 0;
};

} // namespace

TEST(HVApplication, TheQuitActionAsksTheToolkitsLoopToEnd)
{
    YClassFactory::sharedFactory()->registerImplementation("HVApplicationTestMain", HVApplicationMain::kClassName,
                                                           &HVApplicationTestMain::create, 0);
    ASSERT_TRUE(YCastPtr<HVApplicationTestMain>(HVApplicationMain::shared().get())) << "another toolkit main is registered";
    const int before = HVApplicationTestMain::requests;
    EXPECT_TRUE(HVApplication::shared()->performAction("terminate:", nullptr));
    EXPECT_EQ(HVApplicationTestMain::requests, before + 1);
    // The loop decides; the role has not terminated by itself.
    EXPECT_FALSE(HVApplication::shared()->isTerminating());
}
