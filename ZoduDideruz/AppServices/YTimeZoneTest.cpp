// The built-in time-zone tables against their sources (CLDR's windows-zones and bcp47 files read
// by Python, tzdata through Python's zoneinfo), the lookups over them and the filled record.

#include "ZoduDideruz/AppServices/YTimeZone.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/YTimeZoneGeneric.h"
#include "ZoduDideruz/AppServices/YTimeZoneInformation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using appservices::test::str;
using appservices::test::utf8;

using halvane::test::runOnBytes;
using halvane::test::runPython;

// A final newline adds no empty element: "a\nb\n" gives two lines. The tests below rely on this
// when they compare counts.
std::vector<std::string> lines(const std::string& output)
{
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

// Wraps the lookup so that the tests can compare plain strings; the temporary argument lives until
// the whole expression is done.
std::string windowsZone(const char* name)
{
    return utf8(YTimeZone::windowsZoneForZoneName(str(name).get()).get());
}

// Compares the compiled tables with the CLDR files entry by entry. Order matters as well as
// content, because the lookups return the first match.
TEST(YTimeZone, TheTablesHoldCLDRsPairsAndAliasGroupsInTheirOrder)
{
    // One run prints both kinds of entry, marked "P" for a mapping pair and "A" for an alias
    // group. Aliases without a blank are left out, since a single name forms no group.
    const std::string script = "import xml.etree.ElementTree as ET\n"
                               "c = \"/usr/share/unicode/cldr/common/\"\n"
                               "for z in ET.parse(c + \"supplemental/windowsZones.xml\").iter(\"mapZone\"):\n"
                               "    print(\"P\", z.get(\"other\") + \"|\" + z.get(\"type\"))\n"
                               "for t in ET.parse(c + \"bcp47/timezone.xml\").iter(\"type\"):\n"
                               "    a = t.get(\"alias\")\n"
                               "    if a and \" \" in a: print(\"A\", a)\n";
    std::vector<std::string> pairs, groups;
    for (const std::string& line : lines(runPython(script, {}))) {
        // The two-character mark is cut off, which leaves "key|names" here and the blank-separated
        // group in the next line.
        if (line.rfind("P ", 0) == 0) pairs.push_back(line.substr(2));
        if (line.rfind("A ", 0) == 0) groups.push_back(line.substr(2));
    }
    // Without this check, missing data would show up just as a confusing difference in counts.
    ASSERT_FALSE(pairs.empty()) << "no CLDR data (unicode-cldr-core)";
    // The sizes must agree before the loop, which indexes the built-in table up to the size of the
    // CLDR list.
    ASSERT_EQ(YTimeZone::windowsZoneMappingCount(), pairs.size());
    ASSERT_EQ(kYTimeZoneMappingCount, pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(std::string(kYTimeZoneMapping[i].key) + "|" + kYTimeZoneMapping[i].names, pairs[i]) << i;
    ASSERT_EQ(kYTimeZoneAliasGroupCount, groups.size());
    for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(kYTimeZoneAliasGroups[i], groups[i]) << i;
}

// Covers both steps of the name lookup, the reverse lookup from a key, and the answers for names
// the tables do not hold.
TEST(YTimeZone, NamesMapDirectlyOrThroughTheirAliasGroup)
{
    EXPECT_EQ(windowsZone("America/Los_Angeles"), "Pacific Standard Time");
    EXPECT_EQ(windowsZone("America/Anchorage"), "Alaskan Standard Time");
    EXPECT_EQ(windowsZone("America/Sitka"), "Alaskan Standard Time");
    // The reverse lookup stops at the key's first pair, so it names Anchorage alone although Sitka
    // maps to the same key.
    EXPECT_EQ(utf8(YTimeZone::zoneNamesOfWindowsZone(str("Alaskan Standard Time").get()).get()),
              "America/Anchorage");
    EXPECT_EQ(utf8(YTimeZone::zoneNamesOfWindowsZone(str("No Such Standard Time").get()).get()), "");
    EXPECT_EQ(utf8(YTimeZone::zoneNamesOfWindowsZone(nullptr).get()), "");

    // Not in the mapping: its alias group holds the name the mapping uses.
    EXPECT_EQ(windowsZone("Asia/Kolkata"), "India Standard Time");
    YSmartPtr<YArray> group = YTimeZone::aliasGroupOfZoneName(str("Asia/Kolkata").get());
    // The count is asserted first because the next lines read elements 0 and 1.
    ASSERT_EQ(group->count(), 2u);
    EXPECT_EQ(utf8(group->objectAtIndexAs<YString>(0).get()), "Asia/Calcutta");
    EXPECT_EQ(utf8(group->objectAtIndexAs<YString>(1).get()), "Asia/Kolkata");

    // None of these equals a whole list entry; the last one differs from a real name by its
    // trailing blank alone. Each has no Windows key and comes back as the sole member of its own
    // group.
    for (const char* unknown : {"No/Such_Zone", "<+03>-3", "", "Pacific", "America/Los_Angeles "}) {
        EXPECT_EQ(windowsZone(unknown), "") << unknown;
        YSmartPtr<YArray> alone = YTimeZone::aliasGroupOfZoneName(str(unknown).get());
        ASSERT_EQ(alone->count(), 1u);
        EXPECT_EQ(utf8(alone->objectAtIndexAs<YString>(0).get()), unknown);
    }
    EXPECT_EQ(windowsZone(nullptr), "");
}

// Expected values for one table row. The daylight flag also tells whether the row should have
// rules.
struct TellingRow {
    const char* key;
    int32_t bias;
    bool daylight;
    const char* displayName;
};

// Checks selected rows by value, then names that differ from their key, then the fallback for keys
// that match no row.
TEST(YTimeZoneInformation, TellingRowsAndNames)
{
    // Biases count minutes from local time to UTC, so zones west of UTC are positive: UTC-12 gives
    // 720, and UTC+05:30 gives -(5 * 60 + 30) = -330. The rows include both ends of the table's
    // range.
    const TellingRow rows[] = {
        {"Dateline Standard Time", 720, false, "(UTC-12:00) International Date Line West"},
        {"Pacific Standard Time", 480, true, "(UTC-08:00) Pacific Time (US & Canada)"},
        {"India Standard Time", -330, false, "(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi"},
        {"Samoa Standard Time", -780, true, "(UTC+13:00) Samoa"},
        {"Line Islands Standard Time", -840, false, "(UTC+14:00) Kiritimati Island"},
    };
    for (const TellingRow& row : rows) {
        YSmartPtr<YTimeZoneInformation> info = YTimeZoneInformation::informationForZone(row.key);
        EXPECT_EQ(info->bias(), row.bias) << row.key;
        EXPECT_EQ(info->supportsDaylight(), row.daylight) << row.key;
        EXPECT_EQ(utf8(info->displayName().get()), row.displayName);
        // A zone has rules exactly when it supports daylight saving.
        EXPECT_EQ(info->rules()->count() > 0, row.daylight) << row.key;
    }
    EXPECT_EQ(YTimeZoneInformation::informationForZone("Pacific Standard Time")->rules()->count(), 2u);

    // A key is not necessarily the standard name: "Israel Standard Time" is shown as "Jerusalem
    // Standard Time". Zones without daylight saving may repeat one name in both places.
    const char* const names[][3] = {
        {"Pacific Standard Time", "Pacific Standard Time", "Pacific Daylight Time"},
        {"UTC-11", "UTC-11", "UTC-11"},
        {"UTC", "Coordinated Universal Time", "Coordinated Universal Time"},
        {"Israel Standard Time", "Jerusalem Standard Time", "Jerusalem Daylight Time"},
    };
    for (const auto& [key, standard, daylight] : names) {
        YSmartPtr<YTimeZoneInformation> info = YTimeZoneInformation::informationForZone(key);
        EXPECT_EQ(utf8(info->standardName().get()), standard);
        EXPECT_EQ(utf8(info->daylightName().get()), daylight);
    }

    // Keys match exactly; anything else is the row-less information.
    for (const char* key : {"pacific standard time", "Pacific Standard Time ", "", static_cast<const char*>(nullptr)}) {
        YSmartPtr<YTimeZoneInformation> info = YTimeZoneInformation::informationForZone(key);
        EXPECT_EQ(info->bias(), 0);
        EXPECT_FALSE(info->supportsDaylight());
        EXPECT_EQ(utf8(info->displayName().get()), "Client Local Time");
        EXPECT_EQ(utf8(info->standardName().get()), "Client Local Time");
        EXPECT_EQ(utf8(info->daylightName().get()), "Client Local Time");
        EXPECT_EQ(info->rules()->count(), 0u);
    }
    // The cast selects the YString overload, which answers null with null; the text overload in
    // the loop above answers it with the row-less information.
    EXPECT_EQ(YTimeZoneInformation::informationForZone(static_cast<const YString*>(nullptr)), nullptr);
}

// Fills one record several times, with and without a rule and for zones with and without daylight
// saving, to show when dates and daylight bias are written.
TEST(YTimeZoneInformation, TheRecordTakesDatesOnlyFromARuleOfADaylightZone)
{
    YSmartPtr<YTimeZoneInformation> pacific = YTimeZoneInformation::informationForZone("Pacific Standard Time");
    YSmartPtr<YTimeZoneRule> rule = pacific->rules()->ruleForUnixTime(1718000000); // June 2024
    ASSERT_TRUE(rule);
    YTimeZoneRecord record;
    // The non-zero pattern exposes any byte that fillRecord fails to write; the checks for
    // StandardBias and for the end of StandardName depend on it.
    std::memset(&record, 0x55, sizeof(record));
    pacific->fillRecord(&record, rule.get());
    EXPECT_EQ(record.Bias, 480);
    EXPECT_STREQ(record.StandardName, "Pacific Standard Time");
    EXPECT_STREQ(record.DaylightName, "Pacific Daylight Time");
    // Year 0 marks recurring dates: the first Sunday of November and the second Sunday of March,
    // both at 02:00 local time.
    const YSystemTime november = {0, 11, 0, 1, 2, 0, 0, 0}, march = {0, 3, 0, 2, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&record.StandardDate, &november, sizeof(november)), 0);
    EXPECT_EQ(std::memcmp(&record.DaylightDate, &march, sizeof(march)), 0);
    EXPECT_EQ(record.StandardBias, 0);
    // The rule's delta is 60 minutes, and the record holds it negated.
    EXPECT_EQ(record.DaylightBias, -60);
    // Past the names' NUL everything is cleared.
    EXPECT_EQ(record.StandardName[63], 0);

    const YSystemTime zero = {};
    YSmartPtr<YTimeZoneInformation> arizona = YTimeZoneInformation::informationForZone("US Mountain Standard Time");
    // The Pacific rule is passed on purpose to a zone without daylight saving, which must ignore
    // it. The record still holds Pacific dates from the previous call, so the zeros below also
    // prove that it was cleared.
    arizona->fillRecord(&record, rule.get());
    EXPECT_EQ(record.Bias, 420);
    EXPECT_STREQ(record.StandardName, "US Mountain Standard Time");
    EXPECT_EQ(std::memcmp(&record.StandardDate, &zero, sizeof(zero)), 0);
    EXPECT_EQ(std::memcmp(&record.DaylightDate, &zero, sizeof(zero)), 0);
    EXPECT_EQ(record.DaylightBias, 0);
    // The opposite case: the zone supports daylight saving, but there is no rule to take dates
    // from.
    pacific->fillRecord(&record, nullptr);
    EXPECT_EQ(record.Bias, 480);
    EXPECT_EQ(std::memcmp(&record.DaylightDate, &zero, sizeof(zero)), 0);
    EXPECT_EQ(record.DaylightBias, 0);

    // Names are cut to 63 characters; what is not ASCII becomes "?".
    const std::string longName(70, 'n');
    // The two bytes c3 ab form one character: the first becomes "?" and the second is skipped, so
    // "?" appears once. The null rule pointer is fine because the rule count is 0.
    const YTimeZoneTableRow row = {"Long", 60, 0, "(UTC-01:00) Long", longName.c_str(), "Zo\xc3\xab Time", nullptr, 0};
    YMake<YTimeZoneInformation>(row)->fillRecord(&record, nullptr);
    EXPECT_EQ(std::string(record.StandardName), longName.substr(0, 63));
    EXPECT_STREQ(record.DaylightName, "Zo? Time");
}

// Probes both ends of each period, first with the two Pacific rules and then with rules that leave
// a gap.
TEST(YTimeZoneRuleArray, ARuleIsFoundAtExactlyItsStartAndItsEnd)
{
    YSmartPtr<YTimeZoneRuleArray> pacific =
        YTimeZoneInformation::informationForZone("Pacific Standard Time")->rules();
    ASSERT_EQ(pacific->count(), 2u);
    YSmartPtr<YTimeZoneRule> first = pacific->objectAtIndexAs<YTimeZoneRule>(0);
    YSmartPtr<YTimeZoneRule> second = pacific->objectAtIndexAs<YTimeZoneRule>(1);
    // The first rule is open towards the past and the second towards the future, so the table's
    // outermost ticks must each find one.
    EXPECT_EQ(first->startTicks(), kYTimeZoneOpenStartTicks);
    EXPECT_EQ(second->endTicks(), kYTimeZoneOpenEndTicks);
    EXPECT_EQ(pacific->ruleForTicks(0).get(), first.get());
    EXPECT_EQ(pacific->ruleForTicks(first->endTicks()).get(), first.get());
    EXPECT_EQ(pacific->ruleForTicks(second->startTicks()).get(), second.get());
    EXPECT_EQ(pacific->ruleForTicks(kYTimeZoneOpenEndTicks).get(), second.get());
    // One tick past the last end belongs to no rule, which shows that the range check has an upper
    // limit.
    EXPECT_EQ(pacific->ruleForTicks(kYTimeZoneOpenEndTicks + 1), nullptr);

    // Explicit rules with a gap between them; seconds since 1970 in whole ticks.
    const YSystemTime date = {0, 4, 0, 1, 2, 0, 0, 0};
    const int64_t from = 1000000000, to = 1500000000;
    YSmartPtr<YTimeZoneRuleArray> rules = YMake<YTimeZoneRuleArray>();
    rules->addObject(YMake<YTimeZoneRule>(YTimeZoneRuleArray::ticksOfUnixTime(from),
                                          YTimeZoneRuleArray::ticksOfUnixTime(to), 30, date, date).get());
    // The second rule starts ten seconds after the first ends, so to + 5 falls between them and
    // finds nothing.
    rules->addObject(YMake<YTimeZoneRule>(YTimeZoneRuleArray::ticksOfUnixTime(to + 10), kYTimeZoneOpenEndTicks, 60,
                                          date, date).get());
    EXPECT_EQ(YTimeZoneRuleArray::ticksOfUnixTime(from), 631355968000000000ULL);
    // One second before the start is already outside, while the start itself and the end are
    // inside.
    EXPECT_EQ(rules->ruleForUnixTime(from - 1), nullptr);
    EXPECT_EQ(rules->ruleForUnixTime(from)->daylightDelta(), 30);
    EXPECT_EQ(rules->ruleForUnixTime(to)->daylightDelta(), 30);
    EXPECT_EQ(rules->ruleForUnixTime(to + 5), nullptr);
    EXPECT_EQ(rules->ruleForUnixTime(to + 10)->daylightDelta(), 60);
    // This time lies before year 1, which begins at -62135596800 seconds. It becomes tick 0, and
    // both rules here start later.
    EXPECT_EQ(rules->ruleForUnixTime(-70000000000LL), nullptr);
    // The present lies after the second rule's start in 2017, and that rule runs to the table's
    // open end.
    EXPECT_EQ(rules->currentRule()->daylightDelta(), 60);
}

// The local date a recurring SYSTEMTIME names in a year, as "month-day-hour-minute-second".
std::string dateInYear(const YSystemTime& date, int year)
{
    using namespace std::chrono;
    // The search for the date starts from the first day of the month. For November 2024 that is a
    // Friday, weekday 5.
    year_month_day first{std::chrono::year(year), month(date.month), day(1)};
    unsigned firstWeekday = weekday(sys_days(first)).c_encoding();
    // The first matching weekday comes from the remainder, and full weeks are added after it. For
    // the first Sunday of November 2024, 1 + (0 + 7 - 5) % 7 + 0 = 3. Adding 7 before subtracting
    // keeps the unsigned value from wrapping.
    unsigned dayOfMonth = 1 + (date.dayOfWeek + 7 - firstWeekday) % 7 + (date.day - 1) * 7;
    // Day 5 means the last such weekday, which may overshoot the month: the last Sunday of October
    // 2024 first comes out as 6 + 28 = 34, and the loop after this line takes it back to 27.
    unsigned length = unsigned(year_month_day_last(std::chrono::year(year), month_day_last(month(date.month))).day());
    while (dayOfMonth > length) dayOfMonth -= 7;
    // Numbers are not padded, so 3 November at 02:00 reads "11-3-2-0-0"; the caller compares this
    // text with the script's answer as it stands.
    return std::to_string(date.month) + "-" + std::to_string(dayOfMonth) + "-" + std::to_string(date.hour) + "-" +
           std::to_string(date.minute) + "-" + std::to_string(date.second);
}

uint64_t ticksOfYearStart(int year)
{
    using namespace std::chrono;
    // Midnight UTC on 1 January, not local midnight in the zone being tested.
    int64_t seconds = duration_cast<std::chrono::seconds>(
                          sys_days(year_month_day{std::chrono::year(year), month(1), day(1)}).time_since_epoch())
                          .count();
    return YTimeZoneRuleArray::ticksOfUnixTime(seconds);
}

// Sends every row's zone to a Python script and compares its yearly transitions with the rules
// found through the normal lookup.
TEST(YTimeZoneRuleArray, EveryRowsRulesNameTheTransitionsZoneinfoGivesFrom2020To2039)
{
    // Each row against its own zone, the one of its first mapping pair (CLDR's "001" entry).
    std::string input;
    for (size_t i = 0; i < kYTimeZoneRowCount; ++i) {
        const YTimeZoneTableRow& row = kYTimeZoneRows[i];
        std::string zone = utf8(YTimeZone::zoneNamesOfWindowsZone(str(row.key).get()).get());
        // The zone must be a single name, because a blank separates it from the bias in the line
        // built below.
        ASSERT_EQ(zone.find(' '), std::string::npos) << row.key;
        input += zone + " " + std::to_string(row.bias) + "\n";
    }
    std::string script = halvane::test::sourceFolder(__FILE__) / "YTimeZoneTransitions.py";
    std::vector<std::string> answers = lines(runOnBytes("python3 " + script, {input.begin(), input.end()}));
    ASSERT_EQ(answers.size(), kYTimeZoneRowCount * 20);
    size_t daylightYears = 0;
    for (size_t line = 0; line < answers.size(); ++line) {
        const std::string& answer = answers[line];
        std::istringstream fields(answer);
        std::string zone, delta, daylightStart, standardStart;
        int year = 0;
        fields >> zone >> year >> delta >> daylightStart >> standardStart;
        const YTimeZoneTableRow& row = kYTimeZoneRows[line / 20];
        YSmartPtr<YTimeZoneRuleArray> rules = YTimeZoneInformation::informationForZone(row.key)->rules();
        YSmartPtr<YTimeZoneRule> rule = rules->ruleForTicks(ticksOfYearStart(year));
        // The first and the last tick of a year must give the same rule, or null both times, so
        // that one pair of dates can stand for the whole year.
        EXPECT_EQ(rule.get(), rules->ruleForTicks(ticksOfYearStart(year + 1) - 1).get()) << answer;
        if (delta == "none") {
            EXPECT_EQ(rule, nullptr) << row.key << ": " << answer;
            // There is no rule to read in such a year, so the comparisons below must be skipped.
            continue;
        }
        ++daylightYears;
        ASSERT_TRUE(rule) << row.key << ": " << answer;
        EXPECT_TRUE(row.supportsDaylight) << row.key;
        EXPECT_EQ(std::to_string(rule->daylightDelta()), delta) << row.key << ": " << answer;
        EXPECT_EQ(dateInYear(rule->daylightDate(), year), daylightStart) << row.key << ": " << answer;
        EXPECT_EQ(dateInYear(rule->standardDate(), year), standardStart) << row.key << ": " << answer;
    }
    // Guards against a run in which every answer is "none" and no transition is ever compared.
    EXPECT_GT(daylightYears, 0u);
}

// Checks the fixed names, then that a bias set later reaches both the getter and the filled
// record.
TEST(YTimeZoneGeneric, AnswersClientTimeZoneWithItsOwnBias)
{
    YSmartPtr<YTimeZoneGeneric> zone = YMake<YTimeZoneGeneric>();
    EXPECT_EQ(utf8(zone->name().get()), "Client Time Zone");
    EXPECT_EQ(utf8(zone->displayName().get()), "Client Local Time");
    EXPECT_EQ(utf8(zone->standardName().get()), "Client Local Time");
    EXPECT_EQ(utf8(zone->daylightName().get()), "Client Local Time");
    YTimeZoneRecord record;
    zone->getTimeZoneInformation(&record);
    EXPECT_EQ(record.Bias, 0);
    EXPECT_STREQ(record.StandardName, "Client Local Time");
    EXPECT_STREQ(record.DaylightName, "Client Local Time");
    // The underlying information still says 0, so -120 in the record shows that the zone's own
    // bias is written last.
    zone->setBias(-120);
    EXPECT_EQ(zone->bias(), -120);
    zone->getTimeZoneInformation(&record);
    EXPECT_EQ(record.Bias, -120);
    const YSystemTime zero = {};
    EXPECT_EQ(std::memcmp(&record.DaylightDate, &zero, sizeof(zero)), 0);
    EXPECT_EQ(record.DaylightBias, 0);
}

} // namespace
