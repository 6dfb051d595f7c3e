#pragma once
// The shared cloud session of the test program pointed at the fake cloud service of
// Tests/CloudService, registered and, when asked, signed in; the service records every request
// with its body decoded by plistlib. The session goes back to no service when the helper ends.

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace halvane::test::conninfo {

class SignedInCloud {
public:
    // Skips (through the fixture's ASSERTs) when python3 or the test PKI is missing.
    explicit SignedInCloud(bool signIn = true)
    {
        // Reports that sessions of earlier tests left queued run before anybody signs in.
        pumpPending();
        trust_ = std::make_unique<tls::TrustTestCA>();
        service_ = std::make_unique<gs::FakeCloudService>();
        if (!service_->failure().empty()) return;
        session_ = HVGSConnection::sharedConnection();
        session_->stop();
        session_->setLogin(nullptr, nullptr);
        states_ = YMake<gs::StateRecorder>(session_.get());
        session_->setServiceURL(YURL::URLWithString(gs::str(service_->url().c_str())), gs::str("com.halvane.test"),
                                gs::str("hv-m"), gs::str("1.2 (345)"), 0, nullptr);
        if (signIn) session_->setLoginAndPassword(gs::str("ann@example.test"), gs::str("secret"));
        session_->start();
        const std::string wanted = signIn ? "Connected/LoggedIn" : "Connected/NoLogin";
        ready_ = pumpUntil([&] { return states_->last() == wanted; }, gs::kBound);
    }
    ~SignedInCloud()
    {
        if (!session_) return;
        session_->stop();
        // Signed out for good (stopped first, so nothing is sent): with the account's details
        // kept, the shared session still looked signed in, and the sessions of later tests
        // reported to this service after it was gone, leaving an exchange running at exit.
        session_->logout();
        states_ = nullptr;
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
    }
    SignedInCloud(const SignedInCloud&) = delete;
    SignedInCloud& operator=(const SignedInCloud&) = delete;

    // Empty when the service runs and the session reached its state.
    std::string failure() const
    {
        if (!service_->failure().empty()) return service_->failure();
        return ready_ ? "" : "the cloud session did not sign in: " + states_->last();
    }
    gs::FakeCloudService& service() { return *service_; }
    // The reports recorded under the message name, running the main thread (which sends them)
    // until there are at least `count` of them.
    std::vector<gs::Recorded> reports(const std::string& name, size_t count = 0) const
    {
        std::vector<gs::Recorded> found;
        pumpUntil([&] {
            found = service_->requests(name);
            return found.size() >= count;
        }, gs::kBound);
        return found;
    }

private:
    std::unique_ptr<tls::TrustTestCA> trust_;
    std::unique_ptr<gs::FakeCloudService> service_;
    YSmartPtr<HVGSConnection> session_;
    YSmartPtr<gs::StateRecorder> states_;
    bool ready_ = false;
};

} // namespace halvane::test::conninfo
