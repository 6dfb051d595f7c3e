#pragma once
// What the multi-viewer's credential sheet tells its owner: the user's answer to the question
// on it, or that the question is cancelled, cancelled for every waiting computer, or skipped.

class YDictionary;

class HVMVSheetDelegate {
public:
    virtual ~HVMVSheetDelegate() = default;
    virtual void sheetCancel() = 0;
    virtual void sheetCancelAll() = 0;
    virtual void sheetSkip() = 0;
    // "selectedSecurityType", "username", "password", "storeAuth", "useTheseCredentials".
    virtual void sheetSecurityDataReady(YDictionary* data) = 0;
    virtual void sheetSessionSelected(bool virtualSession) = 0;
    // "passphrase", "storeAuth", "useTheseCredentials".
    virtual void sheetSSHKeyPassphraseReady(YDictionary* data) = 0;
    // "password", "storeAuth", "useTheseCredentials".
    virtual void sheetSSHPasswordReady(YDictionary* data) = 0;
    // "selectedAuthType", "username", "password", "storeAuth", "useTheseCredentials".
    virtual void sheetHVPAuthDataReady(YDictionary* data) = 0;
    // "sessionID".
    virtual void sheetHVPSessionSelected(YDictionary* data) = 0;
};
