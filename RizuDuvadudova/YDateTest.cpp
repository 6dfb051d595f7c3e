/*
 * Tests dates as counts of seconds, as HTTP and ISO 8601 texts and as calendar fields. Where it
 * can, it takes the expected value from an independent source: Python and the date command run
 * through a shell, or the C library's localtime_r. Known literals cover the rest. The counts start
 * at different epochs, 1970, 2001 (the reference date) and 1904, so check which one a call uses
 * before changing a number.
 */
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDateComponents.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

std::string utf8(const YString* string)
{
    // A null string turns into a visible text, and the returned std::string is a copy that
    // outlives a temporary YString in the caller's expression.
    return string ? string->UTF8String() : "(null)";
}

// Standard output of a shell command, without the final newline.
std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot be started gives an empty text, which then fails the caller's
    // comparison.
    if (!pipe) return output;
    char buffer[256];
    // fgets stops after 255 characters, so a longer line arrives in pieces that are joined here.
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Instants around the edges that matter: the epochs, a leap day, single-digit days, before 1970.
const long long kInstants[] = {0,          784111777,    951782400, 978307200,
                               1704164645, 4102444799LL, -1,        -2208988800LL};

} // namespace

// Lines of output of a shell command.
std::vector<std::string> commandLines(const std::string& command)
{
    std::vector<std::string> lines;
    std::string output = runCommand(command);
    size_t start = 0;
    // The last line has no newline after it, so the end of the text closes it. "a\nb" gives two
    // lines, and an empty output gives one empty line, not none.
    while (start <= output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(YDate, HTTPStringMatchesPythonAndDate)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("date");
    std::string list;
    for (long long instant : kInstants)
        list += std::to_string(instant) + " ";
    // The newline inside the script is needed: Python does not allow a for statement after a
    // semicolon. What follows the -c script goes to sys.argv, so the instant -1 is not read as an
    // option.
    std::vector<std::string> python = commandLines(
        "python3 -c 'import email.utils, sys\nfor t in sys.argv[1:]: print(email.utils.formatdate(int(t), "
        "usegmt=True))' " +
        list);
    // An ASSERT, because the loop indexes python by the same i and a short output would be read
    // past its end.
    ASSERT_EQ(python.size(), std::size(kInstants));
    std::string ours;
    for (size_t i = 0; i < std::size(kInstants); ++i) {
        long long instant = kInstants[i];
        SCOPED_TRACE(instant);
        std::string http =
            utf8(YDate::dateWithTimeIntervalSince1970(static_cast<double>(instant))->HTTPString());
        EXPECT_EQ(http, python[i]);
        // LC_ALL=C keeps the day and month names English whatever the machine's locale.
        EXPECT_EQ(http, runCommand("LC_ALL=C date -u -d @" + std::to_string(instant) +
                                   " '+%a, %d %b %Y %H:%M:%S GMT'"));
        auto parsed = YDate::dateWithHTTPString(text(http.c_str()));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->timeIntervalSince1970(), static_cast<double>(instant));
        // The quotes keep each date, which contains spaces, a single shell argument.
        ours += " '" + http + "'";
    }
    // Python reads our texts back to the same instants.
    std::vector<std::string> back =
        commandLines("python3 -c 'import email.utils, sys\nfor t in sys.argv[1:]: "
                     "print(int(email.utils.parsedate_to_datetime(t).timestamp()))'" +
                     ours);
    ASSERT_EQ(back.size(), std::size(kInstants));
    for (size_t i = 0; i < std::size(kInstants); ++i)
        EXPECT_EQ(back[i], std::to_string(kInstants[i]));
}

TEST(YDate, FractionalInstantsRoundDownLikePython)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Negative fractions tell rounding down from cutting off: -0.5 must give 23:59:59 of the day
    // before, while cutting towards zero would give 00:00:00.
    const double instants[] = {-0.5, -1.25, -0.000001, -86400.75, 0.5, 0.999999, -2208988800.5, 1e9 + 0.75};
    std::string list;
    for (double instant : instants) {
        char text[40];
        // Seventeen significant digits are enough for Python to read back exactly the same double.
        std::snprintf(text, sizeof text, "%.17g ", instant);
        list += text;
    }
    std::vector<std::string> python = commandLines(
        "python3 -c 'import datetime, sys\nfor t in sys.argv[1:]: print((datetime.datetime(1970, 1, 1) + "
        "datetime.timedelta(seconds=float(t))).strftime(\"%a, %d %b %Y %H:%M:%S GMT\"))' " +
        list);
    ASSERT_EQ(python.size(), std::size(instants));
    for (size_t i = 0; i < std::size(instants); ++i) {
        SCOPED_TRACE(instants[i]);
        EXPECT_EQ(utf8(YDate::dateWithTimeIntervalSince1970(instants[i])->HTTPString()), python[i]);
    }
    EXPECT_EQ(utf8(YDate::dateWithTimeIntervalSince1970(-0.5)->HTTPString()), "Wed, 31 Dec 1969 23:59:59 GMT");
}

