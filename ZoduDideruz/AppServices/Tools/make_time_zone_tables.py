#!/usr/bin/env python3
"""Writes YTimeZoneTables.cpp: the Windows time zones with their yearly daylight-saving rules, the
mapping from IANA names to Windows keys and the groups of IANA names that denote one zone.

Sources, both Debian packages:
- unicode-cldr-core: supplemental/windowsZones.xml (the Windows keys in their order, one mapping
  pair per territory entry, the display name in the comment above each key) and
  bcp47/timezone.xml (the alias groups).
- tzdata through Python's zoneinfo: each key's bias and rules, from its "001" zone.

A rule is one daylight-saving regime: a run of consecutive years whose two yearly transitions
follow the same recurring pattern (the n-th or last weekday of a month at one local time, in the
local time in force before the change, as Windows writes it). A year that begins or ends in
daylight saving takes January 1 00:00 or December 31 23:59:59.999 for the missing transition. A
year is left without a rule when it has no daylight saving, or when its offsets do not fit one
yearly pair around the zone's present standard offset (a zone that moved its standard offset, a
second Ramadan in one year).
Validity runs over whole UTC years, in ticks (100 ns since 0001-01-01); the first regime of the
examined years has an open start, one that lasts to the last examined year an open end.

Run: python3 make_time_zone_tables.py [output.cpp]   (default: ../YTimeZoneTables.cpp)
"""

import calendar
import datetime as dt
import os
import sys
import xml.etree.ElementTree as ET
import zoneinfo

CLDR = "/usr/share/unicode/cldr/common"
WINDOWS_ZONES = CLDR + "/supplemental/windowsZones.xml"
BCP47_ZONES = CLDR + "/bcp47/timezone.xml"

FIRST_YEAR = 2000
LAST_YEAR = 2039
# The year whose offsets fix each row's bias (the present standard offset).
REFERENCE_YEAR = 2025

OPEN_START = 0
OPEN_END = 3155377932000000000
UNIX_EPOCH_TICKS = 621355968000000000

# Names that differ from the key.
NAME_OVERRIDES = {
    "UTC": ("Coordinated Universal Time", "Coordinated Universal Time"),
    "Israel Standard Time": ("Jerusalem Standard Time", "Jerusalem Daylight Time"),
}
DISPLAY_OVERRIDES = {
    "Pacific Standard Time": "Pacific Time (US & Canada)",
    "Dateline Standard Time": "International Date Line West",
    "India Standard Time": "Chennai, Kolkata, Mumbai, New Delhi",
    "Samoa Standard Time": "Samoa",
    "Line Islands Standard Time": "Kiritimati Island",
}

UTC = dt.timezone.utc


def ticks(moment):
    return UNIX_EPOCH_TICKS + int((moment - dt.datetime(1970, 1, 1, tzinfo=UTC)).total_seconds()) * 10000000


def offset_minutes(zone, moment):
    return int(moment.astimezone(zone).utcoffset().total_seconds()) // 60


def changes_in_year(zone, year):
    """The offset changes in a UTC year: (UTC instant, minutes before, minutes after)."""
    start = dt.datetime(year, 1, 1, tzinfo=UTC)
    end = dt.datetime(year + 1, 1, 1, tzinfo=UTC)
    found = []
    step = dt.timedelta(hours=6)
    low, before = start, offset_minutes(zone, start)
    while low < end:
        high = min(low + step, end)
        after = offset_minutes(zone, high)
        if after != before:
            a, b = low, high
            while (b - a) > dt.timedelta(seconds=1):
                middle = a + (b - a) / 2
                middle = middle.replace(microsecond=0)
                if middle <= a:
                    break
                if offset_minutes(zone, middle) == before:
                    a = middle
                else:
                    b = middle
            if b < end:
                found.append((b, before, after))
        low, before = high, after
    return found


def pair_of_year(zone, year):
    """(standard offset, delta, daylight start, standard start) or None; each start is the
    instant with the offset in force before it."""
    changes = changes_in_year(zone, year)
    if len(changes) != 2:
        return None
    (t1, b1, a1), (t2, b2, a2) = changes
    if a1 != b2 or b1 != a2:
        return None
    low, high = min(b1, a1), max(b1, a1)
    up, down = (changes[0], changes[1]) if a1 == high else (changes[1], changes[0])
    return low, high - low, up, down


