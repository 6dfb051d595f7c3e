// The main window asks the vendor's notification service only while "disableRemoteNotifications"
// is off (the exchange itself is the notificator's, tested against its stub).

#include "Client/Desktop/Sources/Shell/HVNotificator.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test::mainwindow;

TEST_F(MainWindowTest, TheVendorIsAskedOnlyWithoutDisableRemoteNotifications)
{
    YSmartPtr<HVNotificator> notificator = HVNotificator::instance();
    ASSERT_TRUE(notificator);
    YSmartPtr<YString> saved = notificator->serviceURL();
    // Nothing listens on port 1: the request starts and fails quietly.
    notificator->setServiceURL(YStr("https://127.0.0.1:1"));
    app_->setObjectForKey(YNumber::numberWithBool(true).get(), YStr("disableRemoteNotifications").get());
    controller_->checkVendorNotifications();
    EXPECT_FALSE(notificator->isActive());
    app_->setObjectForKey(YNumber::numberWithBool(false).get(), YStr("disableRemoteNotifications").get());
    controller_->checkVendorNotifications();
    EXPECT_TRUE(notificator->isActive());
    app_->removeObjectForKey(YStr("disableRemoteNotifications").get());
    notificator->setServiceURL(saved);
}

} // namespace
