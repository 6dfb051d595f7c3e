#pragma once
// Helpers of the chat tests: a scripted transport that records every packet the chat sends and
// fires state changes and packets as the cloud session would, short builders of property-list
// values, and the wire form of packets as Python's plistlib reads it.

#include "Engine/NetScanner/MHVChatDelegate.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/RunLoopPump.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace halvane::test::chat {

inline YSmartPtr<YString> s(const char* text)
{
    return YStr(text);
}

inline YSmartPtr<YNumber> num(long long value)
{
    return YNumber::numberWithLongLong(value);
}

inline YSmartPtr<YDate> date(double sinceReference)
{
    return YDate::dateWithTimeIntervalSinceReferenceDate(sinceReference);
}

// Seconds since 2001 of the local wall-clock time `daysAgo` days before today at hour:minute.
inline double localTime(int daysAgo, int hour, int minute)
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_mday -= daysAgo;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return static_cast<double>(mktime(&local)) - YDate::referenceDateOffset();
}

using Pair = std::pair<const char*, YSmartPtr<YObject>>;

inline YSmartPtr<YMutableDictionary> dict(std::initializer_list<Pair> pairs)
{
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    for (const Pair& pair : pairs)
        if (pair.second) d->setObjectForKey(pair.second, YStr(pair.first));
    return d;
}

inline YSmartPtr<YMutableArray> arr(std::initializer_list<YSmartPtr<YObject>> items)
{
    YSmartPtr<YMutableArray> a = YMutableArray::array();
    for (const YSmartPtr<YObject>& item : items) a->addObject(item);
    return a;
}

inline std::string utf8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : "<null>";
}

// The transport: its flags say what the chat asks; fire() posts the state change as the
// session does and serves it.
class RecordingChatTransport : public YObject, public MHVChatDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RecordingChatTransport"; }
    void* cast(YClassName name) const override
    {
        if (name == MHVChatDelegate::kClassName || name == MObject::kClassName)
            return const_cast<MHVChatDelegate*>(static_cast<const MHVChatDelegate*>(this));
        return YObject::cast(name);
    }
    bool isConnected() const override { return connected; }
    bool isLoggedIn() const override { return loggedIn; }
    int32_t sendChat(const YDictionary* message) override
    {
        if (!message) return -1;
        sent.push_back(YDictionary::dictionaryWithDictionary(message));
        return 0;
    }

    void setState(bool isConnected, bool isLoggedIn)
    {
        connected = isConnected;
        loggedIn = isLoggedIn;
        onStateChanged.call();
        pumpPending();
    }
    void deliver(YDictionary* packet)
    {
        onChatMessage.call(packet);
        pumpPending();
    }
    // The packets sent since the last take, and forgets them.
    std::vector<YSmartPtr<YDictionary>> take() { return std::exchange(sent, {}); }

    bool connected = false;
    bool loggedIn = false;
    std::vector<YSmartPtr<YDictionary>> sent;
};

// The packets as plistlib reads their binary property list, as compact JSON with sorted keys
// (dates as "date:<seconds since 2001>").
inline std::string wireJSON(const std::vector<YSmartPtr<YDictionary>>& packets)
{
    YSmartPtr<YMutableArray> all = YMutableArray::array();
    for (const auto& packet : packets) all->addObject(packet);
    YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(all);
    if (!data) return "<unwritable>";
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    std::vector<uint8_t> plist(bytes, bytes + data->length());
    return trimmed(runPython("import plistlib, json, sys, datetime\n"
                             "def conv(o):\n"
                             "    if isinstance(o, datetime.datetime):\n"
                             "        return \"date:%.6f\" % (o - datetime.datetime(2001, 1, 1)).total_seconds()\n"
                             "    raise TypeError(o)\n"
                             "v = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                             "print(json.dumps(v, sort_keys=True, separators=(\",\", \":\"), default=conv))\n",
                             plist));
}

} // namespace halvane::test::chat
