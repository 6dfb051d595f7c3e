#!/usr/bin/env python3
"""Second opinion for the time-zone tests: the daylight-saving transitions of IANA zones as
Python's zoneinfo (the system's tzdata) gives them.

Input (the file named by argv[1]): lines "<IANA name> <bias in minutes>", bias as Windows counts
it (UTC = local time + bias). For every zone and every year from 2020 to 2039 one line:
  "<name> <year> none"  when the year has no daylight saving or no single yearly pair: its
                        offsets must be the standard one (minus the bias) and one later offset,
                        with at most one move to that offset and one move back;
  "<name> <year> <delta> <daylight start> <standard start>" otherwise, each start written as
                        "month-day-hour-minute-second" of the local time in force just before it.
A year that begins in daylight saving has it start at 1-1-0-0-0; one that ends in it has it end
at 12-31-23-59-59 (the last second of the year, as Windows writes such years).
"""

import datetime as dt
import sys
import zoneinfo

UTC = dt.timezone.utc


def offset(zone, moment):
    return round(moment.astimezone(zone).utcoffset().total_seconds() / 60)


def moves(zone, year):
    """(UTC instant of the first second of the new offset, old offset, new offset)."""
    day = dt.timedelta(days=1)
    moment = dt.datetime(year, 1, 1, tzinfo=UTC)
    end = dt.datetime(year + 1, 1, 1, tzinfo=UTC)
    found = []
    while moment < end:
        following = moment + day
        old, new = offset(zone, moment), offset(zone, following)
        if old != new:
            low, high = 0, 86400  # seconds into the day: offset old at low, new at high
            while high - low > 1:
                middle = (low + high) // 2
                if offset(zone, moment + dt.timedelta(seconds=middle)) == old:
                    low = middle
                else:
                    high = middle
            instant = moment + dt.timedelta(seconds=high)
            if instant < end:
                found.append((instant, old, new))
        moment = following
    return found


def local_text(instant, minutes):
    local = instant + dt.timedelta(minutes=minutes)
    return "%d-%d-%d-%d-%d" % (local.month, local.day, local.hour, local.minute, local.second)


def describe(zone, year, standard):
    found = moves(zone, year)
    first = offset(zone, dt.datetime(year, 1, 1, tzinfo=UTC))
    others = sorted(set([first] + [m[2] for m in found]) - {standard})
    if len(others) != 1 or others[0] < standard:
        return "none"
    summer = others[0]
    up = [m for m in found if m[1] == standard]
    down = [m for m in found if m[2] == standard]
    if len(up) > 1 or len(down) > 1:
        return "none"
    start = local_text(up[0][0], up[0][1]) if up else "1-1-0-0-0"
    end = local_text(down[0][0], down[0][1]) if down else "12-31-23-59-59"
    return "%d %s %s" % (summer - standard, start, end)


def main():
    with open(sys.argv[1]) as lines:
        for line in lines:
            if not line.strip():
                continue
            name, bias = line.split()
            zone = zoneinfo.ZoneInfo(name)
            for year in range(2020, 2040):
                print(name, year, describe(zone, year, -int(bias)))


main()
