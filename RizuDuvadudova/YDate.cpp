/*
 * Builds instants from several epochs, calendar fields and two text formats, and turns them back
 * into intervals, fields and text. The parsers fill a broken-down UTC time and convert it to
 * seconds since 1970; text they refuse gives null, not a partial date. Calendar output starts from
 * the 2001 count, while the 1904 interval and differences between dates start from the 1970 count.
 * Equality and ordering look at both.
 */
#include "RizuDuvadudova/YDate.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDateComponents.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

#include <cmath>
#include <cstring>

const YClassName YDate::kClassName = "YDate";

YSmartPtr<YDate> YDate::date()
{
    return YMake<YDate>(YCurrentTime());
}
YSmartPtr<YDate> YDate::dateWithTimeIntervalSince1970(double seconds)
{
    return YMake<YDate>(seconds);
}
YSmartPtr<YDate> YDate::dateWithTimeIntervalSinceReferenceDate(double seconds)
{
    // Both counts are passed so that the given one is kept exactly; the one-argument constructor
    // would derive it again by a subtraction that can round.
    return YMake<YDate>(seconds + kYReferenceDateOffset, seconds);
}
YSmartPtr<YDate> YDate::dateWithTimeIntervalSince1904(double seconds)
{
    return YMake<YDate>(seconds - kY1904Offset);
}
YSmartPtr<YDate> YDate::dateWithTimeIntervalSinceNow(double seconds)
{
    return YMake<YDate>(YCurrentTime() + seconds);
}
YSmartPtr<YDate> YDate::distantFuture()
{
    // 1e21 seconds is far beyond the 2e15 limit of the calendar conversion, so HTTPString() gives
    // null for this date.
    return YMake<YDate>(YCurrentTime() + 1e21);
}

YSmartPtr<YDate> YDate::dateWithComponents(int32_t day, int32_t month, int32_t year, int32_t hour,
                                           int32_t minute, int32_t second, bool utc)
{
    const double sinceReference = YDateComponentsToTimeInterval(day, month, year, hour, minute, second, utc);
    return YMake<YDate>(sinceReference + kYReferenceDateOffset, sinceReference);
}

YSmartPtr<YDate> YDate::dateWithHTTPString(const YString* text)
{
    double seconds = 0;
    if (parseHTTPString(text, &seconds) != 0) return nullptr;
    return YMake<YDate>(seconds);
}

namespace {

// The integer value of a field, which must lie in [low, high]; text that is no number counts 0.
bool fieldInRange(const YString* field, int32_t low, int32_t high, int32_t* value)
{
    if (!field) return false;
    *value = field->intValue();
    // The value is stored before it is tested, so after a false result it may hold a number
    // outside the range.
    return *value >= low && *value <= high;
}

YSmartPtr<YArray> split(const YString* text, const char* separator)
{
    return text->componentsSeparatedByString(YString::stringWithUTF8String(separator));
}

} // namespace

// Splits at the comma, then at spaces, then at colons: "Sun, 06 Nov 1994 08:49:37 GMT" leaves the
// tokens 06, Nov, 1994, 08:49:37 and GMT. Fields collect in local variables and the output is
// written only after the zone has passed, which keeps it untouched on failure.
YResult YDate::parseHTTPString(const YString* text, double* secondsSince1970)
{
    if (!text) return -1;
    YSmartPtr<YArray> halves = split(text, ",");
    if (!halves || halves->count() != 2) return -1; // the weekday before the comma is not checked
    YSmartPtr<YString> rest = halves->stringAtIndex(1);
    if (!rest) return -1;
    // Without the trim, the space after the comma would give an empty first token and a count of
    // 6.
    YSmartPtr<YArray> tokens = split(rest->stringByTrimmingWhitespace(), " ");
    if (!tokens || tokens->count() != 5) return -1;

    struct tm components {};
    int32_t value = 0;
    if (!fieldInRange(tokens->stringAtIndex(0), 1, 31, &value)) return -1;
    components.tm_mday = value;
    YSmartPtr<YString> monthName = tokens->stringAtIndex(1);
    int month = -1;
    for (int i = 0; monthName && i < 12; ++i) {
        if (monthName->compareCString(kYMonthAbbreviations[i], kYStringEncodingUTF8) == 0) month = i;
    }
    if (month < 0) return -1;
    components.tm_mon = month;
    if (!fieldInRange(tokens->stringAtIndex(2), 0, 2199, &value)) return -1;
    components.tm_year = value - 1900;

    YSmartPtr<YString> time = tokens->stringAtIndex(3);
    YSmartPtr<YArray> fields = time ? split(time, ":") : nullptr;
    if (!fields || fields->count() != 3) return -1;
    if (!fieldInRange(fields->stringAtIndex(0), 0, 23, &components.tm_hour)) return -1;
    if (!fieldInRange(fields->stringAtIndex(1), 0, 59, &components.tm_min)) return -1;
    if (!fieldInRange(fields->stringAtIndex(2), 0, 59, &components.tm_sec)) return -1;

    YSmartPtr<YString> zone = tokens->stringAtIndex(4);
    if (!zone || zone->compareCString("GMT", kYStringEncodingUTF8) != 0) return -1;
    *secondsSince1970 = YMakeTimeUTC(&components);
    return 0;
}

