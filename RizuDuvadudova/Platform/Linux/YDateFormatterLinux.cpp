/*
 * Turns dates into text through one ICU formatter that is opened with the object and closed with
 * it. A template replaces the formatter's pattern, and later formatting uses that pattern. Both
 * the pattern and the text are obtained in two calls, the first to learn the length and the second
 * to fill a buffer of that size.
 */
#include "RizuDuvadudova/Platform/Linux/YDateFormatterLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YString.h"

#include <unicode/udatpg.h>
#include <unicode/uloc.h>

#include <vector>

const YClassName YDateFormatterLinux::kClassName = "YDateFormatterLinux";

YDateFormatterLinux::YDateFormatterLinux()
{
    UErrorCode status = U_ZERO_ERROR;
    format_ = udat_open(UDAT_SHORT, UDAT_SHORT, uloc_getDefault(), nullptr, 0, nullptr, 0, &status);
    // A null format_ marks a failed open; the other methods check it, so setting a template does
    // nothing and formatting answers null.
    if (U_FAILURE(status)) format_ = nullptr;
}

YDateFormatterLinux::~YDateFormatterLinux()
{
    if (format_) udat_close(format_);
}

void YDateFormatterLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YDateFormatter::kClassName, &create,
                                                           1);
}

YObject* YDateFormatterLinux::create()
{
    return new YDateFormatterLinux;
}

void* YDateFormatterLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YDateFormatter::cast(name);
}

// The template lists the wanted fields, not their order or punctuation: ICU fits "yMMMd" to the
// locale, giving "MMM d, y" for US English. If any step fails, the earlier pattern stays in force.
void YDateFormatterLinux::setDateFormatTemplate(const YString* formatTemplate)
{
    if (!format_ || !formatTemplate) return;
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(uloc_getDefault(), &status);
    if (U_FAILURE(status)) return;
    const UChar* skeleton = reinterpret_cast<const UChar*>(formatTemplate->UTF16String());
    int32_t skeletonLength = static_cast<int32_t>(formatTemplate->length());
    int32_t length = udatpg_getBestPattern(generator, skeleton, skeletonLength, nullptr, 0, &status);
    // An overflow is the expected answer to the empty buffer and carries the needed length. The
    // status must be reset before the second call, because ICU functions return at once when
    // handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        std::vector<UChar> pattern(static_cast<size_t>(length) + 1);
        status = U_ZERO_ERROR;
        udatpg_getBestPattern(generator, skeleton, skeletonLength, pattern.data(), length + 1, &status);
        if (U_SUCCESS(status)) udat_applyPattern(format_, false, pattern.data(), length);
    }
    udatpg_close(generator);
}

YSmartPtr<YString> YDateFormatterLinux::stringFromDate(const YDate* date)
{
    if (!format_ || !date) return nullptr;
    // ICU counts milliseconds where the date gives seconds: 1.5 becomes 1500.0.
    UDate instant = date->timeIntervalSince1970() * 1000.0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = udat_format(format_, instant, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return nullptr;
    // The extra unit leaves room for the terminating NUL, which is not counted in length or passed
    // on to the string.
    std::vector<UChar> text(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    udat_format(format_, instant, text.data(), length + 1, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(text.data()),
                                         static_cast<uint64_t>(length));
}
