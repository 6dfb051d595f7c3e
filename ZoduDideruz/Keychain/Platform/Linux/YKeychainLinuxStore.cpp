/*
 * Translates keychain dictionaries into libsecret attributes and back, and runs blocking searches,
 * additions, updates and deletions on the Secret Service. A dictionary is first converted into a
 * table the service can search plus dates and a secret compared here; search applies both, and the
 * writes act on what it returns. Each blocking call is wrapped in a YKeychainLinuxCall, which
 * gives it a time limit and makes it known to the store so cancelCalls can end it. The store
 * tracks one such call at a time, so they must follow each other and not nest. The connection is
 * opened on first use, kept, and dropped when it closes or a search fails.
 */
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxStore.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDeadline.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <libsecret/secret.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kYKeychainLinuxStoreTag = "YKeychainLinux";
// A binary "generic" value, hex-encoded, so that text and bytes both round-trip.
constexpr const char* kGenericDataAttribute = "genericData";
// Secrets may be any bytes, so they are not declared as text.
constexpr const char* kContentType = "application/octet-stream";

// The schema's name is stored with each item and, with no flags set, is part of every search, so
// items of other programs do not match. An attribute must be listed here before it can be stored
// or searched for, and the entry with the null name ends the list, which mergedAttributes relies
// on.
const SecretSchema kSchema = {
    "org.halvane.Keychain",
    SECRET_SCHEMA_NONE,
    {
        {kYKeychainClass, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kYKeychainAccount, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kYKeychainService, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kYKeychainServer, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kYKeychainLabel, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kYKeychainDescription, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kYKeychainGeneric, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {kGenericDataAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The text attributes of the item table, stored under the same names.
constexpr const char* kTextKeys[] = {kYKeychainClass,  kYKeychainAccount, kYKeychainService,
                                     kYKeychainServer, kYKeychainLabel,   kYKeychainDescription,
                                     kYKeychainGeneric};

// Logs and frees an error; true when there was one.
bool failed(GError* error, const char* what)
{
    // Takes over the error: it is freed here, and the caller must not use it afterwards.
    if (!error) return false;
    YLog(kYKeychainLinuxStoreTag, nullptr, kYLogLevelDebug, "%s failed: %s", what, error->message);
    g_error_free(error);
    return true;
}

GHashTable* newAttributeTable()
{
    // The table frees its keys and values with g_free, so only strings allocated by GLib may go
    // in; putAttribute duplicates them for that reason.
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
}

std::string hexOf(const YData* data)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
    for (uint64_t i = 0; i < data->length(); ++i) {
        // High half first: the byte 79 (0x4f) gives 4 and 15, written "4f".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Upper-case digits are refused as well, since hexOf does not write them.
    return -1;
}

// Null for text that is no even-length lower-case hex.
YSmartPtr<YData> dataOfHex(const char* text)
{
    size_t length = std::strlen(text);
    if (length % 2) return nullptr;
    // Empty text passes the length test and gives empty data, not null, so an empty value survives
    // the round trip.
    std::string bytes(length / 2, '\0');
    for (size_t i = 0; i < length; i += 2) {
        int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return nullptr;
        // Undoes hexOf: "4f" gives 4 << 4 | 15 = 79.
        bytes[i / 2] = static_cast<char>(high << 4 | low);
    }
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

} // namespace

// One call to the Secret Service: cancelled when it takes longer than its time-out, so that no
// D-Bus peer can hang the worker, or when the store's calls are cancelled for good.
class YKeychainLinuxCall {
public:
    YKeychainLinuxCall(YKeychainLinuxStore& store, double seconds) : store_(store), cancellable_(g_cancellable_new())
    {
#ifndef NDEBUG
        // A wait on D-Bus on the main thread holds every window; callers go through the worker.
        if (YThread::isMainThread()) {
            std::fprintf(stderr, "YKeychainLinux: a Secret Service call on the main thread\n");
            std::abort();
        }
#endif
        // Once the store's calls are cancelled for good, the call starts out cancelled and fails
        // at once instead of waiting for its limit.
        if (!store_.beginCall(cancellable_)) g_cancellable_cancel(cancellable_);
        // Started last, when the cancellable and the members the thread reads are ready.
        watcher_ = std::thread([this, deadline = YDeadline::after(seconds)] {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate covers a call that finishes before the thread begins to wait:
            // finished_ is already true and the wait returns without cancelling.
            if (!done_.wait_until(lock, deadline.when(), [this] { return finished_; }))
                g_cancellable_cancel(cancellable_);
        });
    }
    // The order matters. The watcher is told and joined first because it may still cancel; then
    // the store forgets the call, so that cancelCalls cannot reach the cancellable; only then is
    // the reference dropped.
    ~YKeychainLinuxCall()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        watcher_.join();
        store_.endCall();
        g_object_unref(cancellable_);
    }
    YKeychainLinuxCall(const YKeychainLinuxCall&) = delete;
    YKeychainLinuxCall& operator=(const YKeychainLinuxCall&) = delete;
    GCancellable* cancellable() const { return cancellable_; }

private:
    YKeychainLinuxStore& store_;
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_;
    // Read and written under mutex_.
    bool finished_ = false;
    std::thread watcher_;
};

// A query or attribute dictionary in the store's terms: the text attributes, plus what the
// store cannot search for and is compared here (dates, secret).
struct YKeychainLinuxAttributes {
    // Owned and released by the destructor, which is why copying is forbidden: two copies would
    // release the same table.
    GHashTable* attributes = newAttributeTable();
    // A null date or secret means the dictionary did not name it; passesFilters then sets no
    // condition on it.
    YSmartPtr<YDate> created;
    YSmartPtr<YDate> modified;
    YSmartPtr<YData> secret;
    // Set for a "generic" of either kind, text or bytes, so that an update knows to remove the
    // kind it replaces.
    bool hasGeneric = false;

    YKeychainLinuxAttributes() = default;
    YKeychainLinuxAttributes(const YKeychainLinuxAttributes&) = delete;
    YKeychainLinuxAttributes& operator=(const YKeychainLinuxAttributes&) = delete;
    ~YKeychainLinuxAttributes() { g_hash_table_unref(attributes); }
};

namespace {

void putAttribute(GHashTable* table, const char* name, const char* value)
{
    // An older value under the same name is freed and replaced.
    g_hash_table_replace(table, g_strdup(name), g_strdup(value));
}

// -5 for anything the item table does not allow (checked before), or text UTF-8 cannot carry.
YResult convert(const YDictionary* dictionary, YKeychainLinuxAttributes* out)
{
    if (YKeychain::checkAttributes(dictionary) != kYResultOK) return kYResultInvalidArguments;
    for (const char* key : kTextKeys) {
        YSmartPtr<YObject> value = dictionary->objectForKey(YStr(key).get());
        if (!value) continue;
        // Bytes go under a separate name, so reading back can tell them from a text that happens
        // to look like hex.
        if (const YData* bytes = YCastPtr<YData>(value.get())) {
            putAttribute(out->attributes, kGenericDataAttribute, hexOf(bytes).c_str());
            out->hasGeneric = true;
            continue;
        }
        // The cast is used untested: it relies on checkAttributes having refused any other type.
        const char* text = YCastPtr<YString>(value.get())->UTF8String();
        if (!text) return kYResultInvalidArguments;
        putAttribute(out->attributes, key, text);
        if (std::strcmp(key, kYKeychainGeneric) == 0) out->hasGeneric = true;
    }
    out->created = YCast<YDate>(dictionary->objectForKey(YStr(kYKeychainCreationDate).get()).get());
    out->modified = YCast<YDate>(dictionary->objectForKey(YStr(kYKeychainModificationDate).get()).get());
    out->secret = dictionary->dataForKey(YStr(kYKeychainData).get());
    return kYResultOK;
}

bool sameSecond(const YDate* date, guint64 seconds)
{
    // The service counts whole seconds, so the fraction is cut off before comparing: 12.9 matches
    // 12.
    return std::floor(date->timeIntervalSince1970()) == static_cast<double>(seconds);
}

// The item's secret (loaded by the search), as data; null when it is missing.
YSmartPtr<YData> secretOf(SecretItem* item)
{
    SecretValue* value = secret_item_get_secret(item);
    if (!value) return nullptr;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The bytes belong to the value, so the data is made before the reference is given up.
    YSmartPtr<YData> data = YData::dataWithBytes(bytes, length);
    secret_value_unref(value);
    return data;
}

// Whether the item passes the parts of the query the store could not check.
bool passesFilters(SecretItem* item, const YKeychainLinuxAttributes& query)
{
    // Dates come first as they need no secret. A secret in the query works only on items loaded
    // with theirs, which search sees to.
    if (query.created && !sameSecond(query.created.get(), secret_item_get_created(item))) return false;
    if (query.modified && !sameSecond(query.modified.get(), secret_item_get_modified(item))) return false;
    if (query.secret) {
        YSmartPtr<YData> secret = secretOf(item);
        if (!secret || !secret->isEqual(query.secret.get())) return false;
    }
    return true;
}

void setText(YMutableDictionary* dictionary, const char* key, const char* text)
{
    YSmartPtr<YString> value = YString::stringWithUTF8String(text);
    // Text that cannot become a string leaves its key out of the result.
    if (value) dictionary->setObjectForKey(value.get(), YStr(key).get());
}

// The item's attributes in the keychain's keys, without the secret.
YSmartPtr<YDictionary> attributesOf(SecretItem* item)
{
    auto result = YMutableDictionary::dictionary();
    // The class is always reported as a generic password, and the loop skips whatever class the
    // item has stored.
    setText(result.get(), kYKeychainClass, kYKeychainClassGenericPassword);
    GHashTable* attributes = secret_item_get_attributes(item);
    for (const char* key : kTextKeys) {
        if (std::strcmp(key, kYKeychainClass) == 0) continue;
        if (auto* text = static_cast<const char*>(g_hash_table_lookup(attributes, key)))
            setText(result.get(), key, text);
    }
    // Runs after the text attributes, so bytes win over a text "generic" if an item has both.
    // Unreadable hex changes nothing.
    if (auto* hex = static_cast<const char*>(g_hash_table_lookup(attributes, kGenericDataAttribute)))
        if (YSmartPtr<YData> bytes = dataOfHex(hex))
            result->setObjectForKey(bytes.get(), YStr(kYKeychainGeneric).get());
    g_hash_table_unref(attributes);
    result->setObjectForKey(YDate::dateWithTimeIntervalSince1970(double(secret_item_get_created(item))).get(),
                            YStr(kYKeychainCreationDate).get());
    result->setObjectForKey(
        YDate::dateWithTimeIntervalSince1970(double(secret_item_get_modified(item))).get(),
        YStr(kYKeychainModificationDate).get());
    return result;
}

// The label the store shows for an item: the "label" attribute, else what names the item.
const char* itemLabel(GHashTable* attributes)
{
    // The first one present wins: with only an account and a server, the account is shown. The
    // text belongs to the table and lives no longer than its entry.
    for (const char* key : {kYKeychainLabel, kYKeychainService, kYKeychainAccount, kYKeychainServer})
        if (auto* text = static_cast<const char*>(g_hash_table_lookup(attributes, key))) return text;
    return "Halvane";
}

SecretValue* newSecretValue(const YData* data)
{
    // Null and empty data both become a secret of length zero with a valid pointer. The length is
    // passed explicitly, so zero bytes inside a secret are kept.
    const char* bytes = data && data->length() ? static_cast<const char*>(data->bytes()) : "";
    return secret_value_new(bytes, data ? gssize(data->length()) : 0, kContentType);
}

void freeItems(GList* items)
{
    // Releases the list and the one reference it holds on each item.
    g_list_free_full(items, g_object_unref);
}

} // namespace

YKeychainLinuxStore::~YKeychainLinuxStore()
{
    dropService();
}

bool YKeychainLinuxStore::beginCall(GCancellable* cancellable)
{
    std::lock_guard<std::mutex> lock(callMutex_);
    // There is a single slot, so a second call begun while one is alive would hide the first from
    // cancelCalls. The slot is filled even when false is returned, and endCall clears it either
    // way.
    currentCall_ = cancellable;
    return !cancelled_;
}

void YKeychainLinuxStore::endCall()
{
    std::lock_guard<std::mutex> lock(callMutex_);
    currentCall_ = nullptr;
}

void YKeychainLinuxStore::cancelCalls()
{
    std::lock_guard<std::mutex> lock(callMutex_);
    // The flag stays set, so calls begun later are cancelled as well, not just the one under way.
    cancelled_ = true;
    // Done under the lock that endCall takes, so the cancellable cannot be released between the
    // test and the cancel.
    if (currentCall_) g_cancellable_cancel(currentCall_);
}

SecretService* YKeychainLinuxStore::service()
{
    // A connection closed since the last call, as when the bus went away, is replaced by a new one
    // instead of failing each later call.
    if (service_ && g_dbus_connection_is_closed(g_dbus_proxy_get_connection(G_DBUS_PROXY(service_))))
        dropService();
    if (service_) return service_;
    // This call ends when the method returns, so callers fetch the service before they begin a
    // call of their own.
    YKeychainLinuxCall deadline(*this, callTimeout_);
    GError* error = nullptr;
    SecretService* service = secret_service_open_sync(
        SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error);
    // service_ stays null after a failure, so the next request tries again.
    if (failed(error, "opening the Secret Service")) return nullptr;
    // The session bus connection would otherwise end the whole program when the bus goes away.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), FALSE);
    service_ = service;
    // The store keeps the only reference; callers borrow the pointer until dropService.
    return service_;
}

void YKeychainLinuxStore::dropService()
{
    if (!service_) return;
    g_object_unref(service_);
    service_ = nullptr;
}

// Every item of ours matching the query's attributes and filters, in the store's order; -1
// (with the connection dropped, to be opened again next time) when the store fails.
YResult YKeychainLinuxStore::search(const YKeychainLinuxAttributes& query, bool loadSecrets, GList** items)
{
    // Must come before the deadline below, because opening the service is a tracked call itself.
    SecretService* store = service();
    if (!store) return kYResultFail;
    // Without the ALL flag libsecret returns a single match. UNLOCK lets it open locked items.
    // Secrets are loaded if the caller wants them or the query compares one.
    auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                   (loadSecrets || query.secret ? SECRET_SEARCH_LOAD_SECRETS : 0));
    YKeychainLinuxCall deadline(*this, callTimeout_);
    GError* error = nullptr;
    GList* found =
        secret_service_search_sync(store, &kSchema, query.attributes, flags, deadline.cancellable(), &error);
    if (failed(error, "search")) {
        dropService();
        return kYResultFail;
    }
    GList* kept = nullptr;
    for (GList* at = found; at; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        // Kept items get a reference of their own, as freeing the found list drops the search's.
        // Prepending is cheap but reverses the order, which is put right below: from A, B, C with
        // B filtered out, the list is C, A and then A, C.
        if (passesFilters(item, query)) kept = g_list_prepend(kept, g_object_ref(item));
    }
    freeItems(found);
    *items = g_list_reverse(kept);
    return kYResultOK;
}

YResult YKeychainLinuxStore::copyAllItems(YSmartPtr<YArray>* all)
{
    // With no attributes and no filters, the search is limited by the schema alone.
    YKeychainLinuxAttributes everything;
    GList* items = nullptr;
    if (search(everything, true, &items) != kYResultOK) return kYResultFail;
    auto result = YMutableArray::array();
    for (GList* at = items; at; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionaryWithDictionary(attributesOf(item).get());
        // An item whose secret the service did not give is left out rather than read as empty.
        YSmartPtr<YData> secret = secretOf(item);
        // The item itself is still released with the list below.
        if (!secret) continue;
        entry->setObjectForKey(secret.get(), YStr(kYKeychainData).get());
        result->addObject(entry.get());
    }
    freeItems(items);
    *all = result;
    return kYResultOK;
}

YResult YKeychainLinuxStore::deleteItems(const YDictionary* query)
{
    YKeychainLinuxAttributes converted;
    if (convert(query, &converted) != kYResultOK) return kYResultInvalidArguments;
    GList* items = nullptr;
    if (search(converted, false, &items) != kYResultOK) return kYResultFail;
    YResult result = kYResultOK;
    // A failed deletion does not stop the loop: the remaining items are still tried and the answer
    // is -1 at the end. Each has its own time limit, so three items may take up to three limits.
    for (GList* at = items; at; at = at->next) {
        YKeychainLinuxCall deadline(*this, callTimeout_);
        GError* error = nullptr;
        secret_item_delete_sync(static_cast<SecretItem*>(at->data), deadline.cancellable(), &error);
        if (failed(error, "delete")) result = kYResultFail;
    }
    freeItems(items);
    return result;
}

YResult YKeychainLinuxStore::addOrUpdate(const YDictionary* query, const YDictionary* attributes)
{
    YKeychainLinuxAttributes converted, changes;
    // Both dictionaries are converted before the service is asked, so a bad one leaves the store
    // unchanged.
    if (convert(query, &converted) != kYResultOK || convert(attributes, &changes) != kYResultOK)
        return kYResultInvalidArguments;
    GList* items = nullptr;
    // A failed search must not pass for an empty one, or an item that exists could be added again.
    if (search(converted, false, &items) != kYResultOK) return kYResultFail;
    // An empty GList is null and leads to add. Otherwise only the first match is updated, the same
    // choice the mirror makes.
    YResult result = items ? update(static_cast<SecretItem*>(items->data), changes) : add(changes);
    freeItems(items);
    return result;
}

YResult YKeychainLinuxStore::add(const YKeychainLinuxAttributes& changes)
{
    SecretService* store = service();
    if (!store) return kYResultFail;
    // Sets the class in the caller's table, whatever class the changes named. The table holds the
    // changes only, so what the query asked for is stored only if the attributes repeat it.
    putAttribute(changes.attributes, kYKeychainClass, kYKeychainClassGenericPassword);
    SecretValue* value = newSecretValue(changes.secret.get());
    YKeychainLinuxCall deadline(*this, callTimeout_);
    GError* error = nullptr;
    // libsecret replaces an item of the default collection whose attributes are the same, so this
    // does not pile up duplicates.
    secret_service_store_sync(store, &kSchema, changes.attributes, SECRET_COLLECTION_DEFAULT,
                              itemLabel(changes.attributes), value, deadline.cancellable(), &error);
    secret_value_unref(value);
    // The store reads the error only after the value is released, so both outcomes free it.
    return failed(error, "add") ? kYResultFail : kYResultOK;
}

namespace {

// The item's attributes with the changes laid over them; only the schema's attributes are kept.
GHashTable* mergedAttributes(SecretItem* item, GHashTable* changes, bool replacesGeneric)
{
    // Setting attributes on an item replaces its whole set, so the old ones must be carried over
    // here. The caller owns the table returned.
    GHashTable* current = secret_item_get_attributes(item);
    GHashTable* merged = newAttributeTable();
    for (const SecretSchemaAttribute* attribute = kSchema.attributes; attribute->name; ++attribute) {
        const char* name = attribute->name;
        bool isGeneric =
            std::strcmp(name, kYKeychainGeneric) == 0 || std::strcmp(name, kGenericDataAttribute) == 0;
        auto* text = static_cast<const char*>(g_hash_table_lookup(changes, name));
        // Keeps the two kinds of "generic" from standing side by side: if the item has genericData
        // "4f" and the change brings the text "x", the text is taken and the old hex is not
        // carried over.
        if (!text && !(isGeneric && replacesGeneric))
            text = static_cast<const char*>(g_hash_table_lookup(current, name));
        if (text) putAttribute(merged, name, text);
    }
    g_hash_table_unref(current);
    return merged;
}

} // namespace

YResult YKeychainLinuxStore::update(SecretItem* item, const YKeychainLinuxAttributes& changes)
{
    // Attributes, label and secret are separate calls to the service. The first error skips the
    // rest, but steps already done are not undone, so an update that fails may have been made in
    // part.
    GHashTable* merged = mergedAttributes(item, changes.attributes, changes.hasGeneric);
    GError* error = nullptr;
    {
        // The inner block ends this call before the next begins, as the store tracks only one.
        YKeychainLinuxCall deadline(*this, callTimeout_);
        secret_item_set_attributes_sync(item, &kSchema, merged, deadline.cancellable(), &error);
    }
    auto* label = static_cast<const char*>(g_hash_table_lookup(changes.attributes, kYKeychainLabel));
    // The shown label follows only an explicit "label"; changing the account or service leaves it
    // alone.
    if (!error && label) {
        YKeychainLinuxCall deadline(*this, callTimeout_);
        secret_item_set_label_sync(item, label, deadline.cancellable(), &error);
    }
    g_hash_table_unref(merged);
    // A null secret keeps the old one, while empty data is a value and overwrites it with an empty
    // secret.
    if (!error && changes.secret) {
        SecretValue* value = newSecretValue(changes.secret.get());
        YKeychainLinuxCall deadline(*this, callTimeout_);
        secret_item_set_secret_sync(item, value, deadline.cancellable(), &error);
        secret_value_unref(value);
    }
    return failed(error, "update") ? kYResultFail : kYResultOK;
}
