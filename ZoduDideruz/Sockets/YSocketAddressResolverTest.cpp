#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"
#include "ZoduDideruz/Sockets/SocketTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketHostResolver.h"

#include "RizuDuvadudova/YMutableDictionary.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace halvane::test::sockets;

constexpr auto kWait = std::chrono::seconds(10);

YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::vector<std::string> texts(const YArray* addresses)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; addresses && i < addresses->count(); ++i)
        out.push_back(static_cast<YSocketAddress*>(addresses->objectAtIndex(i))->stringValue()->UTF8String());
    return out;
}

// A lookup table in place of getaddrinfo; names it does not list fail like an unknown name.
// A name "block" waits until the test opens the gate.
struct Table {
    std::map<std::string, std::vector<std::string>> entries;
    std::vector<std::string> asked;
    addrinfo hints{};
    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = false;
    bool blocked = false;
    int inFlight = 0; // lookups still running on a resolver's worker
};
Table* gTable = nullptr;

int tableLookup(const char* node, const char*, const addrinfo* hints, addrinfo** result)
{
    // A cancelled lookup can still be running when the test ends, so it keeps its own pointer and the
    // fixture waits for it before the table goes.
    Table* table = gTable;
    std::unique_lock lock(table->mutex);
    ++table->inFlight;
    struct Leave {
        Table* table;
        ~Leave()
        {
            --table->inFlight;
            table->changed.notify_all();
        }
    } leave{table};
    table->asked.push_back(node);
    table->hints = *hints;
    if (std::string(node) == "block") {
        table->blocked = true;
        table->changed.notify_all();
        table->changed.wait_for(lock, kWait, [table] { return table->gateOpen; });
    }
    auto found = table->entries.find(node);
    if (found == table->entries.end()) return EAI_NONAME;
    addrinfo* head = nullptr;
    addrinfo** tail = &head;
    for (const std::string& text : found->second) {
        auto* entry = new addrinfo{};
        if (text.find(':') != std::string::npos) {
            auto* in6 = new sockaddr_in6{};
            in6->sin6_family = AF_INET6;
            inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr);
            entry->ai_family = AF_INET6;
            entry->ai_addr = reinterpret_cast<sockaddr*>(in6);
            entry->ai_addrlen = sizeof *in6;
        } else {
            auto* in4 = new sockaddr_in{};
            in4->sin_family = AF_INET;
            inet_pton(AF_INET, text.c_str(), &in4->sin_addr);
            entry->ai_family = AF_INET;
            entry->ai_addr = reinterpret_cast<sockaddr*>(in4);
            entry->ai_addrlen = sizeof *in4;
        }
        *tail = entry;
        tail = &entry->ai_next;
    }
    *result = head;
    return 0;
}

void tableFree(addrinfo* list)
{
    while (list) {
        addrinfo* next = list->ai_next;
        if (list->ai_family == AF_INET6)
            delete reinterpret_cast<sockaddr_in6*>(list->ai_addr);
        else
            delete reinterpret_cast<sockaddr_in*>(list->ai_addr);
        delete list;
        list = next;
    }
}

class ResolverWithTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTable = &table_;
        table_.entries["dual.test"] = {"::1", "127.0.0.1"};
        table_.entries["::1"] = {"::1"};
        table_.entries["v4.test"] = {"192.0.2.1", "192.0.2.1"};
        YSocketAddressResolverPosix::setLookupFunction(tableLookup, tableFree);
    }
    void TearDown() override
    {
        openGate();
        {
            std::unique_lock lock(table_.mutex);
            EXPECT_TRUE(table_.changed.wait_for(lock, kWait, [this] { return table_.inFlight == 0; }));
        }
        YSocketAddressResolverPosix::setLookupFunction(nullptr, nullptr);
        gTable = nullptr;
    }
    void openGate()
    {
        std::lock_guard lock(table_.mutex);
        table_.gateOpen = true;
        table_.changed.notify_all();
    }
    bool waitUntilBlocked()
    {
        std::unique_lock lock(table_.mutex);
        return table_.changed.wait_for(lock, kWait, [this] { return table_.blocked; });
    }
    Table table_;
};

