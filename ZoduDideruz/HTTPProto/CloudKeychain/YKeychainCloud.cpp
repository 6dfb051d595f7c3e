/*
 * Keeps a list of encrypted items in step with the files of one cloud storage folder and with a
 * local keychain. A password becomes a key, that key unwraps the content key read from the info
 * file, and only then is syncing_ set, the folder's item files are read into the list and product
 * items missing there are uploaded. From then on storage events change the list and the local
 * keychain, while reads look in the list before the local keychain. setStorage has to come before
 * setPassword, because it forgets the password key. The published state is worked out by
 * updateState from the storage's state and the keys held, so code that changes either calls it
 * afterwards.
 */
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"

#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudCrypto.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudItem.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"

#include <cstdarg>

const YClassName YKeychainCloud::kClassName = "YKeychainCloud";
const YClassName MKeychainCloud::kClassName = "MKeychainCloud";

namespace {

constexpr const char* kYKeychainCloudTag = "YKeychainCloud";
// Written into new info files and also the highest version loadInfo accepts: a file of version 2
// is refused and shown as kYKeychainCloudStateNewerVersion.
constexpr int64_t kYKeychainCloudInfoVersion = 1;
constexpr const char* kYKeychainCloudKeyType = "aes256";

YSmartPtr<YString> keychainCloudText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// Never returns null, so the result can go straight to a %s or into a std::string.
const char* keychainCloudUTF8(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "(null)";
}

void keychainCloudLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    YLogV(kYKeychainCloudTag, nullptr, kYLogLevelDebug, format, arguments);
    va_end(arguments);
}

// The attributes of a cloud item that the rest of the program sees: the known ones, without the
// keychain's own bookkeeping ("path", "isEncrypted"), and without the secret unless asked.
YSmartPtr<YMutableDictionary> keychainCloudVisible(const YDictionary* item, bool withData)
{
    // Works on a copy, because the listed item must keep its path and its encrypted flag:
    // indexOfCloudItemAtPath and decryptItem depend on them.
    YSmartPtr<YMutableDictionary> copy = YMutableDictionary::dictionaryWithDictionary(item);
    copy->removeObjectForKey(keychainCloudText(kYKeychainCloudItemPath));
    copy->removeObjectForKey(keychainCloudText(kYKeychainCloudItemIsEncrypted));
    YSmartPtr<YMutableDictionary> visible = YKeychainCloudItem::filteredAttributes(copy);
    if (!withData) visible->removeObjectForKey(keychainCloudText(kYKeychainData));
    return visible;
}

bool keychainCloudIsEncrypted(const YDictionary* item)
{
    // An item without the flag counts as not encrypted, and decryptItem then refuses it.
    YSmartPtr<YNumber> flag = item->numberForKey(keychainCloudText(kYKeychainCloudItemIsEncrypted));
    return flag && flag->boolValue();
}

} // namespace

// Starts without a storage, so the state is off and the calls go to the local keychain until
// setStorage and setPassword have been called. The folder "/" means the top level: pathInFolder
// strips it to nothing.
YKeychainCloud::YKeychainCloud(YKeychain* localKeychain)
    : localKeychain_(localKeychain), folder_(keychainCloudText("/")),
      itemExtension_(keychainCloudText(kYKeychainCloudItemExtension))
{
}

YKeychainCloud::~YKeychainCloud()
{
    // The storage may outlive this object, so its four events must stop pointing here before the
    // members go.
    detachStorage();
}

void* YKeychainCloud::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // MKeychainCloud is the second base class, so its part of the object can lie at another
    // address than self(). The static_cast adjusts the pointer; returning self() here would hand
    // out a wrong one.
    if (name == MKeychainCloud::kClassName)
        return const_cast<MKeychainCloud*>(static_cast<const MKeychainCloud*>(this));
    return YKeychain::cast(name);
}

// --- The storage --------------------------------------------------------------------------------

void YKeychainCloud::setStorage(YCloudFileStorage* storage, const YString* folder)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // Must run before storage_ is replaced, since it unregisters from the storage that storage_
    // still holds.
    detachStorage();
    storage_ = storage;
    folder_ = folder ? YSmartPtr<YString>(const_cast<YString*>(folder)) : keychainCloudText("/");
    if (storage_) {
        // Added and updated files share one handler, which looks the path up in the list to choose
        // between replacing and appending.
        storage_->fileAdded.addSynchronous(this, &YKeychainCloud::cloudItemChanged);
        storage_->fileUpdated.addSynchronous(this, &YKeychainCloud::cloudItemChanged);
        storage_->fileRemoved.addSynchronous(this, &YKeychainCloud::cloudItemRemoved);
        storage_->stateChanged.addSynchronous(this, &YKeychainCloud::storageStateChanged);
    }
    itemExtension_ = keychainCloudText(kYKeychainCloudItemExtension);
    // Drops the password key along with the rest, so synchronisation does not resume by itself
    // after a change of storage: setPassword has to follow.
    reset();
    // The result is not needed here. A failed load leaves wrappedKey_ null, and updateState reads
    // the outcome from that and from version_.
    loadInfo();
    updateState();
}