TEST(YDate, BothCountsKeptAsMade)
{
    // Each count comes back exactly as it was given, though the offset between them rounds.
    YSmartPtr<YDate> sinceReference = YDate::dateWithTimeIntervalSinceReferenceDate(1e-6);
    EXPECT_EQ(sinceReference->timeIntervalSinceReferenceDate(), 1e-6);
    EXPECT_EQ(sinceReference->timeIntervalSince1970(), 978307200.000001);
    YSmartPtr<YDate> since1970 = YDate::dateWithTimeIntervalSince1970(978307200.000001);
    EXPECT_EQ(since1970->timeIntervalSince1970(), 978307200.000001);
    // Near 978307200 neighbouring doubles lie 2^-23 (about 1.19e-7) apart, so the added 0.000001
    // is stored as 8 such steps, about 9.54e-7. Subtracting the offset gives that value, not 1e-6,
    // which is why the two dates differ below.
    EXPECT_EQ(since1970->timeIntervalSinceReferenceDate(), 978307200.000001 - 978307200.0);
    // The two are different instants at the reference count's precision.
    EXPECT_FALSE(sinceReference->isEqual(since1970));
    EXPECT_NE(sinceReference->compare(since1970), 0);
    EXPECT_TRUE(sinceReference->isEqual(YDate::dateWithTimeIntervalSinceReferenceDate(1e-6)));
    // The sum has to be made on the reference count; a trip through the 1970 count would lose the
    // last digits as above.
    EXPECT_EQ(sinceReference->dateByAddingTimeInterval(1)->timeIntervalSinceReferenceDate(), 1.000001);
    // 0.0 and -0.0 compare equal though their bits differ, so a hash of the raw bits would split
    // them.
    EXPECT_EQ(YDate::dateWithTimeIntervalSince1970(0.0)->hash(), YDate::dateWithTimeIntervalSince1970(-0.0)->hash());
}

