#pragma once
// Turns a date into user-visible text in the user's locale: by default the locale's short date
// and short time styles, or the locale's best pattern for a template of fields ("yMMMd").
// Made by the class factory under "YDateFormatter"; each platform registers one back end. An
// instance is used by one thread at a time.

#include "RizuDuvadudova/YObject.h"

class YClassFactory;
class YDate;
class YString;

class YDateFormatter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new formatter from the shared factory (or the given one); null when none is registered.
    static YSmartPtr<YDateFormatter> instance();
    static YSmartPtr<YDateFormatter> instanceWithFactory(YClassFactory* factory);
    static YSmartPtr<YDateFormatter> formatterWithTemplate(const YString* formatTemplate);

    void* cast(YClassName name) const override;

    // The format becomes the current locale's best pattern for the template's fields. A null or
    // unusable template leaves the format as it was.
    virtual void setDateFormatTemplate(const YString* formatTemplate) = 0;
    // Null for a null date.
    virtual YSmartPtr<YString> stringFromDate(const YDate* date) = 0;

protected:
    YDateFormatter() = default;
};