// Records every call with the name of the thread it came on.
class Listener : public YObject {
public:
    void resolved(YSocketAddressResolver*, YString* host, YArray* addresses)
    {
        std::lock_guard lock(mutex);
        calls.push_back({host ? host->UTF8String() : "", texts(addresses), addresses != nullptr,
                         YThread::currentThreadName()});
        done.set_value();
    }
    void named(YSocketHostResolver*, YSocketAddress*, YString* name)
    {
        std::lock_guard lock(mutex);
        calls.push_back({name ? name->UTF8String() : "", {}, name != nullptr, YThread::currentThreadName()});
        done.set_value();
    }
    struct Call {
        std::string host;
        std::vector<std::string> addresses;
        bool hasResult;
        std::string thread;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::promise<void> done;
};

TEST_F(ResolverWithTable, OrderHintsBracketsAndUnknownNames)
{
    auto resolver = YSocketAddressResolver::resolver();
    EXPECT_EQ(texts(resolver->resolve(S("dual.test"))), (std::vector<std::string>{"::0001", "127.0.0.1"}));
    EXPECT_EQ(table_.hints.ai_flags, AI_ADDRCONFIG);
    EXPECT_EQ(table_.hints.ai_family, AF_UNSPEC);
    EXPECT_EQ(table_.hints.ai_socktype, SOCK_STREAM);
    EXPECT_EQ(texts(resolver->resolve(S("v4.test"))).size(), 2u); // duplicates stay
    EXPECT_EQ(texts(resolver->resolve(S("[::1]"))), (std::vector<std::string>{"::0001"}));
    EXPECT_EQ(resolver->resolve(S("[::1")), nullptr);
    EXPECT_EQ(table_.asked.back(), "[::1"); // looked up as written
    EXPECT_EQ(resolver->resolve(S("unknown.test")), nullptr);
    EXPECT_EQ(resolver->resolve(S("")), nullptr);
    EXPECT_EQ(resolver->resolve(nullptr), nullptr);
    EXPECT_EQ(YSocketAddressResolver::firstAddressForHost(S("dual.test"))->stringValue()->UTF8String(),
              std::string("::0001"));
    EXPECT_EQ(YSocketAddressResolver::firstAddressForHost(S("unknown.test")), nullptr);
}

TEST_F(ResolverWithTable, AsyncTellsEveryListenerOnceOnTheWorker)
{
    for (const char* host : {"dual.test", "unknown.test"}) {
        auto resolver = YSocketAddressResolver::resolver();
        auto first = YMake<Listener>();
        auto second = YMake<Listener>();
        resolver->addSynchronousListener(first.get(), &Listener::resolved);
        resolver->addSynchronousListener(second.get(), &Listener::resolved);
        resolver->resolveAsync(S(host));
        ASSERT_EQ(first->done.get_future().wait_for(kWait), std::future_status::ready);
        ASSERT_EQ(second->done.get_future().wait_for(kWait), std::future_status::ready);
        for (Listener* listener : {first.get(), second.get()}) {
            std::lock_guard lock(listener->mutex);
            ASSERT_EQ(listener->calls.size(), 1u);
            EXPECT_EQ(listener->calls[0].host, host);
            EXPECT_EQ(listener->calls[0].thread, "YSocketAddressResolver");
            EXPECT_EQ(listener->calls[0].hasResult, std::string(host) == "dual.test");
        }
    }
}

TEST_F(ResolverWithTable, WaitReturnsTheResult)
{
    auto resolver = YSocketAddressResolver::resolver();
    EXPECT_EQ(texts(resolver->resolveAndWait(S("dual.test"))).size(), 2u);
    EXPECT_EQ(YSocketAddressResolver::resolver()->resolveAndWait(S("unknown.test")), nullptr);
}

TEST_F(ResolverWithTable, CancelReleasesTheWaiterAndSilencesListeners)
{
    auto resolver = YSocketAddressResolver::resolver();
    auto listener = YMake<Listener>();
    resolver->addSynchronousListener(listener.get(), &Listener::resolved);
    auto waiting = std::async(std::launch::async, [&] { return resolver->resolveAndWait(S("block")); });
    ASSERT_TRUE(waitUntilBlocked());
    resolver->cancel();
    ASSERT_EQ(waiting.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(waiting.get(), nullptr);
    table_.entries["block"] = {"10.0.0.1"};
    openGate();
    // The lookup finishes unheard; a new resolution of the same name shows it has ended.
    auto later = YSocketAddressResolver::resolver();
    EXPECT_EQ(texts(later->resolveAndWait(S("block"))).size(), 1u);
    EXPECT_TRUE(listener->calls.empty());
}

TEST(YSocketAddressResolver, AddressFromTable)
{
    auto table = YMutableDictionary::dictionary();
    table->setObjectForKey(YArray::arrayWithObjects({S("10.0.0.7").get(), S("x").get()}), S("pc"));
    table->setObjectForKey(YArray::arrayWithObject(S("other.example")), S("named"));
    table->setObjectForKey(YArray::array(), S("empty"));
    table->setObjectForKey(S("10.0.0.8"), S("plain"));
    EXPECT_EQ(
        std::string(YSocketAddressResolver::addressFromTable(S("pc"), table)->stringValue()->UTF8String()),
        "10.0.0.7");
    for (const char* host : {"named", "empty", "plain", "absent"})
        EXPECT_EQ(YSocketAddressResolver::addressFromTable(S(host), table), nullptr) << host;
    EXPECT_EQ(YSocketAddressResolver::addressFromTable(nullptr, table), nullptr);
    EXPECT_EQ(YSocketAddressResolver::addressFromTable(S("pc"), nullptr), nullptr);
}

// Real getaddrinfo over a hosts file of the test's own, in a namespace with loopback only:
// both families in the file's order, and an unknown name fails at once (no DNS there).
TEST(YSocketAddressResolver, RealLookupInOwnNamespace)
{
    if (!insideNamespace()) {
        HALVANE_REQUIRE_TOOL("unshare");
        HALVANE_REQUIRE_TOOL("ip");
        char path[] = "/tmp/halvane-hosts-XXXXXX";
        int file = mkstemp(path);
        ASSERT_GE(file, 0);
        std::string hosts = "::1 dual.test\n127.0.0.1 dual.test\n127.0.0.1 localhost\n";
        ASSERT_EQ(write(file, hosts.data(), hosts.size()), static_cast<ssize_t>(hosts.size()));
        close(file);
        runCurrentTestInNamespace(std::string("ip link set lo up && mount --bind ") + path + " /etc/hosts");
        unlink(path);
        return;
    }
    auto resolver = YSocketAddressResolver::resolver();
    EXPECT_EQ(texts(resolver->resolve(S("dual.test"))), (std::vector<std::string>{"::0001", "127.0.0.1"}));
    EXPECT_EQ(texts(resolver->resolve(S("[::1]"))), texts(resolver->resolve(S("::1"))));
    EXPECT_EQ(texts(resolver->resolve(S("::1"))).size(), 1u);
    EXPECT_EQ(resolver->resolve(S("no-such-host.test")), nullptr);
}

TEST(YSocketHostResolver, StartTwiceRunsOneLookupAndFindsTheHostsName)
{
    auto resolver =
        YSocketHostResolver::resolverWithAddress(YSocketAddress::addressWithString(S("127.0.0.1")));
    auto listener = YMake<Listener>();
    resolver->addSynchronousListener(listener.get(), &Listener::named);
    resolver->start();
    resolver->start();
    ASSERT_EQ(listener->done.get_future().wait_for(kWait), std::future_status::ready);
    // A second call would have set the promise twice; give a second worker the chance to show.
    auto again = YSocketHostResolver::resolverWithAddress(YSocketAddress::addressWithString(S("127.0.0.1")));
    EXPECT_NE(again->resolveName(again->address()), nullptr);
    std::lock_guard lock(listener->mutex);
    ASSERT_EQ(listener->calls.size(), 1u);
    EXPECT_EQ(listener->calls[0].host, "localhost");
    EXPECT_EQ(listener->calls[0].thread, "YSocketAddressResolver");
    EXPECT_EQ(YSocketHostResolver::resolverWithAddress(nullptr), nullptr);
}

} // namespace
