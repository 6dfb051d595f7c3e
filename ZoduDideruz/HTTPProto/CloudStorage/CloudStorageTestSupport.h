#pragma once
// Helpers of the cloud storage tests: names under "dropbox.test" resolved to 127.0.0.1 (so a
// Dropbox-form request reaches the fake service), and a recorder of JSON messages' outcomes.

#include "ZoduDideruz/HTTPProto/CloudStorage/YHTTPJSONMessage.h"
#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>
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

} // namespace halvane::test::cloud