def standard_offset(zone):
    pair = pair_of_year(zone, REFERENCE_YEAR)
    if pair:
        return pair[0]
    return offset_minutes(zone, dt.datetime(REFERENCE_YEAR, 12, 31, 12, tzinfo=UTC))


def local_before(change):
    instant, before, _ = change
    return (instant + dt.timedelta(minutes=before)).replace(tzinfo=None)


def week_choices(day, month_length):
    choices = {(day - 1) // 7 + 1}
    if day + 7 > month_length:
        choices.add(5)
    return choices


def pattern_of(local, milliseconds=0):
    """(month, weekday with 0 Sunday, week choices, hour, minute, second, milliseconds)."""
    length = calendar.monthrange(local.year, local.month)[1]
    return (local.month, (local.weekday() + 1) % 7, week_choices(local.day, length),
            local.hour, local.minute, local.second, milliseconds)


def compatible(a, b):
    return a[0] == b[0] and a[1] == b[1] and a[3:] == b[3:] and a[2] & b[2]


def merged(a, b):
    return (a[0], a[1], a[2] & b[2]) + a[3:]


def year_entry(zone, year, standard):
    """The year's delta and its two transition patterns, or None when the year has no daylight
    saving or does not fit one rule: every offset of the year must be the standard one or one
    later offset, with at most one move to it and one move back. Daylight saving already in
    force when the year begins starts on January 1 at 00:00; one still in force when it ends
    ends on December 31 at 23:59:59.999, as Windows writes such years."""
    first = offset_minutes(zone, dt.datetime(year, 1, 1, tzinfo=UTC))
    changes = changes_in_year(zone, year)
    later = ({first} | {after for _, _, after in changes}) - {standard}
    if len(later) != 1:
        return None
    daylight = later.pop()
    if daylight <= standard:
        return None
    ups = [change for change in changes if change[1] == standard]
    downs = [change for change in changes if change[2] == standard]
    if len(ups) > 1 or len(downs) > 1:
        return None
    up = pattern_of(local_before(ups[0])) if ups else pattern_of(dt.datetime(year, 1, 1))
    down = pattern_of(local_before(downs[0])) if downs else pattern_of(dt.datetime(year, 12, 31, 23, 59, 59), 999)
    return {"delta": daylight - standard, "daylight": up, "standard": down}


def regimes(zone, standard):
    found = []
    current = None
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        entry = year_entry(zone, year, standard)
        if current and entry and entry["delta"] == current["delta"] and \
                compatible(current["daylight"], entry["daylight"]) and \
                compatible(current["standard"], entry["standard"]):
            current["daylight"] = merged(current["daylight"], entry["daylight"])
            current["standard"] = merged(current["standard"], entry["standard"])
            current["last"] = year
            continue
        if current:
            found.append(current)
        current = dict(entry, first=year, last=year) if entry else None
    if current:
        found.append(current)
    return found


def system_time(pattern):
    month, weekday, weeks, hour, minute, second, milliseconds = pattern
    week = 5 if 5 in weeks else min(weeks)
    return (0, month, weekday, week, hour, minute, second, milliseconds)


def rule_of(regime):
    start = OPEN_START if regime["first"] == FIRST_YEAR else ticks(dt.datetime(regime["first"], 1, 1, tzinfo=UTC))
    end = OPEN_END if regime["last"] == LAST_YEAR else \
        ticks(dt.datetime(regime["last"] + 1, 1, 1, tzinfo=UTC)) - 1
    return end, start, regime["delta"], system_time(regime["standard"]), system_time(regime["daylight"])


def utc_prefix(minutes):
    sign = "-" if minutes < 0 else "+"
    return "(UTC%s%02d:%02d)" % (sign, abs(minutes) // 60, abs(minutes) % 60)


def display_name(key, comment, zone_name, standard):
    place = DISPLAY_OVERRIDES.get(key)
    prefix = utc_prefix(standard)
    if place is None and comment and comment.startswith("(UTC"):
        given, _, place = comment.partition(") ")
        # "(UTC)" stands for a zero offset; any other prefix follows the offset in force.
        if given + ")" == "(UTC)" and standard == 0:
            prefix = "(UTC)"
    if not place:
        place = zone_name.rsplit("/", 1)[-1].replace("_", " ")
    return prefix + " " + place


def names_of(key):
    if key in NAME_OVERRIDES:
        return NAME_OVERRIDES[key]
    if "Standard" not in key:
        return key, key
    return key, key.replace("Standard", "Daylight", 1)


def read_windows_zones():
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    root = ET.parse(WINDOWS_ZONES, parser).getroot()
    rows, pairs, comment = [], [], None
    for node in root.iter():
        if node.tag is ET.Comment:
            comment = node.text.strip()
        elif node.tag == "mapZone":
            key, territory, names = node.get("other"), node.get("territory"), node.get("type")
            pairs.append((key, names))
            if territory == "001":
                rows.append((key, names.split(" ")[0], comment))
    return rows, pairs


def read_alias_groups():
    root = ET.parse(BCP47_ZONES).getroot()
    return [node.get("alias") for node in root.iter("type")
            if node.get("alias") and len(node.get("alias").split(" ")) > 1]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def identifier(key):
    return "kRules" + "".join(ch for ch in key if ch.isalnum())


def system_time_text(value):
    return "{" + ", ".join(str(v) for v in value) + "}"


def write(out, rows, pairs, groups):
    w = out.write
    w("// Generated by Tools/make_time_zone_tables.py from Debian's unicode-cldr-core and tzdata\n")
    w("// (%d rows, %d pairs, %d alias groups); change the script and run it again, never this file.\n"
      % (len(rows), len(pairs), len(groups)))
    w("// clang-format off\n\n")
    w('#include "ZoduDideruz/AppServices/YTimeZoneTables.h"\n\n')
    w("namespace {\n\n")
    table = []
    for key, zone_name, comment in rows:
        zone = zoneinfo.ZoneInfo(zone_name)
        standard = standard_offset(zone)
        rules = [rule_of(regime) for regime in regimes(zone, standard)]
        if rules:
            w("const YTimeZoneTableRule %s[] = {\n" % identifier(key))
            for end, start, delta, standard_date, daylight_date in rules:
                w("    {%dULL, %dULL, %d, %s, %s},\n" % (end, start, delta, system_time_text(standard_date),
                                                       system_time_text(daylight_date)))
            w("};\n\n")
        table.append((key, -standard, bool(rules), display_name(key, comment, zone_name, standard),
                      names_of(key), identifier(key) if rules else "nullptr", len(rules)))
    w("} // namespace\n\n")
    w("const YTimeZoneTableRow kYTimeZoneRows[] = {\n")
    for key, bias, daylight, display, (standard_name, daylight_name), rules, count in table:
        w("    {%s, %d, %d, %s, %s, %s, %s, %d},\n" % (c_string(key), bias, int(daylight), c_string(display),
                                                     c_string(standard_name), c_string(daylight_name), rules,
                                                     count))
    w("};\nconst size_t kYTimeZoneRowCount = sizeof(kYTimeZoneRows) / sizeof(kYTimeZoneRows[0]);\n\n")
    w("const YTimeZoneMappingPair kYTimeZoneMapping[] = {\n")
    for key, names in pairs:
        w("    {%s, %s},\n" % (c_string(key), c_string(names)))
    w("};\nconst size_t kYTimeZoneMappingCount = sizeof(kYTimeZoneMapping) / sizeof(kYTimeZoneMapping[0]);\n\n")
    w("const char* const kYTimeZoneAliasGroups[] = {\n")
    for group in groups:
        w("    %s,\n" % c_string(group))
    w("};\nconst size_t kYTimeZoneAliasGroupCount = sizeof(kYTimeZoneAliasGroups) / "
      "sizeof(kYTimeZoneAliasGroups[0]);\n")
    daylight_rows = sum(1 for row in table if row[2])
    rule_count = sum(row[6] for row in table)
    sys.stderr.write("%d rows, %d with daylight saving, %d rules, %d pairs, %d alias groups\n"
                     % (len(table), daylight_rows, rule_count, len(pairs), len(groups)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "YTimeZoneTables.cpp")
    rows, pairs = read_windows_zones()
    groups = read_alias_groups()
    with open(target, "w", encoding="ascii") as out:
        write(out, rows, pairs, groups)


if __name__ == "__main__":
    main()
