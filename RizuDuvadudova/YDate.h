#pragma once
// An instant, stored as seconds since 1970-01-01 UTC and, beside them, as seconds since the
// reference date 2001-01-01 UTC, each exactly as the date was made: a date read from a property
// list (which counts from 2001) writes back bit for bit, and one made from a 1970 count gives that
// count back. Adding the 978307200-second offset to a double rounds, so neither count is derived
// from the other once made. Dates are equal when both counts are. Dates never change; arithmetic
// makes new ones.

#include "RizuDuvadudova/YObject.h"

class YString;

class YDate : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YDate() = default; // holds -1.0
    explicit YDate(double secondsSince1970)
        : seconds_(secondsSince1970), sinceReference_(secondsSince1970 - referenceDateOffset())
    {
    }
    YDate(double secondsSince1970, double secondsSinceReferenceDate)
        : seconds_(secondsSince1970), sinceReference_(secondsSinceReferenceDate)
    {
    }

    static double referenceDateOffset() { return 978307200.0; }

    static YSmartPtr<YDate> date(); // now
    static YSmartPtr<YDate> dateWithTimeIntervalSince1970(double seconds);
    static YSmartPtr<YDate> dateWithTimeIntervalSinceReferenceDate(double seconds);
    static YSmartPtr<YDate> dateWithTimeIntervalSince1904(double seconds);
    static YSmartPtr<YDate> dateWithTimeIntervalSinceNow(double seconds);
    static YSmartPtr<YDate> distantFuture();
    static YSmartPtr<YDate> dateWithComponents(int32_t day, int32_t month, int32_t year, int32_t hour,
                                               int32_t minute, int32_t second, bool utc);
    // "Sun, 06 Nov 1994 08:49:37 GMT" (the day with one digit or two); null when it does not parse.
    static YSmartPtr<YDate> dateWithHTTPString(const YString* text);
    // "2024-01-02T03:04:05Z", the date-time form of ISO 8601 in UTC; null when it does not parse.
    static YSmartPtr<YDate> dateWithISO8601String(const YString* text);
    // 0 with the seconds since 1970 stored, -1 when the text is no HTTP date (out untouched).
    static YResult parseHTTPString(const YString* text, double* secondsSince1970);

    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    // "YDate: Sun 6 Nov 1994 09:49:37" in local time.
    YSmartPtr<YString> description() const override;
    void* cast(YClassName name) const override;

    YSmartPtr<YDate> dateByAddingTimeInterval(double seconds) const;
    bool isEqualToDate(const YDate* other) const;
    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSinceReferenceDate() const { return sinceReference_; }
    double timeIntervalSince1904() const;
    double timeIntervalSinceNow() const;
    double timeIntervalSinceDate(const YDate* other) const;
    // 1 when later than other, -1 when earlier (by the 1970 count, then the 2001 one), 0 when
    // equal or either is NaN.
    int32_t compare(const YDate* other) const;
    YResult getComponents(bool utc, int32_t* day, int32_t* month, int32_t* year, int32_t* hour,
                          int32_t* minute, int32_t* second, int32_t* weekday) const;

    // "Sun, 06 Nov 1994 08:49:37 GMT": RFC 7231's fixed form, the day always two digits. Null
    // for an instant the calendar cannot express.
    YSmartPtr<YString> HTTPString() const;

private:
    double seconds_ = -1.0;
    double sinceReference_ = -1.0 - 978307200.0;
};
