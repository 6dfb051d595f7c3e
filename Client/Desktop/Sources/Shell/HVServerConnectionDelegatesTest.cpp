// The delegates of a server connection: the objects behind them live as long as the connection
// has them, whoever else lets them go, and a connection without them has none.

#include "Client/Desktop/Sources/Shell/HVServerConnectionDelegates.h"

#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"

#include <gtest/gtest.h>

using halvane::test::shell::RecordingConnectionDelegate;

TEST(ServerConnectionDelegates, TheObjectsBehindThemLiveWhileHeld)
{
    YSmartPtr<RecordingConnectionDelegate> delegate = YMake<RecordingConnectionDelegate>();
    const int32_t before = delegate->retainCount();
    RecordingConnectionDelegate* held = delegate.get();
    {
        HVServerConnectionDelegates delegates(held, held);
        EXPECT_EQ(delegates.connection(), static_cast<MHVServerConnectionDelegate*>(held));
        EXPECT_EQ(delegates.init(), static_cast<MHVServerConnectionInitDelegate*>(held));
        EXPECT_EQ(held->retainCount(), before + 2);
        // The test lets its own reference go: the delegates still answer (the sanitizer would
        // catch a freed one).
        YSmartPtr<RecordingConnectionDelegate> kept = delegate;
        delegate = nullptr;
        kept = nullptr;
        delegates.connection()->connectionFocused(nullptr);
        delegates.init()->requestSSHPassword(nullptr);
        EXPECT_EQ(held->all(), "[focused -1][sshPassword -1]");
        delegate = held;
    }
    EXPECT_EQ(delegate->retainCount(), before);

    HVServerConnectionDelegates none(nullptr, nullptr);
    EXPECT_FALSE(none.connection());
    EXPECT_FALSE(none.init());
}
