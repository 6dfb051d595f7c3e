#pragma once
// Helpers of the entry kinds' tests: a key's value as text (read through the model, or as the
// entry's dictionary holds it), the credentials an entry exports as one sorted line, the checks'
// findings as "key<separator>errorKey" texts, and what a shell command prints.

#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/SettingsFormTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace settings_model_test {

using server_list_test::str;
using server_list_test::utf8;
using settings_form_test::strings;
using settings_form_test::textOf;

inline std::string read(const HVSettingsModel* settings, const char* key)
{
    return textOf(settings->valueForKey(str(key)));
}

inline std::string stored(const HVCommonSettings* settings, const char* key)
{
    return textOf(settings->dictionary()->objectForKey(str(key)));
}

// "key=value;" for every exported credential, in key order.
inline std::string exported(const RFBServerSettings* settings)
{
    YSmartPtr<YMutableDictionary> credentials = YMutableDictionary::dictionary();
    settings->exportCredentials(credentials);
    std::vector<std::string> keys = strings(credentials->allKeys());
    std::sort(keys.begin(), keys.end());
    std::string line;
    for (const std::string& key : keys)
        line += key + "=" + textOf(credentials->objectForKey(str(key.c_str()))) + ";";
    return line;
}

// One "key<separator>errorKey" text a finding, in the order given; "?" for anything else.
inline std::vector<std::string> errorKeys(const YArray* errors, const char* separator)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; errors && i < errors->count(); ++i) {
        const auto* error = YCastPtr<HVSettingsModelValidateError>(errors->objectAtIndex(i));
        result.push_back(error ? utf8(error->key) + separator + utf8(error->errorKey) : "?");
    }
    return result;
}

// What the command prints on its standard output (its errors are dropped).
inline std::string shell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

} // namespace settings_model_test
