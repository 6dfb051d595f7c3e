/*
 * Each check answers whether an edit may stand as typed. On refusal the length and single-line
 * checks hand back, through the out-parameter when one is given, the text to show instead; the
 * number check only answers.
 */
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"

#include "ZoduDideruz/AppServices/YmSingleLineFormatter.h"

#include <cerrno>
#include <cstdlib>
#include <string>

bool HVTextFieldMaxLengthFormatter::isPartialStringValid(const YString* partial, YSmartPtr<YString>* shortened) const
{
    uint64_t length = partial ? partial->length() : 0;
    // A negative maximum sets no limit. Null counts as length 0 and passes here, so the cut below
    // has a text to work on.
    if (m_maxLength < 0 || length <= static_cast<uint64_t>(m_maxLength)) return true;
    if (shortened) *shortened = partial->substringToIndex(static_cast<uint64_t>(m_maxLength));
    return false;
}

bool HVTextFieldNumberFormatter::isPartialStringValid(const YString* partial) const
{
    if (!partial || partial->length() == 0) return true;
    if (static_cast<int64_t>(partial->length()) > maximumIntegerDigits_) return false;
    const char* text = partial->UTF8String();
    if (!text) return false;
    // strtoll reads as the scanner does: blanks, a sign, then digits.
    std::string copy(text);
    char* end = nullptr;
    // strtoll never clears errno, and an overflowing number comes back clamped to the largest
    // value, which the default maximum would let through; only ERANGE tells it apart.
    errno = 0;
    long long value = std::strtoll(copy.c_str(), &end, 10);
    if (end == copy.c_str()) return false;
    if (errno == ERANGE || value > maximum_) return false;
    return *end == '\0';
}

bool HVTextFieldSingleLineFormatter::isPartialStringValid(const YString* partial, YSmartPtr<YString>* joined) const
{
    YSmartPtr<YString> offered;
    YSmartPtr<YmSingleLineFormatter> rule = YMake<YmSingleLineFormatter>();
    if (rule->isPartialStringValid(partial, offered, nullptr)) return true;
    if (joined) *joined = offered;
    return false;
}