namespace {

// The text must have at least count readable characters. Signs and spaces are refused, so " 7" is
// no two-digit number.
bool readDigits(const char* text, int count, int* value)
{
    *value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// The month must be 1 to 12, since it indexes the table. 1900 is no leap year but 2000 is, by the
// 100 and 400 rules.
int daysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

YSmartPtr<YDate> YDate::dateWithISO8601String(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    // Exactly "YYYY-MM-DDTHH:MM:SSZ".
    if (!utf8 || strlen(utf8) != 20) return nullptr;
    // Length 20 makes index 19 the last character, so these fixed positions and the digit reads
    // below stay inside the string.
    if (utf8[4] != '-' || utf8[7] != '-' || utf8[10] != 'T' || utf8[13] != ':' || utf8[16] != ':' ||
        utf8[19] != 'Z')
        return nullptr;
    int year, month, day, hour, minute, second;
    if (!readDigits(utf8, 4, &year) || !readDigits(utf8 + 5, 2, &month) || !readDigits(utf8 + 8, 2, &day) ||
        !readDigits(utf8 + 11, 2, &hour) || !readDigits(utf8 + 14, 2, &minute) ||
        !readDigits(utf8 + 17, 2, &second))
        return nullptr;
    // The month is tested before daysInMonth() uses it as an index, so this order matters. The
    // time fields need no lower bound because plain digits are never negative. 2023-02-29 is
    // refused here.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return nullptr;
    struct tm components {};
    components.tm_year = year - 1900;
    components.tm_mon = month - 1;
    components.tm_mday = day;
    components.tm_hour = hour;
    components.tm_min = minute;
    components.tm_sec = second;
    return YMake<YDate>(YMakeTimeUTC(&components));
}

bool YDate::isEqual(const YObject* other) const
{
    const YDate* date = YCastPtr<YDate>(other);
    return date && isEqualToDate(date);
}

uint64_t YDate::hash() const
{
    // The two zeros have different bit patterns, so both are hashed as 0.0. The 2001 count can be
    // left out, since equal dates share the 1970 count as well.
    const double seconds = seconds_ == 0.0 ? 0.0 : seconds_; // -0.0 equals 0.0
    uint64_t bits;
    memcpy(&bits, &seconds, sizeof bits);
    return bits;
}

YSmartPtr<YString> YDate::description() const
{
    // These defaults stand when the conversion fails, and they keep both table lookups valid:
    // month 1 gives index 0 and weekday 0 gives "Sun".
    int32_t day = 0, month = 1, year = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    getComponents(false, &day, &month, &year, &hour, &minute, &second, &weekday);
    return YString::stringWithFormat("YDate: %s %d %s %04d %02d:%02d:%02d", kYWeekdayAbbreviations[weekday],
                                     day, kYMonthAbbreviations[month - 1], year, hour, minute, second);
}

void* YDate::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YDate> YDate::dateByAddingTimeInterval(double seconds) const
{
    return YMake<YDate>(seconds_ + seconds, sinceReference_ + seconds);
}
bool YDate::isEqualToDate(const YDate* other) const
{
    return other && seconds_ == other->seconds_ && sinceReference_ == other->sinceReference_;
}
double YDate::timeIntervalSince1904() const
{
    return seconds_ + kY1904Offset;
}
double YDate::timeIntervalSinceNow() const
{
    return seconds_ - YCurrentTime();
}
// other must not be null here or in compare(), while isEqualToDate() accepts null and answers
// false.
double YDate::timeIntervalSinceDate(const YDate* other) const
{
    return seconds_ - other->seconds_;
}

int32_t YDate::compare(const YDate* other) const
{
    if (seconds_ > other->seconds_) return 1;
    if (seconds_ < other->seconds_) return -1;
    // Returning here keeps the 2001 counts from deciding the order when a 1970 count is NaN.
    if (seconds_ != other->seconds_) return 0; // NaN
    if (sinceReference_ > other->sinceReference_) return 1;
    if (sinceReference_ < other->sinceReference_) return -1;
    return 0;
}

YResult YDate::getComponents(bool utc, int32_t* day, int32_t* month, int32_t* year, int32_t* hour,
                             int32_t* minute, int32_t* second, int32_t* weekday) const
{
    // The conversion takes the instant between minute and second, so the arguments do not follow
    // this method's own order.
    return YTimeIntervalToDateComponents(utc, day, month, year, hour, minute, sinceReference_, second, weekday);
}

YSmartPtr<YString> YDate::HTTPString() const
{
    int32_t day, month, year, hour, minute, second, weekday;
    // The result has to be checked first: on failure the outputs are not written, and these
    // variables have no initial values to format or index with.
    if (getComponents(true, &day, &month, &year, &hour, &minute, &second, &weekday) != 0) return nullptr;
    return YString::stringWithFormat("%s, %02d %s %d %02d:%02d:%02d GMT", kYWeekdayAbbreviations[weekday],
                                     day, kYMonthAbbreviations[month - 1], year, hour, minute, second);
}
