#pragma once
// The entry of a VNC server ("connectionTypeVNC"): the keys of the RFB protocol on top of the
// server entry base. It fixes their defaults, which of them go to the shared file, the device
// file or the keychain item, their form items and checks, and how URL or command parameters
// set them. The VNC client reads the entry through the accessors here and writes back what a
// server reports during a session (security types, encodings, displays, Apple capabilities);
// those session keys are in neither file.
//
// Only the credentials of the chosen security type reach the keychain item:
//   2 "vncPassword"; 30 "appleUsername"/"applePassword"; 113 "ultraUsername"/"ultraPassword";
//   259 "plainUsername"/"plainPassword". With type 31 or 32 nothing is stored.
//
// The preferred encodings are kept as [number, enabled] pairs and shown to readers as
// [name, enabled] pairs ("Zlib", "ZRLE", "ZlibHex", "Tight", "Hextile", "CoRRE", "RRE", "Ultra").

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class RFBSettings : public RFBServerSettings {
    Y_DECLARE_CLASS_NAME()
public:
    // The security types with a meaning of their own to the entry.
    static constexpr int32_t kSecurityTypeAsk = -1;
    static constexpr int32_t kSecurityTypeNone = 1;
    static constexpr int32_t kSecurityTypeVNC = 2;
    static constexpr int32_t kSecurityTypeApple = 30;
    static constexpr int32_t kSecurityTypeUltraMSLogon = 113;
    static constexpr int32_t kSecurityTypeVeNCryptPlain = 259;
    static constexpr uint32_t kAllDisplays = 0xFFFFFFFFu;

    RFBSettings();
    ~RFBSettings() override;
    void* cast(YClassName name) const override;

    // Registers the kind under "RFBServerSettings" (priority 1); the creator makes an empty entry.
    static void registerClass();
    static YObject* create();

    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;
    YSmartPtr<YMutableArray> validate() override;

    bool acceptsConnectionType(const YString* type) const override;
    void addSharedKeys(YMutableArray* keys) const override;
    void addDeviceKeys(YMutableArray* keys) const override;
    YSmartPtr<YObject> defaultValueForKey(const YString* key) const override;
    void importCredentials(const YDictionary* credentials) override;
    void exportCredentials(YMutableDictionary* credentials) const override;
    // False whatever the flag says for the Apple types 31 and 32.
    bool needStoreAuth() const override;
    void setNeedStoreAuth(bool store) override;
    YSmartPtr<YArray> secretKeys() const override;
    // Forgets the security type and the four passwords; the user names stay.
    void clearCredentials() override;
    // Without storing, drops the four passwords but keeps the security type and the user names,
    // so that choosing not to store a password never resets how the server is logged on to.
    void prepareCredentialsForSave() override;
    void applyURLParameters(const YDictionary* parameters) override;
    int64_t port() const override;
    void setPort(int32_t port) override;
    YSmartPtr<YString> accountName() const override;
    bool hasMultipleDisplays() const override;
    YSmartPtr<YArray> displayList() const override;
    void setDisplayList(const YArray* displays) override;
    // The identifier's 32 bits; kAllDisplays (as -1) when unset.
    int32_t activeDisplayID() const override;
    void setActiveDisplayID(int32_t displayID) override;
    YSmartPtr<YArray> displayTitles() const override;
    YSmartPtr<YString> protocolName() const override;
    void fillDefaults() override;

    // Encoding numbers and names; -1 and null for the ones the entry does not know.
    static YSmartPtr<YString> encodingName(int64_t number);
    static int32_t encodingNumber(const YString* name);

    // Security type and credentials (reads of secrets load the keychain item first).
    int32_t securityType() const;
    // A negative type removes the key.
    void setSecurityType(int32_t type);
    bool hasSecurityType() const;
    YSmartPtr<YString> vncPassword() const;
    bool hasVncPassword() const;
    YSmartPtr<YString> applePassword() const;
    YSmartPtr<YString> ultraPassword() const;
    YSmartPtr<YString> plainPassword() const;
    YSmartPtr<YString> appleUsername() const;
    YSmartPtr<YString> ultraUsername() const;
    YSmartPtr<YString> plainUsername() const;
    // Null removes.
    void setVncPassword(const YString* password);
    void setApplePassword(const YString* password);
    void setUltraPassword(const YString* password);
    void setPlainPassword(const YString* password);
    void setAppleUsername(const YString* username, const YString* password);
    void setUltraUsername(const YString* username, const YString* password);
    // The security type and its credentials of settings whose user chose to save them (nothing
    // otherwise), to be saved with these as the user's own choice.
    void takeCredentialsOf(const RFBSettings* other);
    void setPlainUsername(const YString* username, const YString* password);

    int64_t ardPort() const;
    void setArdPort(int64_t port);
    YSmartPtr<YString> serverType() const;
    // Through setValueForKey, so that the host system follows.
    void setServerType(const YString* type);
    bool isAppleServer() const;
    bool canScaleOnServer() const;
    void setHostOS(const YString* system);

    // [name, enabled] pairs; null removes.
    YSmartPtr<YArray> preferredEncodings() const;
    void setPreferredEncodings(const YArray* encodings);
    YSmartPtr<YArray> supportedSecurityTypes() const;
    void setSupportedSecurityTypes(const YArray* types);

    // What protected the sessions with a server, weakest first: nothing (the credentials' own
    // scheme at most), TLS without a checked identity, TLS with a certificate checked or accepted.
    static constexpr int32_t kSecurityLevelUnknown = -1;
    static constexpr int32_t kSecurityLevelNone = 0;
    static constexpr int32_t kSecurityLevelAnonymousTLS = 1;
    static constexpr int32_t kSecurityLevelCertificateTLS = 2;
    // The strongest level the server at `serverKey` ("host:port", the host in lower case, as its
    // pins are kept) has used in this entry's sessions, kept beside the pins; unknown when none
    // is kept or the kept value is not one of the levels.
    int32_t strongestSecurityLevel(const YString* serverKey) const;
    // Keeps the level for the server (an unknown level forgets it).
    void setStrongestSecurityLevel(const YString* serverKey, int32_t level);
    // The words the user sees for a level (anonymous TLS is "encrypted, identity not checked").
    static const char* securityLevelText(int32_t level);
    YSmartPtr<YArray> supportedEncodings() const;
    void setSupportedEncodings(const YArray* encodings);
    YSmartPtr<YNumber> preferredBpp() const;
    int32_t preferredBppValue() const;
    // Only 8, 16 and 32 are kept; anything else removes the key.
    void setPreferredBpp(const YNumber* bpp);

    YSmartPtr<YString> appleQualityLevel() const;
    void setAppleQualityLevel(const YString* level);
    YSmartPtr<YString> appleEncryptionMode() const;
    void setAppleEncryptionMode(const YString* mode);
    YSmartPtr<YString> appleDisplayType() const;
    // Null is ignored.
    void setAppleDisplayType(const YString* type);
    YSmartPtr<YString> vncKeyboardMode() const;
    void setVncKeyboardMode(const YString* mode);

    bool isAppleServerScalingEnabled() const;
    void setAppleServerScalingEnabled(bool flag);
    bool autoUpdateFramebuffer() const;
    void setAutoUpdateFramebuffer(bool flag);
    bool appleKeyboardModeSendClipboard() const;
    void setAppleKeyboardModeSendClipboard(bool flag);
    bool isDisplayTypeSupported() const;
    void setDisplayTypeSupported(bool flag);
    bool isAppleServer10_4() const;
    void setAppleServer10_4(bool flag);
    bool wantsCursorBitmap() const;
    void setWantsCursorBitmap(bool flag);
    bool wantsCursorPosition() const;
    void setWantsCursorPosition(bool flag);
    bool isFileTransferAvailable() const;
    void setFileTransferAvailable(bool flag);
    bool isDraggingAvailable() const;
    void setDraggingAvailable(bool flag);

private:
    // Stores or removes one secret after the stored ones are in, so that they never replace it.
    void setSecret(const YString* value, const char* key);
    void setStringDirect(const YString* value, const char* key);
    void setBoolDirect(bool flag, const char* key);
    void storeEncodings(YObject* value);
    void storeServerType(YObject* value);
    void applyCredentialParameters(const YDictionary* parameters);
};