void YKeychainCloud::detachStorage()
{
    // Makes a second call harmless: setStorage and the destructor both come here whether or not a
    // storage is set.
    if (!storage_) return;
    storage_->fileAdded.removeTarget(this);
    storage_->fileUpdated.removeTarget(this);
    storage_->fileRemoved.removeTarget(this);
    storage_->stateChanged.removeTarget(this);
    storage_ = nullptr;
}

void YKeychainCloud::cloudItemChanged(YCloudFileStorage* storage, YString* path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // An event from a storage that has since been replaced must not touch the items of the current
    // one.
    if (storage != storage_.get()) return;
    // Item events that come before synchronisation runs are passed over without loss, because
    // startSync reads the whole folder through loadCloudItems.
    if (syncing_ && isItemPath(path)) {
        keychainCloudLog("Item added or updated in cloud %s", keychainCloudUTF8(path));
        YSmartPtr<YMutableDictionary> item = readCloudItem(path);
        if (!item) return;
        const int64_t index = indexOfCloudItemAtPath(path);
        if (index >= 0) {
            keychainCloudLog("replacing keychain item with new");
            cloudItems_->replaceObjectAtIndex(uint64_t(index), item);
        } else {
            keychainCloudLog("adding new keychain item");
            cloudItems_->addObject(item);
        }
        itemChanged.call(this, keychainCloudVisible(item, true).get());
        saveCloudItemLocally(item);
        return;
    }
    if (isInfoPath(path)) {
        keychainCloudLog("Got new keychain info");
        // A new info file may hold another wrapped key, for example after the password was changed
        // on another computer. The content key is dropped and startSync tries the password key
        // held here on the new file; if it no longer fits, synchronisation stays off and the state
        // becomes kYKeychainCloudStateInvalidPassword.
        syncing_ = false;
        contentKey_ = nullptr;
        // Has to come before startSync, which unwraps whatever wrappedKey_ holds at that moment.
        loadInfo();
        startSync();
        updateState();
    }
}

void YKeychainCloud::cloudItemRemoved(YCloudFileStorage* storage, YString* path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (storage != storage_.get()) return;
    if (syncing_ && isItemPath(path)) {
        const int64_t index = indexOfCloudItemAtPath(path);
        if (index < 0) return;
        // Keeps the item alive after the list lets go of it, as its attributes are needed for the
        // local deletion and for the event.
        YSmartPtr<YDictionary> item = YCast<YDictionary>(cloudItems_->objectAtIndex(uint64_t(index)));
        keychainCloudLog("Item removed on cloud, deleting keychain item %s", keychainCloudUTF8(path));
        // Taken out of the list before firstCloudItem searches it, or the search would find this
        // very item and the local one would never be deleted.
        cloudItems_->removeObjectAtIndex(uint64_t(index));
        YSmartPtr<YMutableDictionary> query = keychainCloudVisible(item, false);
        // An item that another cloud file carries still (the new file of an update may be
        // reported before the old one goes) stays in the local keychain.
        if (firstCloudItem(query)) {
            keychainCloudLog("another cloud item holds it, local item kept");
        } else {
            const YResult removed = localKeychain_ ? localKeychain_->deleteItems(query) : kYResultFail;
            keychainCloudLog("removing local item, res %d", removed);
        }
        itemChanged.call(this, keychainCloudVisible(item, true).get());
        return;
    }
    if (isInfoPath(path)) {
        keychainCloudLog("keychain info is removed");
        // The password key goes too, so an info file that turns up later does not start
        // synchronisation until the password is given again.
        reset();
        updateState();
    }
}

void YKeychainCloud::storageStateChanged(YCloudFileStorage* storage)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (storage != storage_.get()) return;
    const YCloudFileStorageSyncState storageState = storage_->syncState();
    // Covers a password that was set while the storage was still catching up: setPassword kept the
    // key, and this is the moment it can be used.
    if (storageState == kYCloudFileStorageSyncInStep && !syncing_) {
        keychainCloudLog("Cloud storage is now LP, checking if we can start sync");
        startSync();
    } else if (storageState == kYCloudFileStorageSyncOff && syncing_) {
        keychainCloudLog("Cloud storage was turned off, turning off cloud keychain");
        // Only the flag is cleared. The password key and the wrapped key stay, so when the storage
        // is in step again startSync can run without asking for the password. The offline and
        // synchronising states do not clear the flag, so the list goes on answering reads while
        // state() reports one of those.
        syncing_ = false;
    }
    updateState();
}

// --- Keys and state -----------------------------------------------------------------------------

