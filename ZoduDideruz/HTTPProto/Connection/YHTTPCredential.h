#pragma once
// A user name and password answering an authentication challenge; either may be null. The
// description names the user only.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YHTTPCredential : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPCredential(const YString* user, const YString* password);
    static YSmartPtr<YHTTPCredential> credentialWithUser(const YString* user, const YString* password);

    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> user() const { return user_; }
    YSmartPtr<YString> password() const { return password_; }

private:
    YSmartPtr<YString> user_;
    YSmartPtr<YString> password_;
};
