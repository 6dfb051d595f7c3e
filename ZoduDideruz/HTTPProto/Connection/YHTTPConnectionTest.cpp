// Choosing the back end: the only registered one serves whatever the proxy settings; with a second
// one (a test back end that follows the system's proxies) the settings decide; the options reach
// the setters. The names test of the module sits here too.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionGeneric.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"
#include "ZoduDideruz/ProxyClients/YProxySettingsCustom.h"

#include "Tests/Support/NamesTest.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::http::text;

// A back end that records what it was configured with.
class RecordingBackEnd : public YHTTPConnection {
public:
    explicit RecordingBackEnd(bool system) : system_(system) {}
    bool usesSystemProxy() const override { return system_; }
    void setRequest(const YHTTPRequest* request) override { request_ = const_cast<YHTTPRequest*>(request); }
    void setKeepAlive(bool value) override { keepAlive = value; }
    void setCookieManager(YHTTPCookieManager*) override {}
    void setCredentialStorage(YHTTPCredentialStorage*) override {}
    void setUseProxy(bool value) override { useProxy = value; }
    void setValidatesCertificate(bool value) override { validates = value; }
    void start() override {}
    void cancel() override {}
    void setTimeout(double) override {}
    YSmartPtr<YHTTPRequest> request() const override { return request_; }
    void cancelAuthenticationChallenge(YHTTPAuthChallenge*) override {}
    void continueWithoutCredential(YHTTPAuthChallenge*) override {}
    void useCredential(YHTTPCredential*, YHTTPAuthChallenge*) override {}

    bool keepAlive = false;
    bool useProxy = false;
    bool validates = false;

private:
    bool system_;
    YSmartPtr<YHTTPRequest> request_;
};

const YClassName kSystemBackEnd = "TestSystemBackEnd";
const YClassName kOwnBackEnd = "TestOwnBackEnd";

YObject* makeSystemBackEnd()
{
    return new RecordingBackEnd(true);
}

YObject* makeOwnBackEnd()
{
    return new RecordingBackEnd(false);
}

class Settings {
public:
    explicit Settings(YProxySettings* settings) { YProxySettings::setCurrentSettings(settings); }
    ~Settings() { YProxySettings::setCurrentSettings(nullptr); }
};

YSmartPtr<YProxySettings> custom()
{
    YSmartPtr<YProxySettingsCustom> settings = YMake<YProxySettingsCustom>();
    settings->addProxy(YProxyInfo::proxyInfo(text("socks"), text("127.0.0.1"), 1080, nullptr, nullptr));
    return settings;
}

YSmartPtr<YHTTPRequest> request()
{
    return YHTTPRequest::requestWithURL(YURL::URLWithString(text("http://127.0.0.1:1/")), nullptr);
}

YClassName chosen(uint32_t options, YClassFactory* factory = nullptr)
{
    YSmartPtr<YHTTPConnection> connection = factory ? YHTTPConnection::connectionWithRequest(request(), options, factory)
                                                    : YHTTPConnection::connectionWithRequest(request(), options);
    if (!connection) return "(none)";
    if (YCastPtr<YHTTPConnectionGeneric>(connection)) return YHTTPConnectionGeneric::kClassName;
    return connection->usesSystemProxy() ? kSystemBackEnd : kOwnBackEnd;
}

TEST(YHTTPConnection, TheOnlyBackEndServesEverySetting)
{
    EXPECT_EQ(chosen(0), YHTTPConnectionGeneric::kClassName);
    {
        Settings system(YProxySettings::systemSettings());
        EXPECT_EQ(chosen(0), YHTTPConnectionGeneric::kClassName);
    }
    Settings own(custom());
    EXPECT_EQ(chosen(0), YHTTPConnectionGeneric::kClassName);
    EXPECT_EQ(chosen(kYHTTPConnectionNoProxy), YHTTPConnectionGeneric::kClassName);
}

TEST(YHTTPConnection, ProxySettingsPickTheBackEnd)
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerImplementation(YHTTPConnectionGeneric::kClassName, YHTTPConnection::kClassName,
                                    &YHTTPConnectionGeneric::create, 1);
    factory->registerImplementation(kSystemBackEnd, YHTTPConnection::kClassName, &makeSystemBackEnd, 1);
    EXPECT_EQ(chosen(0, factory), kSystemBackEnd) << "no settings";
    EXPECT_EQ(chosen(kYHTTPConnectionNoProxy, factory), YHTTPConnectionGeneric::kClassName);
    {
        Settings system(YProxySettings::systemSettings());
        EXPECT_EQ(chosen(0, factory), kSystemBackEnd);
    }
    Settings own(custom());
    EXPECT_EQ(chosen(0, factory), YHTTPConnectionGeneric::kClassName);

    // Two back ends that fit nothing: none.
    YSmartPtr<YClassFactory> unfit = YMake<YClassFactory>();
    unfit->registerImplementation(kSystemBackEnd, YHTTPConnection::kClassName, &makeSystemBackEnd, 1);
    unfit->registerImplementation("TestSystemBackEnd2", YHTTPConnection::kClassName, &makeSystemBackEnd, 1);
    EXPECT_EQ(chosen(0, unfit), std::string("(none)"));
}

TEST(YHTTPConnection, OptionsReachTheSetters)
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerImplementation(kSystemBackEnd, YHTTPConnection::kClassName, &makeSystemBackEnd, 1);
    factory->registerImplementation(kOwnBackEnd, YHTTPConnection::kClassName, &makeOwnBackEnd, 1);
    const struct {
        uint32_t options;
        bool keepAlive, useProxy, validates;
    } cases[] = {{0, true, true, true},
                 {kYHTTPConnectionNoKeepAlive, false, true, true},
                 {kYHTTPConnectionNoProxy, true, false, true},
                 {kYHTTPConnectionNoCertificateValidation, true, true, false},
                 {7, false, false, false}};
    for (const auto& c : cases) {
        YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(request(), c.options, factory);
        auto* backEnd = static_cast<RecordingBackEnd*>(connection.get());
        ASSERT_TRUE(backEnd) << c.options;
        EXPECT_EQ(backEnd->usesSystemProxy(), !(c.options & kYHTTPConnectionNoProxy));
        EXPECT_EQ(backEnd->keepAlive, c.keepAlive) << c.options;
        EXPECT_EQ(backEnd->useProxy, c.useProxy) << c.options;
        EXPECT_EQ(backEnd->validates, c.validates) << c.options;
        EXPECT_TRUE(backEnd->request());
    }
}

TEST(HTTPConnectionRegistration, EveryNameFindsItsImplementation)
{
    const YClassName created[] = {YHTTPConnection::kClassName};
    halvane::test::expectNamesFindImplementations(created, halvane::test::Obtained::Created);
    const YClassName shared[] = {YHTTPConnectionManager::kClassName, YHTTPCookieManager::kClassName};
    halvane::test::expectNamesAreRegistered(shared, halvane::test::Obtained::Shared);
}

} // namespace
