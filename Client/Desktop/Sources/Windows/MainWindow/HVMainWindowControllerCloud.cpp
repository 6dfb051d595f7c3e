// The main-window logic's share of the cloud: the addresses of the cloud's web pages, the browser
// sign-in and its reply, and the hub pages.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudSignIn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdlib>

namespace {

const char* const kHVMainWindowControllerCloudTag = "MainWndCtrl";

// The reply's "status" as a number: a decimal text (text that does not parse counts as 0) or a
// number of the property list; false without one.
bool HVMainWindowControllerReplyStatus(const YDictionary* reply, int64_t* status)
{
    if (YSmartPtr<YString> text = reply->stringForKey(YStr("status"))) {
        *status = std::strtoll(text->UTF8String() ? text->UTF8String() : "", nullptr, 10);
        return true;
    }
    if (YSmartPtr<YNumber> number = reply->numberForKey(YStr("status"))) {
        *status = number->longLongValue();
        return true;
    }
    return false;
}

} // namespace

void HVMainWindowController::observeSignInReplies()
{
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    center->removeObserver(this, YStr(kHVGSAuthTokensNotification), nullptr);
    center->addObserver(YMakeSelectorMethod(this, &HVMainWindowController::gsauthTokensReceived).get(),
                        YStr(kHVGSAuthTokensNotification), nullptr);
}

HVNetScannerInet* HVMainWindowController::cloudScanner() const
{
    return serverList() ? serverList()->cloudScanner() : nullptr;
}

YSmartPtr<YMutableDictionary> HVMainWindowController::cloudWebParameters() const
{
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    if (YSmartPtr<YString> theme = HVMainWindowBridge::themeName()) parameters->setObjectForKey(theme, YStr("params").get());
    YSmartPtr<YString> language = YLocale::preferredLanguage();
    parameters->setObjectForKey(language && language->length() > 0 ? language.get() : YStr("en").get(),
                                YStr("lang").get());
    return parameters;
}

YSmartPtr<YString> HVMainWindowController::cloudLoginURL()
{
    if (m_cloudSignIn) m_cloudSignIn->close();
    m_cloudSignIn = nullptr;
    HVNetScannerInet* scanner = cloudScanner();
    if (!scanner || !scanner->session() || !scanner->session()->authURL()) return nullptr;
    YSmartPtr<HVCloudSignIn> signIn = YMake<HVCloudSignIn>(scanner->session());
    if (signIn->open() != kYResultOK) return nullptr;
    YSmartPtr<YMutableDictionary> parameters = cloudWebParameters();
    parameters->addEntriesFromDictionary(signIn->addressParameters());
    YSmartPtr<YString> address = scanner->signInURL(parameters);
    if (address) m_cloudSignIn = signIn;
    else signIn->close();
    m_cloudSignInPage = address;
    return address;
}

bool HVMainWindowController::isEndedSignInPage(const YString* address) const
{
    if (!address || !m_cloudSignInPage || !m_cloudSignInPage->isEqualToString(address)) return false;
    return !m_cloudSignIn || !m_cloudSignIn->isListening();
}

YSmartPtr<YString> HVMainWindowController::cloudStartPageURL() const
{
    HVNetScannerInet* scanner = cloudScanner();
    return scanner ? scanner->startPageURL(cloudWebParameters()) : nullptr;
}

YSmartPtr<YString> HVMainWindowController::hubPageURL(const YString* machineUid, const YString* action) const
{
    HVNetScannerInet* scanner = cloudScanner();
    return scanner ? scanner->actionURL(machineUid, action, cloudWebParameters()) : nullptr;
}

void HVMainWindowController::showCloudLoginAlert(const YString* message) const
{
    // The title and the messages are shown as written.
    if (YSmartPtr<HVPlatformHelper> helper = platformHelper())
        helper->runAlert(YStr("Cloud Login"), message, YLocalizedString("OK", ""), nullptr, 0);
}

void HVMainWindowController::showCloudLogin()
{
    if (!m_serverListView) return;
    YSmartPtr<YString> address = cloudLoginURL();
    if (!address) showCloudLoginAlert(YStr("Server Error: Bad WebAuth URL"));
    if (m_bridge) m_bridge->showCloudPane(address);
}

void HVMainWindowController::gsauthTokensReceived(YNotification* notification)
{
    YSmartPtr<YString> error;
    YDictionary* reply = notification ? YCastPtr<YDictionary>(notification->sender()) : nullptr;
    int64_t status = 0;
    if (!notification || !notification->sender()) {
        error = YStr("Internal error");
    } else {
        YLog(kHVMainWindowControllerCloudTag, this, kYLogLevelDebug, "got auth tokens.");
        YSmartPtr<YString> access = reply ? reply->stringForKey(YStr("access_token")) : nullptr;
        YSmartPtr<YString> refresh = reply ? reply->stringForKey(YStr("refresh_token")) : nullptr;
        if (!reply || !HVMainWindowControllerReplyStatus(reply, &status))
            error = YStr("Bad server response (1)");
        else if (status != 0)
            error = YString::stringWithFormat("Server error: %d", static_cast<int>(status));
        else if (!access || !refresh)
            error = YStr("Bad server response (2)");
        else if (HVGSConnection* session = serverList() ? serverList()->cloudConnection() : nullptr)
            session->setAccessTokens(access, refresh);
    }
    if (error) showCloudLoginAlert(error);
}

void HVMainWindowController::hubAction(const YString* machineUid, const YString* action)
{
    YLogAction(kHVMainWindowControllerCloudTag, this, "hub page: %s.", action ? YUTF8OrEmpty(action) : "(null)");
    YSmartPtr<YString> address = hubPageURL(machineUid, action);
    YSmartPtr<HVPlatformHelper> helper = platformHelper();
    if (!helper) return;
    if (address)
        helper->openURL(address);
    else
        helper->runAlert(HVDispatcher::hubPageTitle(action), YStr("Server error: bad page URL"),
                         YLocalizedString("OK", ""), nullptr, 0);
}
