#pragma once
// One group of the main window's sidebar: a stored group of the server list (kind 0) or the
// scanner of the computers around (kind 1). A scanner dictionary describes it; it owns at most
// one library scanner built from that dictionary, turns the library's result lists into
// found-computer records and hands them to its observers at most once a second, always the
// complete list. It is also the settings model of its own settings sheet.
//
// Everything runs on the main thread: the library scanner's events reach the scanner posted
// there, and the scanner's own events are posted bindings too. Time is the monotonic clock's, so
// tests move it by hand.

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YTimer.h"
#include "ZoduDideruz/NetScanner/YNetScanner.h"

#include <cstdint>

class HVServerList;
class YNetScannerServer;

class HVNetScanner : public HVSettingsModel {
    Y_DECLARE_CLASS_NAME()
public:
    // The dictionary's keys and the type values.
    static constexpr const char* kType = "kNetScannerType";
    static constexpr const char* kTypeStored = "kNetScannerTypeStored";
    static constexpr const char* kTypeUnified = "kNetScannerTypeUnified";
    static constexpr const char* kTypeBonjour = "kNetScannerTypeBonjour";
    static constexpr const char* kTypeLocalNetwork = "kNetScannerTypeLocalNetwork";
    static constexpr const char* kTypeNetBIOS = "kNetScannerTypeNetBIOS";
    static constexpr const char* kTypeNetworkRange = "kNetScannerTypeNetworkRange";
    static constexpr const char* kTypeNetworkNetmask = "kNetScannerTypeNetworkNetmask";
    static constexpr const char* kTypeNetworkAddress = "kNetScannerTypeNetworkAddress";
    static constexpr const char* kTypeInet = "kNetScannerTypeInet";
    static constexpr const char* kTypeQC = "kNetScannerTypeQC";
    static constexpr const char* kStoredCategoryUID = "kNetScannerStoredCategoryUID";
    static constexpr const char* kStoredCategoryName = "kNetScannerStoredCategoryName";
    // Form-model names.
    static constexpr const char* kModel = "kNetScannerModel";
    static constexpr const char* kModelMainParams = "kNetScannerModelMainParams";
    static constexpr const char* kModelAdditionalParams = "kNetScannerModelAdditionalParams";
    // The results are handed on at most this often, in seconds.
    static constexpr double kDeliveryInterval = 1.0;

    ~HVNetScanner() override;
    void* cast(YClassName name) const override;
    // Another scanner with the same uid (two without uid are equal too).
    bool isEqual(const YObject* other) const override;
    YSmartPtr<YString> description() const override;

    // Factories; each returns the scanner retained once. A dictionary of the stored type gives a
    // stored group with its category UID and name; any other type, or none, a local scanner.
    static YSmartPtr<HVNetScanner> createWithType(const YString* type, HVServerList* owner);
    static YSmartPtr<HVNetScanner> createWithDictionary(const YDictionary* dictionary, HVServerList* owner);
    static YSmartPtr<HVNetScanner> createBonjour(HVServerList* owner);
    static YSmartPtr<HVNetScanner> createStored(HVServerList* owner, const YString* categoryUID,
                                                const YString* categoryName);
    // The localised name of a type; "Halvane Cloud" is fixed and an unknown type is its own name.
    static YSmartPtr<YString> displayNameForType(const YString* type);

    // Builds the library scanner from the current dictionary (dropping the old one); the base
    // builds none.
    virtual void configureScanner();
    virtual YSmartPtr<YString> type() const = 0;
    virtual int32_t kind() const = 0;
    virtual YSmartPtr<YDictionary> scannerDictionary() const = 0;
    virtual bool isAvailable() = 0;
    // Builds a fresh library scanner and starts it, unless one is scanning already.
    virtual void start();
    // Stops the library scanner and drops held-back results; reports nothing.
    virtual void stop();
    // Rebuilds and rescans; without a library scanner it reports started, an empty list and
    // finished, so observers leave their scanning state. A Bonjour list is live: nothing.
    virtual void refresh();
    virtual YSmartPtr<YString> detailText() const;
    virtual bool canRefresh() const = 0;
    virtual bool isScanning() const;
    virtual YSmartPtr<YString> typeDisplayName() const;
    virtual YSmartPtr<YString> name() const;
    // What the list shows while it has no rows; null for nothing.
    virtual YSmartPtr<HVNetScannerForm> emptyListForm(const YString* filter, int64_t shownCount) = 0;
    virtual bool hasServers() const = 0;
    virtual bool isEditable() const;
    // The group's rows (server entries).
    virtual YSmartPtr<YArray> servers() = 0;

    // The base's settings model: no values, every write refused (-1), no form item, no errors.
    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YMutableArray> validate() override;

    // Stops and drops the library scanner and removes every binding of the three events.
    void detach();

    HVServerList* owner() const { return owner_; }
    YSmartPtr<YString> uid() const { return uid_; }
    YSmartPtr<YNetScanner> libraryScanner() const { return libraryScanner_; }

    // The handlers of the library scanner's events.
    void handleStarted(YNetScanner* scanner);
    void handleUpdated(YNetScanner* scanner, YArray* servers);
    void handleFinished(YNetScanner* scanner);
    // Hands on the held-back list, if any.
    void deliverPending();
    // The record of one library result.
    // The record of one library result; null for a result with neither name nor address.
    static YSmartPtr<HVServerInfo> serverInfoForServer(YNetScannerServer* server);

    YCallback<HVNetScanner*> onStarted;
    YCallback<HVNetScanner*, YArray*> onUpdated;
    YCallback<HVNetScanner*> onFinished;

protected:
    HVNetScanner(HVServerList* owner, const YString* uid);
    void setUid(const YString* uid) { uid_ = const_cast<YString*>(uid); }
    // Forgets the delivery state and the old library scanner (and its bindings).
    void dropLibraryScanner();
    // Takes the new library scanner and binds the handlers to it (posted, on the main thread).
    void adoptLibraryScanner(YNetScanner* scanner);
    void deliverDelayedTimerFired(YTimer* timer);

private:
    void invalidateDeliveryTimer();

    HVServerList* owner_;
    YSmartPtr<YString> uid_;
    YSmartPtr<YNetScanner> libraryScanner_;
    YSmartPtr<YTimer> deliveryTimer_;
    double lastDelivery_ = 0;
    YSmartPtr<YArray> pendingServers_;
};
