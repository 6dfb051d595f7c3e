#pragma once
// The master password that guards the start of the application. Only a check value is kept,
// under the settings key "masterPassword": "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>",
// PBKDF2-HMAC-SHA-256 over the UTF-8 password with a new random 16-byte salt at every set and a
// 32-byte key. The run is unprotected (no password set), locked, or unlocked (a check succeeded
// after the requester was shown, or the reset ran). Main thread only. Log tag "MasterPassword";
// neither the password nor its check value is ever logged.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVMasterPasswordRequesterController;
class YAppSettings;
class YClassFactory;

class HVMasterPasswordController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kIterations = 200000;
    static constexpr int32_t kSaltLength = 16;
    static constexpr int32_t kKeyLength = 32;

    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVMasterPasswordController> sharedController();

    // On the given store, with the requester window and the shell of the given factory.
    HVMasterPasswordController(YAppSettings* settings, YClassFactory* factory);
    ~HVMasterPasswordController() override;
    void* cast(YClassName name) const override;

    // "masterPassword" holds a string of non-zero length.
    bool isPasswordSet() const;
    bool isUnlocked() const;
    void showRequester();
    // The start-up window the controller owns (null without one registered).
    HVMasterPasswordRequesterController* requester() const { return requester_.get(); }
    // True when a check value is stored and the password matches it; a success after the
    // requester was shown unlocks the run. A damaged check value never matches.
    bool checkPassword(const YString* password);
    // A non-empty password replaces the check value; null or empty removes it. False (and the
    // stored value unchanged) when no salt or key could be made or the store did not write.
    bool setPassword(const YString* password);
    // For a forgotten password: every stored credential is wiped, then the password removed.
    // False, with nothing changed, when there is no shell to wipe the credentials.
    bool resetCredentialsAndPassword();

    // The check value of the password with the given salt (for tests and the file format).
    static YSmartPtr<YString> checkValue(const YString* password, const void* salt, size_t saltLength,
                                         int32_t iterations);

private:
    static YObject* createShared();

    YSmartPtr<YAppSettings> settings_;
    YClassFactory* factory_; // outlives the instances it holds
    YSmartPtr<HVMasterPasswordRequesterController> requester_;
    bool unlocked_ = false;
    bool requesterShown_ = false;
};
