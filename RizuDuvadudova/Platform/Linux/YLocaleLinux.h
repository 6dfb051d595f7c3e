#pragma once
// The locale back end over the POSIX environment: the first entry of LANGUAGE, else the
// language of LC_ALL, LC_MESSAGES or LANG (the first that is set), in BCP 47 form.

#include "RizuDuvadudova/YLocale.h"

#include <string>

class YLocaleLinux : public YLocale {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;

    YSmartPtr<YString> preferredLanguageOfInstance() const override;

    // "de_DE.UTF-8" gives "de-DE", "pt_BR@euro" "pt-BR"; "C", "POSIX", "C.UTF-8" and nothing
    // give "" (no preference).
    static std::string languageTagFromLocaleName(const char* name);
};
