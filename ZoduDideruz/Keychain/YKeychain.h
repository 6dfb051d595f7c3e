#pragma once
// The keeper of the program's secrets: items of attributes plus a secret, found by queries.
//
// An item and a query are both attribute dictionaries with the keys below; an item matches a
// query when it has every attribute of the query with an equal value. The base class offers the
// convenience operations for generic passwords; an implementation provides the five primitives.
//
// Keys and value types (anything else makes an operation answer -5 without touching a thing,
// so that a misspelt key can never widen a delete or an update to other items):
//   "class"    YString, only "genericPassword"
//   "account", "service", "server", "label", "desc"    YString
//   "generic"  YString or YData
//   "cdate", "mdate"    YDate (set by the store; in a query they must match to the second)
//   "data"     YData, the secret
//
// Results: 0 success, -1 any failure of the store (including no store reachable), -5 a query or
// attribute dictionary that is null or holds an unknown key or a value of the wrong type. Out
// values are replaced only on success. Each convenience operation is one primitive, and an
// implementation serialises its primitives (under the keychain's recursive mutex, or on a thread
// of its own).
//
// A keychain whose store answers slowly may take a write on the main thread before the store has
// it (so that no window waits); a store that then refuses it is reported through onWriteFailed.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTypes.h"

#include <mutex>

class YArray;
class YData;
class YDictionary;
class YString;

inline constexpr const char* kYKeychainClass = "class";
inline constexpr const char* kYKeychainAccount = "account";
inline constexpr const char* kYKeychainService = "service";
inline constexpr const char* kYKeychainServer = "server";
inline constexpr const char* kYKeychainLabel = "label";
inline constexpr const char* kYKeychainDescription = "desc";
inline constexpr const char* kYKeychainGeneric = "generic";
inline constexpr const char* kYKeychainCreationDate = "cdate";
inline constexpr const char* kYKeychainModificationDate = "mdate";
inline constexpr const char* kYKeychainData = "data";
// The one value of "class".
inline constexpr const char* kYKeychainClassGenericPassword = "genericPassword";

class YKeychain : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~YKeychain() override;
    void* cast(YClassName name) const override;

    // The class factory's shared keychain (the libsecret one on this platform), or null.
    static YSmartPtr<YKeychain> sharedKeychain();

    // 0 when every key of the dictionary is one of the keys above with a value of its type,
    // else -5 (also for null). The primitives check their dictionaries with it.
    static YResult checkAttributes(const YDictionary* attributes);

    // Convenience operations; each builds a query with "class" = "genericPassword".
    // Deletes every item of the account. 0 or -1 (-5 for a null account).
    virtual YResult removePasswordForAccount(const YString* account);
    // One item with account = service = name holding the data (updated when it exists).
    virtual YResult setPassword(const YData* data, const YString* name);
    // The secret of the first item of the account, or null.
    virtual YSmartPtr<YData> passwordForAccount(const YString* account);
    // The attributes (without the secret) of the first item of the service, or null.
    virtual YSmartPtr<YDictionary> attributesForService(const YString* service);
    // The secret of the first item of the service, or null.
    virtual YSmartPtr<YData> passwordForService(const YString* service);
    // Updates the first item of the service with the attributes (null: none), the service and
    // the data, or adds one made of them. The caller's dictionary is not changed. 0, -1 or -5.
    virtual YResult setPasswordForService(const YString* service, const YDictionary* attributes,
                                          const YData* data);
    // Deletes every item of the service. 0 or -1 (-5 for a null service).
    virtual YResult removePasswordForService(const YString* service);

    // Whether a store answers now; false when none is reachable (no keyring running), so that a
    // caller can say so before it offers to keep a secret.
    virtual bool isReachable() { return true; }

    // Whether a read now answers what the store holds. False while a keychain that reads its
    // store in the background has no answer yet (or lost it): a null read then says nothing
    // about the item, and a caller must not take it for "none stored".
    virtual bool isLoaded() { return true; }

    // Called on the main thread each time a keychain that reads its store in the background got
    // its answer (isLoaded became true): what was read without one can be read again.
    YCallback<YKeychain*> onLoaded;
    void loaded() { onLoaded.call(this); }

    // Called on the main thread with the keychain and the item's service (null when the write
    // named none) when the store refused a write it had already answered 0 for.
    YCallback<YKeychain*, YString*> onWriteFailed;
    // Calls onWriteFailed; the implementations post it to the main loop.
    void writeFailed(YString* service) { onWriteFailed.call(this, service); }

    // Primitives. 0 on success, -1 on any failure (nothing matching included), -5 for a bad
    // dictionary; out values are replaced only on success.
    // The attributes of the first matching item, without its secret.
    virtual YResult copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) = 0;
    // An array of the attribute dictionaries of every matching item (empty when none matches).
    virtual YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items) = 0;
    // The secret of the first matching item.
    virtual YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) = 0;
    // Removes every matching item (0 also when none matches).
    virtual YResult deleteItems(const YDictionary* query) = 0;
    // Updates the first item matching the query with the attributes, keeping the attributes it
    // is not given, or adds an item made of the attributes when none matches.
    virtual YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) = 0;

protected:
    YKeychain();
    std::recursive_mutex& mutex() const { return mutex_; }

private:
    mutable std::recursive_mutex mutex_;
};