void YKeychainCloud::reset()
{
    // Returns to the condition before any password or info file was known. storage_, folder_ and
    // state_ are left alone; callers follow up with loadInfo where a file may exist, and with
    // updateState to publish the result.
    syncing_ = false;
    cloudItems_ = nullptr;
    passwordKey_ = nullptr;
    version_ = nullptr;
    wrappedKey_ = nullptr;
    contentKey_ = nullptr;
}

void YKeychainCloud::updateState()
{
    const YCloudFileStorageSyncState storageState = storage_ ? storage_->syncState() : kYCloudFileStorageSyncOff;
    // Begins with the present state, so a storage state not listed below changes nothing and fires
    // no event.
    YKeychainCloudState next = state_;
    switch (storageState) {
    case kYCloudFileStorageSyncOff:
        keychainCloudLog("cloud storage is now off");
        next = kYKeychainCloudStateOff;
        break;
    case kYCloudFileStorageSyncWaitingForSession:
        keychainCloudLog("cloud storage is now offline");
        next = kYKeychainCloudStateOffline;
        break;
    case kYCloudFileStorageSyncSynchronising:
        keychainCloudLog("cloud storage is now syncing");
        next = kYKeychainCloudStateStorageSyncing;
        break;
    case kYCloudFileStorageSyncInStep:
        keychainCloudLog("cloud storage is now syncing");
        // Reads the keys from the innermost outwards. With a wrapped key, a content key means
        // synchronized, a password key alone means that it failed to open the wrapped key, and
        // neither means no password yet. Without a wrapped key, version 2 gives the newer-version
        // state, while version 1 or no version gives uninitialized.
        if (wrappedKey_)
            next = contentKey_ ? kYKeychainCloudStateSynchronized
                   : passwordKey_ ? kYKeychainCloudStateInvalidPassword
                                  : kYKeychainCloudStateNoPassword;
        else
            next = version_ && version_->longValue() > kYKeychainCloudInfoVersion ? kYKeychainCloudStateNewerVersion
                                                                                   : kYKeychainCloudStateUninitialized;
        break;
    default:
        break;
    }
    // Callers may call this freely, since stateChanged fires only when the state really differs.
    // state_ is assigned before the call, so a handler that asks state() gets the new value.
    if (next == state_) return;
    keychainCloudLog("state change %d -> %d", state_, next);
    state_ = next;
    stateChanged.call(this);
}

YResult YKeychainCloud::loadInfo()
{
    // What the file holds now replaces what an earlier one held.
    version_ = nullptr;
    wrappedKey_ = nullptr;
    YSmartPtr<YData> bytes = storage_ ? storage_->contentsOfFile(pathInFolder(keychainCloudText(kYKeychainCloudInfoFile)))
                                      : nullptr;
    YSmartPtr<YObject> root = bytes ? YPropertyList::objectWithBinaryData(bytes) : nullptr;
    YSmartPtr<YDictionary> info = YCast<YDictionary>(root.get());
    // Covers a missing file, bytes that do not parse and a root of another type. Both members stay
    // null in each case.
    if (!info) {
        if (bytes) keychainCloudLog("keychain info is no dictionary");
        return kYResultFail;
    }
    // Kept even when the file is refused just below, because updateState needs the number to tell
    // a newer version from a missing keychain. A file without a version passes this check.
    version_ = info->numberForKey(keychainCloudText("version"));
    if (version_ && version_->longValue() > kYKeychainCloudInfoVersion) {
        keychainCloudLog("keychain info of a newer version %lld", static_cast<long long>(version_->longValue()));
        return kYResultFail;
    }
    YSmartPtr<YString> keyType = info->stringForKey(keychainCloudText("keytype"));
    // The wrapped key is taken only after the type matches, so one of an unknown type never
    // reaches unwrapContentKey.
    if (!keyType || !keyType->isEqualToString(keychainCloudText(kYKeychainCloudKeyType))) {
        keychainCloudLog("Unknown key type %s", keychainCloudUTF8(keyType));
        return kYResultFail;
    }
    wrappedKey_ = info->dataForKey(keychainCloudText("secret"));
    if (!wrappedKey_) keychainCloudLog("keychain info without a secret");
    return wrappedKey_ ? kYResultOK : kYResultFail;
}

YResult YKeychainCloud::saveInfo(const YString* path)
{
    // passwordKey_ is not checked here: createKeychain and changePassword are reached with it set.
    if (!contentKey_ || !storage_) return kYResultFail;
    YSmartPtr<YMutableData> wrapped = YKeychainCloudCrypto::wrapContentKey(contentKey_, passwordKey_);
    if (!wrapped) return kYResultFail;
    // Replaced before the file is written, so on a failed store this member is ahead of the file.
    // The callers undo it: createKeychain clears it and changePassword puts the old one back.
    wrappedKey_ = wrapped;
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YNumber::numberWithInt(int32_t(kYKeychainCloudInfoVersion)), keychainCloudText("version"));
    info->setObjectForKey(keychainCloudText(kYKeychainCloudKeyType), keychainCloudText("keytype"));
    info->setObjectForKey(wrapped, keychainCloudText("secret"));
    YSmartPtr<YData> bytes = YPropertyListWriter::binaryDataWithObject(info);
    if (!bytes) return kYResultFail;
    return storage_->storeData(bytes, path);
}

