#pragma once
// Helpers of the cloud storage tests and of the tests of what sits on the storage: names under
// "dropbox.test" resolved to 127.0.0.1 (so a Dropbox-form request reaches the fake service), a
// recorder of JSON messages' outcomes, and a fixture of signed-in sessions on the fake service
// with storages on folders of a temporary tree.

#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorageDropbox.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YHTTPJSONMessage.h"
#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"
#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YURL.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace halvane::test::cloud {

// While it lives, "<anything>.dropbox.test" and numeric IPv4 hosts resolve to themselves (the
// former to 127.0.0.1); every other name does not resolve.
class DropboxTestNames {
public:
    DropboxTestNames() { YSocketAddressResolverPosix::setLookupFunction(&lookup, &release); }
    ~DropboxTestNames() { YSocketAddressResolverPosix::setLookupFunction(nullptr, nullptr); }
    DropboxTestNames(const DropboxTestNames&) = delete;
    DropboxTestNames& operator=(const DropboxTestNames&) = delete;

private:
    static int lookup(const char* node, const char*, const addrinfo*, addrinfo** result)
    {
        const std::string name = node ? node : "";
        const std::string suffix = ".dropbox.test";
        const bool ours = name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        in_addr address{};
        if (!ours && inet_pton(AF_INET, name.c_str(), &address) != 1) return EAI_NONAME;
        if (ours) inet_pton(AF_INET, "127.0.0.1", &address);
        auto* info = new addrinfo{};
        auto* socketAddress = new sockaddr_in{};
        socketAddress->sin_family = AF_INET;
        socketAddress->sin_addr = address;
        info->ai_family = AF_INET;
        info->ai_socktype = SOCK_STREAM;
        info->ai_protocol = IPPROTO_TCP;
        info->ai_addr = reinterpret_cast<sockaddr*>(socketAddress);
        info->ai_addrlen = sizeof *socketAddress;
        *result = info;
        return 0;
    }
    static void release(addrinfo* info)
    {
        while (info) {
            addrinfo* next = info->ai_next;
            delete reinterpret_cast<sockaddr_in*>(info->ai_addr);
            delete info;
            info = next;
        }
    }
};

// Every finished call of the messages it is bound to.
class JSONOutcomes : public YObject {
public:
    struct Outcome {
        YSmartPtr<YObject> result;
        int32_t status = 0;
        YResult code = 0;
    };
    void bind(YHTTPJSONMessage* message) { message->finishedHandlers.addSynchronous(this, &JSONOutcomes::finished); }
    void finished(YHTTPJSONMessage*, YObject* result, int32_t status, YResult code)
    {
        outcomes.push_back(Outcome{result, status, code});
    }
    std::vector<Outcome> outcomes;
};

inline void writeLocal(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readLocal(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline YSmartPtr<YData> bytesOf(const std::string& text)
{
    return YData::dataWithBytes(text.data(), text.size());
}

// A session on the fake service holding tokens it accepts (signed in by logIn), more sessions
// of other devices, a temporary tree (top_) and product-cloud storages made on its folders.
class StorageSessionTest : public gs::SessionTest {
protected:
    void SetUp() override
    {
        gs::SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/halvane-cloudsync.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        top_ = pattern;
        session_->setAccessTokens(gs::str("access-1"), gs::str("refresh-1"));
    }
    void TearDown() override
    {
        storages_.clear();
        others_.clear();
        gs::SessionTest::TearDown();
        std::error_code ignored;
        if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
    }
    static bool logIn(HVGSConnection* session)
    {
        session->start();
        return pumpUntil([&] { return session->connectionState() == kHVGSConnectionStateConnected &&
                                      session->loginState() == kHVGSLoginStateLoggedIn; },
                         gs::kBound);
    }
    // Another device's session, signed in.
    HVGSConnection* otherSession()
    {
        YSmartPtr<HVGSConnection> other =
            YMake<HVGSConnection>(YMake<gs::RecordingWatcher>().get(), YMake<YHTTPCookieManager>().get());
        EXPECT_EQ(other->setServiceURL(YURL::URLWithString(gs::str(service_->url().c_str())),
                                       gs::str("com.halvane.test"), gs::str("hv-m"), gs::str("1.2 (345)"), 0, nullptr),
                  0);
        other->setAccessTokens(gs::str("access-1"), gs::str("refresh-1"));
        EXPECT_TRUE(logIn(other));
        others_.push_back(other);
        return other.get();
    }
    // A storage of the folder over the session, not yet enabled; storageMade sees it first.
    YCloudFileStorageDropbox* makeStorage(const std::filesystem::path& folder, HVGSConnection* session,
                                          YCloudFileStorageServerKind kind = kYCloudFileStorageServerProductCloud)
    {
        YSmartPtr<YCloudFileStorageDropbox> storage = YMake<YCloudFileStorageDropbox>();
        EXPECT_TRUE(storage->setServerKind(kind));
        storage->setCloudConnection(session);
        EXPECT_EQ(storage->setLocalPath(gs::str(folder.c_str())), 0);
        storage->setExcludedNames(YMutableArray::arrayWithObjects(
            {gs::str(".DS_Store").get(), gs::str(kYCloudFileStorageDropboxStateFile).get()}));
        storageMade(storage);
        storages_.push_back(storage);
        return storage.get();
    }
    virtual void storageMade(YCloudFileStorageDropbox*) {}
    static bool inStep(YCloudFileStorage* storage)
    {
        return pumpUntil([&] { return storage->syncState() == kYCloudFileStorageSyncInStep; }, gs::kBound);
    }
    // A files-API request of another client, waited for.
    void cloud(HVGSConnection* session, const char* request, const char* path, const std::string* bytes = nullptr)
    {
        YSmartPtr<YMutableDictionary> argument = YMutableDictionary::dictionary();
        argument->setObjectForKey(gs::str(path), gs::str("path"));
        const std::string url = service_->url() + "/storage/" + request;
        const YHTTPJSONMessageKind kind = bytes ? kYHTTPJSONMessageKindUpload : kYHTTPJSONMessageKindRPC;
        YSmartPtr<YHTTPJSONMessage> message = YMake<YHTTPJSONMessage>(gs::str(url.c_str()), argument.get(), nullptr, kind);
        if (bytes) message->setBodyData(bytesOf(*bytes));
        message->setCookieManager(session->cookieManager());
        YSmartPtr<JSONOutcomes> outcomes = YMake<JSONOutcomes>();
        outcomes->bind(message);
        message->send();
        ASSERT_TRUE(pumpUntil([&] { return !outcomes->outcomes.empty(); }, gs::kBound));
        ASSERT_EQ(outcomes->outcomes[0].status, 0) << request << " " << path;
    }
    // A file of the service's tree, and whether it is there.
    std::string tree(const std::string& path) const
    {
        return readLocal(std::filesystem::path(service_->folder()) / "tree" / path);
    }
    bool inTree(const std::string& path) const
    {
        return std::filesystem::exists(std::filesystem::path(service_->folder()) / "tree" / path);
    }

    std::filesystem::path top_;
    std::vector<YSmartPtr<YCloudFileStorageDropbox>> storages_;
    std::vector<YSmartPtr<HVGSConnection>> others_;
};

} // namespace halvane::test::cloud
