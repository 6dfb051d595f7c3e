/*
 * Keeps the master password as a salted check value in the settings and decides whether the
 * current run is unlocked. setPassword derives a value through checkValue and stores it;
 * checkPassword parses the stored value and derives again with the salt and count found there. The
 * two flags are held in memory only, so each new controller starts locked when a password is set.
 * showRequester has to come before a successful check or a reset for either to set the unlocked
 * flag.
 */
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordRequesterController.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Crypto/YPBKDF2.h"

#include <openssl/crypto.h>

#include <string>
#include <vector>

namespace {

const char* const kHVMasterPasswordControllerTag = "MasterPassword";
// Written as the first field and compared on reading, so changing it makes every value already
// stored fail to parse.
const char* const kScheme = "pbkdf2-sha256";
// A stored count above this is damage (or an attempt to hang the start-up), not a setting.
const int64_t kMaximumIterations = 10000000;

// Reading, writing and removing all take the name from here, so they cannot drift apart.
YSmartPtr<YString> keyName() { return YString::stringWithUTF8String("masterPassword"); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Succeeds only for exactly length bytes, in either letter case. On a bad digit the output is left
// partly filled, so callers must use it only after true.
bool bytesOfHex(const std::string& text, size_t length, std::vector<uint8_t>& bytes)
{
    // This also bounds the indexing below: the last digit read is at 2 * length - 1.
    if (text.size() != 2 * length) return false;
    bytes.assign(length, 0);
    for (size_t i = 0; i < length; ++i) {
        int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // The first digit is the high half: "a3" gives 10 << 4 | 3, which is 163.
        bytes[i] = uint8_t(high << 4 | low);
    }
    return true;
}

// Meaningful only after parseCheck has returned true, because a failed parse may already have
// filled some fields.
struct StoredCheck {
    int32_t iterations = 0;
    std::vector<uint8_t> salt;
    std::vector<uint8_t> key;
};

// Parses "<scheme>$<iterations>$<salt hex>$<key hex>"; false for anything else.
bool parseCheck(const std::string& text, StoredCheck& check)
{
    // Splits at every '$' and keeps empty parts, so a trailing '$' yields a fifth part and the
    // value is rejected.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find('$', from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    // Digits only, and at most nine of them, so stoll below can neither throw nor overflow; signs
    // and spaces are refused as well.
    if (parts[1].empty() || parts[1].size() > 9 || parts[1].find_first_not_of("0123456789") != std::string::npos)
        return false;
    int64_t iterations = std::stoll(parts[1]);
    // Zero rounds are refused too. The upper limit fits in int32_t, so the cast below loses
    // nothing: "200000" passes and "10000001" does not.
    if (iterations < 1 || iterations > kMaximumIterations) return false;
    check.iterations = int32_t(iterations);
    // The salt must be 32 hex digits and the key 64, as set by the two length constants.
    return bytesOfHex(parts[2], HVMasterPasswordController::kSaltLength, check.salt) &&
           bytesOfHex(parts[3], HVMasterPasswordController::kKeyLength, check.key);
}

// Shared by setting and checking, so both encode the password and size the key the same way. Null
// when the password has no UTF-8 form.
YSmartPtr<YMutableData> derive(const YString* password, const void* salt, size_t saltLength, int32_t iterations)
{
    YSmartPtr<YData> bytes = password->dataUsingEncoding(kYStringEncodingUTF8);
    if (!bytes) return nullptr;
    YSmartPtr<YData> saltData = YData::dataWithBytes(salt, saltLength);
    return YPBKDF2::deriveKeySHA256(bytes, saltData, iterations, HVMasterPasswordController::kKeyLength);
}

} // namespace

const YClassName HVMasterPasswordController::kClassName = "HVMasterPasswordController";

void HVMasterPasswordController::registerClass(YClassFactory* factory)
{
    factory->registerClass(kClassName, &createShared);
}

YObject* HVMasterPasswordController::createShared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return new HVMasterPasswordController(YAppSettings::sharedSettings(), factory);
}

YSmartPtr<HVMasterPasswordController> HVMasterPasswordController::sharedController()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVMasterPasswordController>(factory->sharedInstance(true, kClassName)) : nullptr;
}

// Without a factory, requester_ stays null; showRequester allows for that.
HVMasterPasswordController::HVMasterPasswordController(YAppSettings* settings, YClassFactory* factory)
    : settings_(settings), factory_(factory)
{
    YLog(kHVMasterPasswordControllerTag, this, kYLogLevelDebug, "constructor.");
    if (factory_)
        requester_ = YCast<HVMasterPasswordRequesterController>(
            factory_->createInstance(true, HVMasterPasswordRequesterController::kClassName));
}

HVMasterPasswordController::~HVMasterPasswordController() = default;

