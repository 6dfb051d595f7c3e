#pragma once
// The server-list entry of a computer that the user's cloud account lists. It stands for the
// computer, not for one protocol: for each way the computer can be reached (VNC, RDP or HVP on
// a port) it hands out a subsetting, an ordinary server entry that the server list reads from
// the subsetting's files or makes anew, and keeps it in its dictionary under "subsettings"
// followed by the connection's label until it is removed.
//
// The entry is made anew from every machine list and never written to a file of its own; its
// name and groups go back to the cloud account. It keeps a plain pointer to the list that made
// it (the list lives as long as the program's entries do); without one it hands out no
// subsettings.

#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

class HVServerInfo;
class HVServerInfoConnection;
class HVServerList;
class RFBServerSettings;

class HVCloudSettings : public HVCommonSettings {
    Y_DECLARE_CLASS_NAME()
public:
    // The entry of one cloud record: "serverUid" "uid" and the machine UID, its name, its
    // machine UID, the record as "scannedServerInfo" and the record's groups as "categories".
    static YSmartPtr<HVCloudSettings> createFromServerInfo(HVServerInfo* info, HVServerList* list);

    // An empty dictionary and the record's VNC, RDP and HVP offers, in the record's order.
    HVCloudSettings(const HVServerInfo* info, HVServerList* list);
    // Mutable copies of both (the offers themselves are shared).
    HVCloudSettings(const YDictionary* dictionary, const YArray* connections, HVServerList* list);
    ~HVCloudSettings() override;
    void* cast(YClassName name) const override;

    // A new entry whose subsettings are copies of this one's.
    YSmartPtr<YObject> copy() const override;
    // "errorServerName" for an empty name, then every subsetting's errors in connection order
    // (missing subsettings are made on the way).
    YSmartPtr<YMutableArray> validate() override;
    // The machine UID.
    YSmartPtr<YString> displayAddress() const override;
    // "VESK" and "FT" when the computer offers them, then the label of every other offer.
    YSmartPtr<YArray> shortTypeLabels() const override;
    // "windows", "macosx" or "linux" from the record's system word, else "other".
    YSmartPtr<YString> effectiveHostOS() const override;

    HVServerList* serverList() const { return list_; }
    void detachFromList() { list_ = nullptr; }
    YMutableArray* connections() const { return connections_; }

    // "subsettings" followed by the connection's label.
    static YSmartPtr<YString> subsettingsKey(const HVServerInfoConnection* connection);
    // The dictionary's value under the key when it is a server entry, else null.
    YSmartPtr<RFBServerSettings> subsettingForKey(const YString* key) const;
    // The kept subsetting, else the list's (read from its files, else new), kept from then on;
    // each time named after this entry. Null only without a list or for an offer of another
    // kind.
    YSmartPtr<RFBServerSettings> subsettingForConnection(const HVServerInfoConnection* connection);
    // Forgets the kept subsetting, so that the next request reads the files again.
    void removeSubsetting(const HVServerInfoConnection* connection);
    // The subsetting of every offer, in order.
    YSmartPtr<YMutableArray> subsettings();
    // The first HVP offer's subsetting, else the first VNC offer's; null with neither.
    YSmartPtr<RFBServerSettings> defaultSubsetting();

private:
    HVServerList* list_;
    YSmartPtr<YMutableArray> connections_;
};