TEST(YDate, HTTPStringKnownValueHasTwoDigitDay)
{
    auto date = YDate::dateWithTimeIntervalSince1970(784111777);
    EXPECT_EQ(utf8(date->HTTPString()), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(YDate, ParsesOneAndTwoDigitDays)
{
    // Extra spaces are accepted before the weekday, after the comma and at the end, and the
    // weekday's name is not checked: "Xyz" parses to the same instant.
    const char* forms[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sun, 6 Nov 1994 08:49:37 GMT",
                           "  Sun,   6 Nov 1994 08:49:37 GMT  ", "Xyz, 06 Nov 1994 08:49:37 GMT"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        double seconds = 0;
        ASSERT_EQ(YDate::parseHTTPString(text(form), &seconds), 0);
        EXPECT_EQ(seconds, 784111777.0);
    }
}

TEST(YDate, RejectsMalformedHTTPDates)
{
    // Most entries change one thing in a valid date. The month's case matters, a leap second (60)
    // is refused, the year 2200 is out of range, and the double space accepted after the comma is
    // refused between day and month.
    const char* bad[] = {
        "Sun, 06 Nov 1994 08:49:37 UTC",
        "Sun 06 Nov 1994 08:49:37 GMT",
        "Sun, 06 nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49 GMT",
        "Sun, 32 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 2200 08:49:37 GMT",
        "Sun, 06 Nov 1994 24:00:00 GMT",
        "Sun, 00 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:60:37 GMT",
        "Sun, 06 Nov 1994 08:49:60 GMT",
        "Sun, 06 Nov 1994 08:49:-1 GMT",
        "Sun, 06  Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 GMT x",
        "Sun, 06, Nov 1994 08:49:37 GMT",
        "",
        ",",
        "Sun, 06 Nov -1 08:49:37 GMT",
    };
    for (const char* form : bad) {
        SCOPED_TRACE(form);
        // A marker value: a failed parse must leave the caller's variable alone.
        double seconds = 42;
        EXPECT_EQ(YDate::parseHTTPString(text(form), &seconds), -1);
        EXPECT_EQ(seconds, 42); // untouched
        EXPECT_FALSE(YDate::dateWithHTTPString(text(form)));
    }
    EXPECT_FALSE(YDate::dateWithHTTPString(nullptr));
}

TEST(YDate, ReadsISO8601UTCDateTimes)
{
    HALVANE_REQUIRE_TOOL("python3");
    const char* good[] = {"2024-01-02T03:04:05Z", "2024-02-29T23:59:59Z", "1970-01-01T00:00:00Z",
                          "2001-01-01T00:00:00Z"};
    for (const char* form : good) {
        SCOPED_TRACE(form);
        auto date = YDate::dateWithISO8601String(text(form));
        ASSERT_TRUE(date);
        // Without the explicit UTC zone, timestamp() would take the parsed time as local time.
        std::string python = runCommand(
            std::string("python3 -c 'import datetime,sys; print(int(datetime.datetime.strptime(sys.argv[1], "
                        "\"%Y-%m-%dT%H:%M:%SZ\").replace(tzinfo=datetime.timezone.utc).timestamp()))' ") +
            form);
        EXPECT_EQ(std::to_string(static_cast<long long>(date->timeIntervalSince1970())), python);
    }
    EXPECT_EQ(YDate::dateWithISO8601String(text("2024-01-02T03:04:05Z"))->timeIntervalSince1970(),
              1704164645.0);

    // The form is fixed in width and digits. "+024" fills the four places of the year, so a number
    // reader that takes a sign would let it through, and 29 February is refused in 2023 though it
    // is accepted in 2024 above.
    const char* bad[] = {"2024-01-02T03:04:05",
                         "2024-13-02T03:04:05Z",
                         "2023-02-29T00:00:00Z",
                         "2024-01-02 03:04:05Z",
                         "2024-01-02T24:00:00Z",
                         "2024-01-00T03:04:05Z",
                         "2024-01-02T03:04:05ZZ",
                         "2024-1-02T03:04:05Z",
                         "+024-01-02T03:04:05Z",
                         "2024-01-02T03:04:5xZ",
                         "",
                         "2024-01-02T03:60:05Z"};
    for (const char* form : bad) {
        SCOPED_TRACE(form);
        EXPECT_FALSE(YDate::dateWithISO8601String(text(form)));
    }
    EXPECT_FALSE(YDate::dateWithISO8601String(nullptr));
}

TEST(YDate, EpochsAndArithmetic)
{
    EXPECT_EQ(YDate::referenceDateOffset(), 978307200.0);
    auto reference = YDate::dateWithTimeIntervalSinceReferenceDate(0);
    EXPECT_EQ(reference->timeIntervalSince1970(), 978307200.0);
    // From 1904 to 2001 there are 97 years with 25 leap days: 35430 days of 86400 seconds make
    // 3061152000.
    EXPECT_EQ(reference->timeIntervalSince1904(), 3061152000.0);
    EXPECT_EQ(YDate::dateWithTimeIntervalSince1904(3061152000.0)->timeIntervalSinceReferenceDate(), 0.0);
    // A date made without a value stands one second before 1970, not at an epoch or at the current
    // time.
    EXPECT_EQ(YMake<YDate>()->timeIntervalSince1970(), -1.0);

    auto later = reference->dateByAddingTimeInterval(90);
    EXPECT_EQ(later->timeIntervalSinceDate(reference), 90.0);
    EXPECT_EQ(later->compare(reference), 1);
    EXPECT_EQ(reference->compare(later), -1);
    EXPECT_EQ(reference->compare(reference), 0);
    auto notANumber = YDate::dateWithTimeIntervalSince1970(NAN);
    // NaN is neither before nor after anything, so compare gives 0 both ways; a 0 therefore does
    // not prove that two dates are the same instant.
    EXPECT_EQ(notANumber->compare(reference), 0);
    EXPECT_EQ(reference->compare(notANumber), 0);

    // Made from the other epoch, yet equal: 978307200 less the offset is exactly 0, with no
    // rounding.
    auto same = YDate::dateWithTimeIntervalSince1970(978307200.0);
    EXPECT_TRUE(reference->isEqual(same));
    EXPECT_TRUE(reference->isEqualToDate(same));
    EXPECT_EQ(reference->hash(), same->hash());
    EXPECT_FALSE(reference->isEqual(later));
    EXPECT_FALSE(reference->isEqual(text("2001")));
    EXPECT_FALSE(reference->isEqual(nullptr));
    EXPECT_EQ(reference->cast(YDate::kClassName), reference.get());
    EXPECT_EQ(reference->cast(YString::kClassName), nullptr);

    double now = YCurrentTime();
    // The clock moves on between the two readings, hence a tolerance of five seconds.
    EXPECT_NEAR(YDate::date()->timeIntervalSince1970(), now, 5);
    EXPECT_NEAR(YDate::dateWithTimeIntervalSinceNow(60)->timeIntervalSinceNow(), 60, 5);
    EXPECT_GT(YDate::distantFuture()->timeIntervalSinceNow(), 1e20);
}

TEST(YDate, CalendarComponents)
{
    int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    // The interval stands between the minute and second pointers and counts from 2001, so 0 is
    // midnight on 1 January 2001. The first argument chooses UTC (true) or local time (false).
    // Results whose pointer is null are left out, as the next call shows.
    ASSERT_EQ(YTimeIntervalToDateComponents(true, &day, &month, &year, &hour, &minute, 0, &second, &weekday),
              0);
    EXPECT_EQ((std::vector<int32_t>{day, month, year, hour, minute, second, weekday}),
              (std::vector<int32_t>{1, 1, 2001, 0, 0, 0, 1})); // a Monday

    // Instants are rounded down to whole seconds: half a second before 1970 is 1969-12-31 23:59:59.
    ASSERT_EQ(YTimeIntervalToDateComponents(true, &day, &month, &year, nullptr, nullptr, -978307200.5,
                                            &second, nullptr),
              0);
    EXPECT_EQ(year, 1969);
    EXPECT_EQ(second, 59);

    auto date = YDate::dateWithComponents(6, 11, 1994, 8, 49, 37, true);
    EXPECT_EQ(date->timeIntervalSince1970(), 784111777.0);
    ASSERT_EQ(date->getComponents(true, &day, &month, &year, &hour, &minute, &second, &weekday), 0);
    // Weekdays count from Sunday as 0, so this Sunday gives 0 and the Monday above gave 1.
    EXPECT_EQ((std::vector<int32_t>{day, month, year, hour, minute, second, weekday}),
              (std::vector<int32_t>{6, 11, 1994, 8, 49, 37, 0}));

    // Local time agrees with the C library's view of the same instant.
    time_t instant = 784111777;
    struct tm local {};
    localtime_r(&instant, &local);
    ASSERT_EQ(date->getComponents(false, &day, &month, &year, &hour, &minute, &second, &weekday), 0);
    EXPECT_EQ(hour, local.tm_hour);
    EXPECT_EQ(day, local.tm_mday);
    // struct tm counts months from 0 and years from 1900, while dateWithComponents takes the
    // calendar's own numbers, hence the additions.
    EXPECT_EQ(YDate::dateWithComponents(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                                        local.tm_min, local.tm_sec, false)
                  ->timeIntervalSince1970(),
              784111777.0);

    // Another marker: an interval too large for the calendar, or NaN, returns -1 and must not
    // write the day.
    day = 99;
    EXPECT_EQ(YTimeIntervalToDateComponents(true, &day, nullptr, nullptr, nullptr, nullptr, 1e300, nullptr,
                                            nullptr),
              -1);
    EXPECT_EQ(
        YTimeIntervalToDateComponents(true, &day, nullptr, nullptr, nullptr, nullptr, NAN, nullptr, nullptr),
        -1);
    EXPECT_EQ(day, 99);
    // With no calendar fields to print, the text is null rather than a made-up date.
    EXPECT_FALSE(YDate::dateWithTimeIntervalSince1970(1e300)->HTTPString());
}

TEST(YDate, DescriptionInLocalTime)
{
    auto date = YDate::dateWithTimeIntervalSince1970(784111777);
    time_t instant = 784111777;
    struct tm local {};
    localtime_r(&instant, &local);
    char expected[64];
    // The expected text follows the machine's time zone. The day is not padded, unlike in the HTTP
    // form: in UTC this reads "YDate: Sun 6 Nov 1994 08:49:37".
    snprintf(expected, sizeof expected, "YDate: %s %d %s %04d %02d:%02d:%02d",
             kYWeekdayAbbreviations[local.tm_wday], local.tm_mday, kYMonthAbbreviations[local.tm_mon],
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(utf8(date->description()), expected);
}
