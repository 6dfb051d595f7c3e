#pragma once
// The one place that knows every application settings key with its type and default. It writes
// the missing defaults at start-up, stores values for the rest of the program and tells it about
// the change ("HVAppSettingsChanged"), relays changes made outside the process, and owns the
// preferences and advanced settings windows. Log tag "AppSettings".

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVAdvancedSettingsWindowController;
class HVAppSettingsWindowController;
class YAppSettings;
class YClassFactory;
class YNotification;

class HVAppSettingsController : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static void registerClass(YClassFactory* factory);
    // The factory's singleton, made on first use.
    static YSmartPtr<HVAppSettingsController> sharedController();

    // Writes the default of every key that is still absent and applies the rules of the keys
    // that hold a choice; synchronises the store once. Null: the shared store.
    static void registerDefaults(YAppSettings* settings = nullptr);

    // On the given store, with the windows and the shell of the given factory.
    HVAppSettingsController(YAppSettings* settings, YClassFactory* factory);
    ~HVAppSettingsController() override;
    void* cast(YClassName name) const override;

    // Store, synchronise, post "HVAppSettingsChanged"; every observer has run on return.
    void setBoolAndNotify(const YString* key, bool value);
    void setIntAndNotify(const YString* key, int32_t value);

    void showSettings();
    void showAdvancedSettings();
    void showSSHTunnels();
    void showRDGateways();
    void terminate();
    // Removes this controller's observations.
    void cancel() override;

    HVAppSettingsWindowController* settingsWindow() const { return settingsWindow_.get(); }
    HVAdvancedSettingsWindowController* advancedWindow() const { return advancedWindow_.get(); }

private:
    static YObject* createShared();
    void settingsChanged(YNotification* notification);
    void settingsChangedExternally(YNotification* notification);
    void repostOnMainThread();
    void storeAndNotify(const YString* key, bool isBool, int32_t value);
    YSmartPtr<YString> activeProfile() const;

    YSmartPtr<YAppSettings> settings_;
    YClassFactory* factory_; // outlives the instances it holds
    YSmartPtr<HVAppSettingsWindowController> settingsWindow_;
    YSmartPtr<HVAdvancedSettingsWindowController> advancedWindow_;
};