YResult YKeychainCloud::unlockContentKey()
{
    // Locks first, so whichever way this returns early, no earlier content key stays in use with a
    // different wrapped key.
    syncing_ = false;
    contentKey_ = nullptr;
    if (!passwordKey_ || !wrappedKey_) return kYResultFail;
    YSmartPtr<YMutableData> key;
    // This is where a password proves right or wrong. contentKey_ is set only on success, which is
    // what updateState relies on.
    const YResult result = YKeychainCloudCrypto::unwrapContentKey(wrappedKey_, passwordKey_, &key);
    if (result != kYResultOK) return result;
    contentKey_ = key;
    return kYResultOK;
}

YResult YKeychainCloud::createKeychain()
{
    // A folder not yet in step may lack the info file only because it has not arrived: a new
    // key written there would replace the one every other computer uses.
    if (!storage_ || storage_->syncState() != kYCloudFileStorageSyncInStep) {
        keychainCloudLog("cloud storage is not ready yet");
        return kYResultFail;
    }
    keychainCloudLog("don't have keychain info, creating new");
    // saveInfo wraps contentKey_ as it finds it, so the key has to be in place before the call.
    // setPassword sets the password key beforehand.
    contentKey_ = YKeychainCloudCrypto::newContentKey();
    if (!contentKey_) {
        keychainCloudLog("Failed to generate random");
        return kYResultFail;
    }
    keychainCloudLog("Key is generated, saving as info.keychain");
    const YResult result = saveInfo(pathInFolder(keychainCloudText(kYKeychainCloudInfoFile)));
    if (result != kYResultOK) {
        // A key that no file keeps would encrypt items no other computer can open.
        keychainCloudLog("failed to save keychain info");
        contentKey_ = nullptr;
        wrappedKey_ = nullptr;
    }
    return result;
}

// Needs a password key, a storage in step and a wrapped key. With any of them missing it fails
// without touching the list, and it can be tried again when a later event supplies what was
// missing.
YResult YKeychainCloud::startSync()
{
    if (!passwordKey_) {
        keychainCloudLog("no password");
        return kYResultFail;
    }
    if (!storage_ || storage_->syncState() != kYCloudFileStorageSyncInStep) {
        keychainCloudLog("cloud storage is not ready yet");
        return kYResultFail;
    }
    keychainCloudLog("have password");
    YResult result = kYResultFail;
    if (wrappedKey_) {
        keychainCloudLog("have keychain info");
        result = unlockContentKey();
        if (result != kYResultOK) {
            keychainCloudLog("no key, not starting sync");
        } else {
            keychainCloudLog("key is valid, starting sync");
            syncing_ = true;
        }
    }
    if (syncing_) {
        // The cloud files are read before local items are pushed. pushLocalItems uploads what it
        // does not find in the list, so with the order reversed it would upload local items that
        // already have a cloud file.
        loadCloudItems();
        pushLocalItems();
    }
    return result;
}

YKeychainCloudState YKeychainCloud::state()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return state_;
}

// Tells that a password key is held, not that it fits: it is also true in the state
// kYKeychainCloudStateInvalidPassword.
bool YKeychainCloud::hasPassword()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return passwordKey_ != nullptr;
}

YResult YKeychainCloud::setPassword(const YString* password, bool createIfMissing)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // Everything is dropped first, so a new password never meets a content key or a list unlocked
    // by the previous one.
    reset();
    if (!password || password->length() == 0) {
        keychainCloudLog("disabling cloud keychain sync");
        // Reads the info file again although synchronisation is being turned off, because reset
        // cleared it. Otherwise an existing keychain would show as uninitialized instead of as
        // lacking a password.
        loadInfo();
        updateState();
        return kYResultOK;
    }
    passwordKey_ = YKeychainCloudCrypto::passwordKey(password);
    if (!passwordKey_) {
        keychainCloudLog("failed to encode password");
        updateState();
        return kYResultFail;
    }
    loadInfo();
    YResult result = kYResultOK;
    // Asks whether the file exists rather than whether wrappedKey_ is set. A file of a newer
    // version or an unknown key type leaves wrappedKey_ null, yet creating a keychain over it
    // would destroy the key it holds.
    const bool hasInfo = storage_ && storage_->contentsOfFile(pathInFolder(keychainCloudText(kYKeychainCloudInfoFile)));
    if (createIfMissing && !hasInfo) result = createKeychain();
    // After createKeychain this unwraps the key that was just wrapped, so new and existing
    // keychains start along the same path.
    if (result == kYResultOK) result = startSync();
    // A failed attempt to create or join leaves no password behind. Without createIfMissing the
    // key is kept, so that storageStateChanged can start later or the state can report an invalid
    // password.
    if (createIfMissing && result < 0) passwordKey_ = nullptr;
    updateState();
    return result;
}

