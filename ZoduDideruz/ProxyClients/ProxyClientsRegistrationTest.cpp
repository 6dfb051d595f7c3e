// The names test of the proxy module: the system proxy settings and both proxy clients are found
// through the class factory.

#include "ZoduDideruz/ProxyClients/YProxyClient.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include "Tests/Support/NamesTest.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxyClientsRegistration, EveryNameFindsItsImplementation)
{
    const YClassName settings[] = {YProxySettings::kClassName};
    halvane::test::expectNamesFindImplementations(settings, halvane::test::Obtained::Created);
    const YClassName clients[] = {YProxyClient::kClassName};
    halvane::test::expectNamesFindImplementations(clients, halvane::test::Obtained::Created, 2);
}

} // namespace
