/*
 * Builds the localized sentences of the alerts about unsaved changes: the format is translated
 * first and the values are filled in afterwards, with message() taking its cause from reason().
 */
#include "Client/Desktop/Sources/Shell/HVSaveFailureText.h"

#include "RizuDuvadudova/YLocalizedString.h"

namespace {
const char* const kSaveFailureComment = "Alert - a change not saved";

// Gives formatting a valid string even for a null text, so a missing name leaves an empty gap.
const char* saveFailureUTF8(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "";
}
} // namespace

YSmartPtr<YString> HVSaveFailureText::title(const YString* onlyName, uint64_t count)
{
    // Only exactly one uses the name. Zero takes the counting form too, giving "0 computers were
    // not saved".
    if (count == 1)
        return YString::stringWithFormat(saveFailureUTF8(YLocalizedString("\u201C%s\u201D was not saved", kSaveFailureComment).get()),
                                         saveFailureUTF8(onlyName));
    return YString::stringWithFormat(saveFailureUTF8(YLocalizedString("%llu computers were not saved", kSaveFailureComment).get()),
                                     static_cast<unsigned long long>(count));
}

YSmartPtr<YString> HVSaveFailureText::reason(YResult result)
{
    // A result without words of its own falls through to its number, such as "(-1)".
    if (const char* words = YResultReason(result)) return YLocalizedString(words, kSaveFailureComment);
    return YString::stringWithFormat(saveFailureUTF8(YLocalizedString("an unexpected error occurred (%d)", kSaveFailureComment).get()),
                                     int(result));
}

YSmartPtr<YString> HVSaveFailureText::message(const YString* what, YResult result)
{
    YSmartPtr<YString> format = YLocalizedString(
        "%s: %s. The changes are kept while Halvane runs and are saved again with the next change or when "
        "Halvane quits.",
        kSaveFailureComment);
    return YString::stringWithFormat(saveFailureUTF8(format.get()), saveFailureUTF8(what), saveFailureUTF8(reason(result).get()));
}