bool YKeychainCloud::checkPassword(const YString* password)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    YSmartPtr<YMutableData> key = YKeychainCloudCrypto::passwordKey(password);
    // Compares derived keys, as the password itself is not stored. The comparison is with the key
    // held now, whether or not that key opens the info file.
    return key && passwordKey_ && key->isEqual(passwordKey_);
}

YResult YKeychainCloud::changePassword(const YString* newPassword)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // Only an unlocked keychain can change its password, since the content key has to be wrapped
    // anew. The content key itself stays the same, so the existing item files remain readable and
    // are not rewritten.
    if (!passwordKey_ || !wrappedKey_ || !contentKey_) return kYResultFail;
    YSmartPtr<YData> oldPasswordKey = passwordKey_;
    // Held until the outcome is known, because saveInfo replaces wrappedKey_ before it stores the
    // file.
    YSmartPtr<YData> oldWrappedKey = wrappedKey_;
    passwordKey_ = YKeychainCloudCrypto::passwordKey(newPassword);
    if (!passwordKey_) {
        keychainCloudLog("restoring old password hash");
        passwordKey_ = oldPasswordKey;
        return kYResultFail;
    }
    const YResult result = saveInfo(pathInFolder(keychainCloudText(kYKeychainCloudInfoFile)));
    if (result != kYResultOK) {
        // The file still holds the key wrapped under the old password, so both go back.
        keychainCloudLog("restoring old password hash");
        passwordKey_ = oldPasswordKey;
        wrappedKey_ = oldWrappedKey;
    } else {
        keychainCloudLog("password changed successfully");
    }
    return result;
}

YResult YKeychainCloud::deleteAllCloudItems()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    keychainCloudLog("Deleting all cloud keychain items");
    YResult result = storage_ ? kYResultOK : kYResultFail;
    YSmartPtr<YArray> names = storage_ ? storage_->contentsOfDirectory(folder_) : nullptr;
    for (uint64_t i = 0; names && i < names->count(); ++i) {
        YSmartPtr<YString> path = pathInFolder(names->stringAtIndex(i));
        // Other files that share the folder are left alone.
        if (!isItemPath(path) && !isInfoPath(path)) continue;
        keychainCloudLog("removing %s", keychainCloudUTF8(path));
        // Called directly instead of through removeItemFile, so that a failure reaches the caller.
        // One failure does not stop the loop, and the remaining files are still tried.
        if (storage_->removeItem(path) != kYResultOK) {
            keychainCloudLog("failed to remove %s", keychainCloudUTF8(path));
            result = kYResultFail;
        }
    }
    reset();
    updateState();
    return result;
}

int64_t YKeychainCloud::itemCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // -1 means that synchronisation is not running, which keeps it apart from 0, a running
    // keychain without items.
    return syncing_ && cloudItems_ ? int64_t(cloudItems_->count()) : -1;
}

// --- Cloud items --------------------------------------------------------------------------------

void YKeychainCloud::loadCloudItems()
{
    // A new list each time, so a restart leaves no items from before. It also ensures that
    // cloudItems_ is set while syncing_ is true, which storeCloudItem counts on.
    cloudItems_ = YMutableArray::array();
    YSmartPtr<YArray> names = storage_->contentsOfDirectory(folder_);
    for (uint64_t i = 0; names && i < names->count(); ++i) {
        YSmartPtr<YString> path = pathInFolder(names->stringAtIndex(i));
        if (!isItemPath(path)) continue;
        if (YSmartPtr<YMutableDictionary> item = readCloudItem(path)) cloudItems_->addObject(item);
    }
}

YSmartPtr<YMutableDictionary> YKeychainCloud::readCloudItem(const YString* path) const
{
    YSmartPtr<YMutableDictionary> item = YKeychainCloudItem::itemOfFile(storage_->contentsOfFile(path), path);
    if (item && !YKeychainCloudItem::isProductItem(item)) {
        // Only the product's own items are mirrored: another's could replace or remove any
        // local item, the cloud keychain's own password among them.
        keychainCloudLog("keychain item %s of another kind skipped", keychainCloudUTF8(path));
        return nullptr;
    }
    return item;
}

