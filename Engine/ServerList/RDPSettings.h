#pragma once
// The entry of an RDP server ("connectionTypeRDP"): the "rdp." keys on top of the server entry
// base (port and credentials, desktop size and scale, performance switches, codecs, sound,
// printer and disk redirection, RemoteApp and start-up program, and an RD gateway given in the
// entry itself). It fixes their defaults, which of them go to the shared file, the device file
// or the keychain item, their form items and checks, and how URL or command parameters set
// them. The RDP session reads the entry through the typed reads of the settings model.
//
// The keychain item holds "rdpUsername", "rdpPassword" and "rdpDomain" while the entry stores
// its credentials, and "rdpGatewayUsername", "rdpGatewayPassword" and "rdpGatewayDomain" while
// the inline gateway is on and stores its own.

#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"

#include <cstdint>

class RDPSettings : public RFBServerSettings {
    Y_DECLARE_CLASS_NAME()
public:
    RDPSettings();
    ~RDPSettings() override;
    void* cast(YClassName name) const override;

    // Registers the kind under "RFBServerSettings" (priority 1); the creator makes an empty entry.
    static void registerClass();
    static YObject* create();

    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;
    YSmartPtr<YMutableArray> validate() override;

    bool acceptsConnectionType(const YString* type) const override;
    // The gateway's keys only while it is on, the RemoteApp keys only while RemoteApp is.
    void addSharedKeys(YMutableArray* keys) const override;
    void addDeviceKeys(YMutableArray* keys) const override;
    YSmartPtr<YObject> defaultValueForKey(const YString* key) const override;
    void importCredentials(const YDictionary* credentials) override;
    void exportCredentials(YMutableDictionary* credentials) const override;
    // True unless rdp.needStoreAuth holds a false number.
    bool needStoreAuth() const override;
    void setNeedStoreAuth(bool store) override;
    // The gateway this entry's own rdp.tsg keys describe, its secrets in the entry's keychain.
    YSmartPtr<RDGServerSettings> inlineGatewaySettings() const { return RDGServerSettings::gatewayFromInlineKeys(this); }
    YSmartPtr<YArray> secretKeys() const override;
    // Forgets both passwords and the kept certificate data.
    void clearCredentials() override;
    // Drops each password that is not to be stored.
    void prepareCredentialsForSave() override;
    void applyURLParameters(const YDictionary* parameters) override;
    int64_t port() const override;
    void setPort(int32_t port) override;
    // "DOMAIN\user", or the user alone without a domain; null without a user.
    YSmartPtr<YString> accountName() const override;
    YSmartPtr<YString> protocolName() const override;

    // The size the entry's desktop profile asks for: the custom width and height, or a fixed
    // profile's size. False, and the outputs untouched, for autofit, fullscreen or an unknown
    // profile.
    static bool desktopSizeForProfile(const HVSettingsModel* settings, int64_t* width, int64_t* height);
    // When the parameters hold a string under the name: stores the key as (its decimal reading
    // is not 0, an unreadable text reading 0) and answers true; else changes nothing.
    static bool applyBoolParameter(HVSettingsModel* settings, const YDictionary* parameters, const char* name,
                                   const char* key);

private:
    void applyCredentialParameters(const YDictionary* parameters);
    void applyDisplayParameters(const YDictionary* parameters);
    void applyGatewayParameters(const YDictionary* parameters);
    void applyChannelParameters(const YDictionary* parameters);
    void applyProgramParameters(const YDictionary* parameters);
};
