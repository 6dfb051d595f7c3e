#pragma once
// The blocking half of the libsecret keychain: the calls to the Secret Service itself.
//
// Items live in the default collection under a schema of this program's own, so no other
// application's items are ever matched or changed. Every attribute is a text attribute; a binary
// "generic" is kept hex-encoded under an attribute of its own, so both kinds round-trip. The
// label is also the item's label, and secrets are stored as "application/octet-stream" bytes.
//
// Every call may wait on D-Bus for up to its time-out, so only the keychain's worker thread makes
// them; in builds with assertions a call on the main thread ends the program at once, so that a
// test catches a caller that would hold the windows. cancelCalls, from any thread, ends the call
// under way and every later one with a failure (for quitting while the service does not answer).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTypes.h"

#include <atomic>
#include <mutex>

class YArray;
class YDictionary;

typedef struct _SecretService SecretService;
typedef struct _SecretItem SecretItem;
typedef struct _GCancellable GCancellable;
typedef struct _GList GList;
struct YKeychainLinuxAttributes;

class YKeychainLinuxStore {
public:
    static constexpr double kCallTimeoutSeconds = 30.0;

    YKeychainLinuxStore() = default;
    ~YKeychainLinuxStore();
    YKeychainLinuxStore(const YKeychainLinuxStore&) = delete;
    YKeychainLinuxStore& operator=(const YKeychainLinuxStore&) = delete;

    // Thread-safe: the worker reads it for every call.
    void setCallTimeout(double seconds) { callTimeout_ = seconds; }

    // Every item of ours, each as its attribute dictionary in the keychain's keys with its
    // secret under "data". 0 or -1.
    YResult copyAllItems(YSmartPtr<YArray>* items);
    // 0, -1, or -5 for a dictionary the keychain does not allow.
    YResult deleteItems(const YDictionary* query);
    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes);

    // Thread-safe: cancels the call under way and makes every later call fail at once.
    void cancelCalls();

private:
    friend class YKeychainLinuxCall;
    // The connection to the service, opened on first use and again after it was lost; null
    // when none can be had.
    SecretService* service();
    void dropService();
    // Every item of ours matching the query, in the store's order (the caller frees the list).
    YResult search(const YKeychainLinuxAttributes& query, bool loadSecrets, GList** items);
    YResult add(const YKeychainLinuxAttributes& changes);
    YResult update(SecretItem* item, const YKeychainLinuxAttributes& changes);
    // The call under way, so that cancelCalls reaches it; false once the calls are cancelled.
    bool beginCall(GCancellable* cancellable);
    void endCall();

    SecretService* service_ = nullptr;
    std::atomic<double> callTimeout_{kCallTimeoutSeconds};
    std::mutex callMutex_;
    GCancellable* currentCall_ = nullptr;
    std::atomic<bool> cancelled_{false};
};