void* HVMasterPasswordController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool HVMasterPasswordController::isPasswordSet() const
{
    // Looks only at presence, not at the format, so a damaged check value still counts as a
    // password and keeps the run locked.
    YSmartPtr<YString> stored = YAppSettings::stringForKey(settings_, keyName());
    return stored && stored->length() > 0;
}

bool HVMasterPasswordController::isUnlocked() const
{
    // Evaluated at each call, so removing the password opens the run at once, whatever the flags
    // say.
    if (!isPasswordSet()) return true;
    return requesterShown_ && unlocked_;
}

void HVMasterPasswordController::showRequester()
{
    if (requester_) requester_->showCentred();
    if (YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(factory_)) shell->activateApplication();
    // Set even when there is no requester window or shell, so a later correct password can still
    // unlock the run. Nothing here clears it again.
    requesterShown_ = true;
}

YSmartPtr<YString> HVMasterPasswordController::checkValue(const YString* password, const void* salt,
                                                          size_t saltLength, int32_t iterations)
{
    if (!password || !salt) return nullptr;
    YSmartPtr<YMutableData> key = derive(password, salt, saltLength, iterations);
    // A key of another length would produce a value that parseCheck refuses, so none is returned.
    if (!key || key->length() != size_t(kKeyLength)) return nullptr;
    YSmartPtr<YString> saltHex = YData::dataWithBytes(salt, saltLength)->hexString();
    YSmartPtr<YString> keyHex = key->hexString();
    if (!saltHex || !keyHex) return nullptr;
    return YString::stringWithFormat("%s$%d$%s$%s", kScheme, iterations, saltHex->UTF8String(), keyHex->UTF8String());
}

bool HVMasterPasswordController::checkPassword(const YString* password)
{
    YSmartPtr<YString> stored = YAppSettings::stringForKey(settings_, keyName());
    if (!password || !stored || stored->length() == 0) return false;
    StoredCheck check;
    const char* storedText = stored->UTF8String();
    if (!storedText || !parseCheck(storedText, check)) {
        YLog(kHVMasterPasswordControllerTag, this, kYLogLevelWarn, "stored check value is damaged; no password matches it.");
        return false;
    }
    // Uses the stored count, not kIterations, so values made with a different count still match
    // after that constant changes.
    YSmartPtr<YMutableData> key = derive(password, check.salt.data(), check.salt.size(), check.iterations);
    // The comparison below reads check.key.size() bytes from both buffers, so the lengths must
    // agree first.
    if (!key || key->length() != check.key.size()) return false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike memcmp.
    if (CRYPTO_memcmp(key->bytes(), check.key.data(), check.key.size()) != 0) return false;
    // A correct password given before the requester was shown returns true but leaves the run
    // locked.
    unlocked_ = requesterShown_;
    return true;
}

bool HVMasterPasswordController::setPassword(const YString* password)
{
    if (!settings_) return false;
    if (password && password->length() > 0) {
        uint8_t salt[kSaltLength];
        if (YRandom::fillRandomBytes(salt, sizeof salt) != kYResultOK) {
            YLog(kHVMasterPasswordControllerTag, this, kYLogLevelWarn, "no random salt; the master password stays as it was.");
            return false;
        }
        // The new value is complete before the store is touched, so a failed salt or derivation
        // leaves the old password in force.
        YSmartPtr<YString> value = checkValue(password, salt, sizeof salt, kIterations);
        if (!value) {
            YLog(kHVMasterPasswordControllerTag, this, kYLogLevelWarn, "key derivation failed; the master password stays as it was.");
            return false;
        }
        settings_->setObjectForKey(value, keyName());
    } else {
        settings_->removeObjectForKey(keyName());
    }
    // Storing and removing both end here, so either counts as done only once the settings have
    // been written.
    if (settings_->synchronize() != kYResultOK) {
        YLog(kHVMasterPasswordControllerTag, this, kYLogLevelWarn, "the settings file could not be written.");
        return false;
    }
    return true;
}

bool HVMasterPasswordController::resetCredentialsAndPassword()
{
    YLog(kHVMasterPasswordControllerTag, this, kYLogLevelDebug, "resetting credentials and master password.");
    YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(factory_);
    // Checked before anything changes: removing the password without wiping the credentials would
    // leave them open to whoever asked for the reset.
    if (!shell) {
        YLog(kHVMasterPasswordControllerTag, this, kYLogLevelWarn, "no server list to wipe; the master password stays.");
        return false;
    }
    // The wipe comes before the removal, so the password is still set while credentials remain.
    shell->forgetAllCredentials();
    bool removed = setPassword(nullptr);
    unlocked_ = requesterShown_;
    // Reports only whether the password removal was written; the credentials have been told to go
    // by then in either case.
    return removed;
}