void YKeychainCloud::pushLocalItems()
{
    keychainCloudLog("Begin syncing local items to cloud");
    YSmartPtr<YMutableDictionary> query = YMutableDictionary::dictionary();
    query->setObjectForKey(keychainCloudText(kYKeychainClassGenericPassword), keychainCloudText(kYKeychainClass));
    YSmartPtr<YArray> locals;
    if (!localKeychain_ || localKeychain_->copyAllAttributes(query, &locals) != kYResultOK || !locals) {
        keychainCloudLog("Finished syncing local items to cloud");
        return;
    }
    for (uint64_t i = 0; i < locals->count(); ++i) {
        YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionaryWithDictionary(
            YCast<YDictionary>(locals->objectAtIndex(i)).get());
        // What is left describes the item. With the secret or the dates still in it, they would
        // take part in the search of the cloud items and in the copyData query below.
        for (const char* key : {kYKeychainCreationDate, kYKeychainModificationDate, kYKeychainData})
            attributes->removeObjectForKey(keychainCloudText(key));
        if (!YKeychainCloudItem::isProductItem(attributes)) continue;
        YSmartPtr<YMutableDictionary> item = YKeychainCloudItem::filteredAttributes(attributes);
        // A matching cloud item is taken as it is: the secrets are not compared, so a local one
        // that differs is not uploaded here.
        if (firstCloudItem(item)) continue;
        YLog(kYKeychainCloudTag, nullptr, kYLogLevelDebug, "Cloud item not found for attrs: %Y", item.get());
        keychainCloudLog("Creating cloud item...");
        YSmartPtr<YData> secret;
        // An unreadable secret skips this item alone, while a failed encryption below ends the
        // whole pass. Items stored before that stay stored.
        if (localKeychain_->copyData(attributes, &secret) != kYResultOK) continue;
        if (!encryptInto(item, secret)) {
            keychainCloudLog("Failed to encrypt");
            return;
        }
        // Also adds the item to the list, so a later local item with the same attributes finds it
        // there and gets no second file.
        storeCloudItem(item);
    }
    keychainCloudLog("Finished syncing local items to cloud");
}

YSmartPtr<YString> YKeychainCloud::storeCloudItem(YMutableDictionary* item)
{
    YSmartPtr<YString> name = YKeychainCloudItem::newFileName();
    if (!name) return nullptr;
    YSmartPtr<YString> path = pathInFolder(name);
    keychainCloudLog("Storing data %s for service %s", keychainCloudUTF8(path),
                     keychainCloudUTF8(item->stringForKey(keychainCloudText(kYKeychainService))));
    // The bytes are built before the path is put into the item, so the path stays a note of this
    // list and is not written to the file.
    writeItemFile(path, YKeychainCloudItem::fileData(item));
    item->setObjectForKey(path, keychainCloudText(kYKeychainCloudItemPath));
    // Listed at once, without waiting for the file. The write may still be on its way to the main
    // thread, and its failure is only logged.
    cloudItems_->addObject(item);
    return path;
}

// Secret and flag are set together, since decryptItem refuses one without the other. On failure
// the item is left unchanged.
bool YKeychainCloud::encryptInto(YMutableDictionary* item, const YData* secret) const
{
    YSmartPtr<YMutableData> encrypted = YKeychainCloudCrypto::encryptSecret(secret, contentKey_);
    if (!encrypted) return false;
    item->setObjectForKey(encrypted, keychainCloudText(kYKeychainData));
    item->setObjectForKey(YNumber::numberWithBool(true), keychainCloudText(kYKeychainCloudItemIsEncrypted));
    return true;
}

YResult YKeychainCloud::decryptItem(const YDictionary* item, YSmartPtr<YData>* secret) const
{
    // An item that is not marked encrypted carries no secret (one in the clear is never read).
    YSmartPtr<YData> data = item->dataForKey(keychainCloudText(kYKeychainData));
    if (!keychainCloudIsEncrypted(item) || !data || data->length() == 0) {
        keychainCloudLog("No data found");
        return kYResultFail;
    }
    // The constant counts bits and length() counts bytes, hence the division: 256 bits would be 32
    // bytes.
    if (!contentKey_ || contentKey_->length() != uint64_t(kYKeychainCloudKeyBits / 8)) {
        keychainCloudLog("No key set or bad key, failing");
        return kYResultFail;
    }
    YSmartPtr<YMutableData> plain;
    const YResult result = YKeychainCloudCrypto::decryptSecret(data, contentKey_, &plain);
    // The caller's pointer is written only on success.
    if (result == kYResultOK) *secret = plain;
    return result;
}

// The first match in list order wins. The pointer returned belongs to cloudItems_, so use it under
// the mutex and before the list is changed; addOrUpdate copies the item before it calls
// removeCloudItems.
YMutableDictionary* YKeychainCloud::firstCloudItem(const YDictionary* filteredQuery) const
{
    for (uint64_t i = 0; cloudItems_ && i < cloudItems_->count(); ++i) {
        auto* item = YCastPtr<YMutableDictionary>(cloudItems_->objectAtIndex(i));
        if (YKeychainCloudItem::matches(item, filteredQuery)) return item;
    }
    return nullptr;
}

