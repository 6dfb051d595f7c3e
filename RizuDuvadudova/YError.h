#pragma once
// A result code with optional extra data, the form in which errors travel inside objects and
// callbacks. Immutable after construction.

#include "RizuDuvadudova/YObject.h"

class YDictionary;

// The user-info key of a text meant for people.
inline constexpr const char* kYErrorHumanReadableTag = "kYErrorHumanReadableTag";

class YError : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The user info (may be null) is retained.
    YError(YResult code, YDictionary* userInfo);
    ~YError() override;

    static YSmartPtr<YError> errorWithCode(YResult code, YDictionary* userInfo = nullptr);
    // Code -1 with the text under kYErrorHumanReadableTag.
    static YSmartPtr<YError> errorWithHumanReadableText(YString* text);

    void* cast(YClassName name) const override;
    // "<YError: <code>" then the user info's description, if any, then ">".
    YSmartPtr<YString> description() const override;

    YResult code() const { return code_; }
    YSmartPtr<YDictionary> userInfo() const;

    // The string stored under kYErrorHumanReadableTag, else the description.
    virtual YSmartPtr<YString> humanReadableDescription() const;

private:
    YResult code_;
    YSmartPtr<YDictionary> userInfo_;
};
