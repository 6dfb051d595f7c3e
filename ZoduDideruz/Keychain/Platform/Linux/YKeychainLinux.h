#pragma once
// The keychain on the Secret Service (gnome-keyring and its peers) through libsecret.
//
// What is stored and how: YKeychainLinuxStore. The calls to the service run on the keychain's
// worker thread (YKeychainLinuxWorker): reads are answered from the items it read, writes are
// queued, so the main thread never waits on D-Bus; other threads wait for the store's answer.
// There is no fallback store: without a Secret Service reads and the writes of other threads
// answer -1, and a write taken on the main thread is reported through onWriteFailed.

#include "ZoduDideruz/Keychain/YKeychain.h"

#include <memory>

class YKeychainLinuxWorker;

class YKeychainLinux : public YKeychain {
    Y_DECLARE_CLASS_NAME()
public:
    YKeychainLinux();
    // Gives queued writes up to kQuitDrainSeconds; a service that never answers cannot hold it.
    ~YKeychainLinux() override;
    void* cast(YClassName name) const override;

    static void registerClass();

    // The longest a single call to the Secret Service may take before it is cancelled.
    static constexpr double kCallTimeoutSeconds = 30.0;
    // How long the end of the keychain waits for writes still queued.
    static constexpr double kQuitDrainSeconds = 1.0;
    // Another limit for the calls of this keychain (tests use a short one against a stalled peer).
    void setCallTimeout(double seconds);
    // True when no call to the service is queued or under way.
    bool isIdle() const;

    // On the main thread false only once the service could not be read (without waiting);
    // elsewhere whether the service answers a read now.
    bool isReachable() override;
    // Whether the worker holds the store's items now.
    bool isLoaded() override;
    YResult copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) override;
    YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items) override;
    YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) override;
    YResult deleteItems(const YDictionary* query) override;
    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) override;

private:
    std::shared_ptr<YKeychainLinuxWorker> worker_;
};