YSmartPtr<YMutableDictionary> YKeychainCloud::removeCloudItems(const YDictionary* filteredQuery)
{
    YSmartPtr<YMutableDictionary> first;
    for (uint64_t i = 0; cloudItems_ && i < cloudItems_->count();) {
        YSmartPtr<YMutableDictionary> item = YCast<YMutableDictionary>(cloudItems_->objectAtIndex(i));
        if (!YKeychainCloudItem::matches(item, filteredQuery)) {
            ++i;
            continue;
        }
        YSmartPtr<YString> path = item->stringForKey(keychainCloudText(kYKeychainCloudItemPath));
        keychainCloudLog("removing cloud item %s", keychainCloudUTF8(path));
        if (path) removeItemFile(path);
        // The index is not advanced, because the next item moves into the freed place. If the
        // items at 1 and 2 both match, removing 1 brings the second to 1, where the next round
        // finds it.
        cloudItems_->removeObjectAtIndex(i);
        if (!first) first = item;
    }
    return first;
}

int64_t YKeychainCloud::indexOfCloudItemAtPath(const YString* path) const
{
    for (uint64_t i = 0; cloudItems_ && i < cloudItems_->count(); ++i) {
        YSmartPtr<YDictionary> item = YCast<YDictionary>(cloudItems_->objectAtIndex(i));
        YSmartPtr<YString> held = item ? item->stringForKey(keychainCloudText(kYKeychainCloudItemPath)) : nullptr;
        // Compares whole paths exactly. This works because isItemPath lets through only paths
        // spelled the way pathInFolder spells them.
        if (held && held->isEqualToString(path)) return int64_t(i);
    }
    return -1;
}

void YKeychainCloud::saveCloudItemLocally(const YDictionary* item)
{
    YSmartPtr<YMutableDictionary> query = keychainCloudVisible(item, false);
    YResult result = kYResultFail;
    if (localKeychain_ && keychainCloudIsEncrypted(item)) {
        YSmartPtr<YData> secret;
        if (decryptItem(item, &secret) != kYResultOK) {
            keychainCloudLog("cloud item data decryption failed");
        } else {
            YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionaryWithDictionary(query);
            attributes->setObjectForKey(secret, keychainCloudText(kYKeychainData));
            // Goes straight to the local keychain. This object's own addOrUpdate would write the
            // item back to the cloud under a new file name. The query carries no secret; the
            // attributes carry the decrypted one.
            result = localKeychain_->addOrUpdate(query, attributes);
        }
    }
    keychainCloudLog("saving new cloud item to local keychain, res %d", result);
}

// --- The primitives -----------------------------------------------------------------------------

YResult YKeychainCloud::copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
    if (syncing_) {
        // Without a cloud match the local keychain is asked, so items that are not mirrored are
        // still found.
        if (YMutableDictionary* item = firstCloudItem(YKeychainCloudItem::filteredAttributes(query))) {
            *attributes = keychainCloudVisible(item, false);
            return kYResultOK;
        }
    }
    return localKeychain_ ? localKeychain_->copyAttributes(query, attributes) : kYResultFail;
}

YResult YKeychainCloud::copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
    if (syncing_ && cloudItems_) {
        YSmartPtr<YMutableDictionary> filtered = YKeychainCloudItem::filteredAttributes(query);
        YSmartPtr<YMutableArray> found = YMutableArray::array();
        for (uint64_t i = 0; i < cloudItems_->count(); ++i) {
            YSmartPtr<YDictionary> item = YCast<YDictionary>(cloudItems_->objectAtIndex(i));
            if (YKeychainCloudItem::matches(item, filtered)) found->addObject(keychainCloudVisible(item, false));
        }
        // The two sources are not merged: one cloud match is enough for the cloud items alone to
        // be the answer, and the local keychain is asked only when there is none.
        if (found->count() > 0) {
            *items = found;
            return kYResultOK;
        }
    }
    return localKeychain_ ? localKeychain_->copyAllAttributes(query, items) : kYResultFail;
}

YResult YKeychainCloud::copyData(const YDictionary* query, YSmartPtr<YData>* data)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
    if (syncing_) {
        // Once a cloud item matches, its result is final. If it cannot be decrypted, that error is
        // returned and the local secret is not tried.
        if (YMutableDictionary* item = firstCloudItem(YKeychainCloudItem::filteredAttributes(query)))
            return decryptItem(item, data);
    }
    return localKeychain_ ? localKeychain_->copyData(query, data) : kYResultFail;
}

YResult YKeychainCloud::deleteItems(const YDictionary* query)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
    if (syncing_) removeCloudItems(YKeychainCloudItem::filteredAttributes(query));
    // The result is the local keychain's alone; how many cloud items went, or whether their files
    // could be removed, does not show in it.
    return localKeychain_ ? localKeychain_->deleteItems(query) : kYResultFail;
}

