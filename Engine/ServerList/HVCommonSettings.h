#pragma once
// The abstract base of every server-list entry that stands for a computer. Its one mutable
// dictionary of keys is the whole persistent state of the entry; it adds the keys every
// computer entry has (identity, name, groups, cloud machine, thumbnail privacy, the discovery
// record it came from) and the texts the lists show.
//
// Some accessors go to the dictionary directly and some through valueForKey and setValueForKey
// (so that subclasses may compute them); each says which. The two "scanned" keys hold objects
// that live in memory only and are never written to entry files.

#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

class HVServerInfo;
class HVServerInfoConnection;

class HVCommonSettings : public HVSettingsModel {
    Y_DECLARE_CLASS_NAME()
public:
    ~HVCommonSettings() override;
    void* cast(YClassName name) const override;

    // The dictionary's object for the key.
    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    // Stores the value, or removes the key for a null value; 0, or kYResultInvalidArguments
    // (nothing changed) for a null key.
    YResult setValueForKey(YObject* value, const YString* key) override;
    // The form that the first registered form model accepting the kind builds for this object;
    // an empty list when none accepts it.
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options) override;
    // The editors of "categoryUID", "categories", "name" and "privacy.storeThumbnail"; null
    // for any other key.
    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;

    // The address text shown in lists.
    virtual YSmartPtr<YString> displayAddress() const = 0;
    // Short badges naming the connection kind.
    virtual YSmartPtr<YArray> shortTypeLabels() const = 0;
    // "windows", "macosx", "linux" or "other".
    virtual YSmartPtr<YString> effectiveHostOS() const = 0;

    // Straight from the dictionary: the string under the key, null when absent or no string.
    YSmartPtr<YString> serverUid() const;
    YSmartPtr<YString> name() const;
    YSmartPtr<YString> connectionType() const;
    // Straight to the dictionary; null removes the key.
    void setServerUid(const YString* uid);
    void setName(const YString* name);
    void setCategories(const YArray* categories);
    // Stores the text of a new random GUID under "serverUid"; kYResultFail (nothing changed)
    // when no random GUID can be made.
    YResult generateServerUid();

    // The group UIDs: the "categories" array, else a one-element array of the older
    // "categoryUID" string, else an empty array.
    YSmartPtr<YArray> categories() const;
    // Appends each given string that the groups do not yet hold and stores the list under
    // "categories" through setValueForKey, also when nothing was added ("categoryUID" stays).
    YResult addCategories(const YArray* categories);

    // Through valueForKey and setValueForKey.
    YSmartPtr<YString> agentMachineUID() const;
    YResult setAgentMachineUID(const YString* uid);
    // "agent.useAgentKind" is "agent.useCloud".
    bool useCloud() const;

    // Straight from and to the dictionary: "privacy.storeThumbnail" as a shared boolean.
    bool storeThumbnail() const;
    void setStoreThumbnail(bool store);

    // The discovery record and the offer of it that the entry was made from; null when absent or
    // of another class. Null removes the key.
    YSmartPtr<HVServerInfo> scannedServerInfo() const;
    void setScannedServerInfo(HVServerInfo* info);
    YSmartPtr<HVServerInfoConnection> scannedServerInfoConnection() const;
    void setScannedServerInfoConnection(HVServerInfoConnection* connection);

    // The host system as lists show it: "Windows" with the scanned record's system name,
    // "macOS" with its version (a trailing ".0" dropped), "Linux", or the empty string.
    YSmartPtr<YString> hostOSDescription() const;
    // The short type labels joined with single spaces.
    YSmartPtr<YString> shortTypeLabel() const;

    // The entry's keys (borrowed).
    YMutableDictionary* dictionary() const { return dictionary_; }

protected:
    HVCommonSettings();
    // Takes the dictionary as the entry's state (retained); null gives an empty one.
    void setDictionary(YMutableDictionary* dictionary);

private:
    YSmartPtr<YMutableDictionary> dictionary_;
};
