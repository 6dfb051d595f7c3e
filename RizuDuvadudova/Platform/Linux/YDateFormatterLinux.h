#pragma once
// The date formatter over ICU, in ICU's default locale and time zone (both taken from the
// environment: LC_ALL, LC_MESSAGES or LANG, and TZ).

#include "RizuDuvadudova/YDateFormatter.h"

#include <unicode/udat.h>

class YDateFormatterLinux : public YDateFormatter {
    Y_DECLARE_CLASS_NAME()
public:
    YDateFormatterLinux();
    ~YDateFormatterLinux() override;

    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;

    void setDateFormatTemplate(const YString* formatTemplate) override;
    YSmartPtr<YString> stringFromDate(const YDate* date) override;

private:
    UDateFormat* format_ = nullptr;
};