YResult YKeychainCloud::addOrUpdate(const YDictionary* query, const YDictionary* attributes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
    if (YResult checked = checkAttributes(attributes); checked != kYResultOK) return checked;
    if (syncing_) {
        YSmartPtr<YMutableDictionary> filteredQuery = YKeychainCloudItem::filteredAttributes(query);
        YSmartPtr<YMutableDictionary> changes = YKeychainCloudItem::filteredAttributes(attributes);
        YSmartPtr<YData> secret = changes->dataForKey(keychainCloudText(kYKeychainData));
        // Taken out so that the merge below cannot put the plain secret into the cloud item. It
        // comes back encrypted through encryptInto.
        changes->removeObjectForKey(keychainCloudText(kYKeychainData));
        // As the local keychain does, an update keeps what it is not given (the secret too).
        YMutableDictionary* previous = firstCloudItem(filteredQuery);
        // A copy, so the listed item is still intact if encryption fails. When no new secret is
        // given, the copy keeps the old encrypted one, which the same content key still opens.
        YSmartPtr<YMutableDictionary> item = previous ? YMutableDictionary::dictionaryWithDictionary(previous)
                                                      : YMutableDictionary::dictionary();
        // The update is stored as a new file with a new name, so the old path must not travel
        // along into its contents.
        item->removeObjectForKey(keychainCloudText(kYKeychainCloudItemPath));
        item->addEntriesFromDictionary(changes);
        // Encrypted before anything is removed: a failure changes neither keychain.
        if (secret && !encryptInto(item, secret)) return kYResultFail;
        // Removes each item the query matches, so several matches end up as the single one stored
        // next.
        removeCloudItems(filteredQuery);
        // Tested after the merge: if the new attributes no longer make it a product item, its
        // cloud copy is gone and it lives on in the local keychain only.
        if (YKeychainCloudItem::isProductItem(item)) storeCloudItem(item);
    }
    return localKeychain_ ? localKeychain_->addOrUpdate(query, attributes) : kYResultFail;
}

// --- Paths and item files -----------------------------------------------------------------------

YSmartPtr<YString> YKeychainCloud::pathInFolder(const YString* name) const
{
    // Strips slashes at both ends, so spellings of the same folder give the same path. "/a/b/"
    // with the name "x" gives "a/b/x", and "/" with "x" gives just "x".
    std::string folder = folder_ && folder_->UTF8String() ? folder_->UTF8String() : "";
    while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string leaf = keychainCloudUTF8(name);
    return keychainCloudText((folder.empty() ? leaf : folder + "/" + leaf).c_str());
}

bool YKeychainCloud::isItemPath(const YString* path) const
{
    if (!path) return false;
    YSmartPtr<YString> extension = path->pathExtension();
    // Rebuilding the path from its last part shows whether the file lies directly in the folder.
    // With folder "a", the path "a/sub/x" is rebuilt as "a/x", which differs, so files in
    // subfolders are not taken for items.
    return extension && extension->isEqualToString(itemExtension_) &&
           pathInFolder(path->lastPathComponent())->isEqualToString(path);
}

bool YKeychainCloud::isInfoPath(const YString* path) const
{
    if (!path) return false;
    YSmartPtr<YString> name = path->lastPathComponent();
    // The same test of place as for items: an info file in a subfolder or another folder does not
    // count.
    return name && name->isEqualToString(keychainCloudText(kYKeychainCloudInfoFile)) &&
           pathInFolder(name)->isEqualToString(path);
}

void YKeychainCloud::writeItemFile(const YString* path, const YData* data)
{
    // Also covers an item for which no file data could be made: nothing is written then.
    if (!storage_ || !data) return;
    // The storage is passed along with the call, so a write handed to the main thread goes to the
    // storage it was meant for even if setStorage has put another in place by then.
    if (YThread::isMainThread())
        writeOnMainThread(storage_, const_cast<YString*>(path), const_cast<YData*>(data));
    else
        YPerformOnMainThread(YMakeSelector(this, &YKeychainCloud::writeOnMainThread, storage_.get(),
                                           const_cast<YString*>(path), const_cast<YData*>(data)),
                             false);
}

void YKeychainCloud::removeItemFile(const YString* path)
{
    if (!storage_) return;
    if (YThread::isMainThread())
        removeOnMainThread(storage_, const_cast<YString*>(path));
    else
        YPerformOnMainThread(YMakeSelector(this, &YKeychainCloud::removeOnMainThread, storage_.get(),
                                           const_cast<YString*>(path)),
                             false);
}

void YKeychainCloud::writeOnMainThread(YCloudFileStorage* storage, YString* path, YData* data)
{
    // Uses its arguments only and takes no lock, so it does not depend on what the members hold
    // when it runs.
    if (storage->storeData(data, path) != kYResultOK) keychainCloudLog("failed to store %s", keychainCloudUTF8(path));
}

void YKeychainCloud::removeOnMainThread(YCloudFileStorage* storage, YString* path)
{
    if (storage->removeItem(path) != kYResultOK) keychainCloudLog("failed to remove %s", keychainCloudUTF8(path));
}
