// The HVP session's file channel on a class factory of the test's own: no client where nothing
// transfers files or where the registered class is no channel module that transfers files, the
// client and its object where one is, and nothing kept after stop.

#include "Engine/HVP/Session/HVRemoteConnectionHVPFileChannel.h"

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/HVP/Session/HVPTestFileChannelClient.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

TEST(HVRemoteConnectionHVPFileChannel, AClientOnlyWhereTheFactoryMakesAFileChannelModule)
{
    HVRemoteConnectionHVPFileChannel files;
    YSmartPtr<YClassFactory> none = YMake<YClassFactory>();
    EXPECT_EQ(files.makeClient(none.get()), nullptr);
    EXPECT_EQ(files.client(), nullptr);
    EXPECT_FALSE(files.isBusy());

    YSmartPtr<YClassFactory> wrong = YMake<YClassFactory>();
    static const char kNotAFileClient[] = "HVRemoteConnectionHVPFileChannelTestClipboard";
    wrong->registerImplementation(kNotAFileClient, MHVPFileClient::kClassName, []() -> YObject* { return new HVPClipboardClient(); }, 0);
    EXPECT_EQ(files.makeClient(wrong.get()), nullptr) << "a channel module, but it transfers no files";
    EXPECT_EQ(files.object(), nullptr) << "nothing is kept of it";

    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerImplementation(hvp_session_test::FileChannelClient::kClassName, MHVPFileClient::kClassName,
                                    &hvp_session_test::FileChannelClient::create, 0);
    HVPClientModule* module = files.makeClient(factory.get());
    ASSERT_NE(module, nullptr);
    ASSERT_NE(files.client(), nullptr);
    EXPECT_EQ(static_cast<YObject*>(module), files.object().get());
    EXPECT_FALSE(files.isBusy());
    files.stop();
    EXPECT_EQ(files.client(), nullptr);
    EXPECT_EQ(files.object(), nullptr);
    files.stop(); // nothing to stop
}
