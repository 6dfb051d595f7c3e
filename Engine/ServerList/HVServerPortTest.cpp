// The port check shared by connection files and links: what is a port, and the port a URL that
// did not parse names.

#include "Engine/ServerList/HVServerPort.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string refusedText(const YString* refusal)
{
    return refusal ? refusal->UTF8String() : "(none)";
}

std::string sentence(const std::string& named)
{
    return "The port \u201c" + named + "\u201d can't be used: a port is a number from 1 to 65535.";
}

TEST(HVServerPort, OnlyAWholeNumberFromOneTo65535IsAPort)
{
    struct Case {
        YSmartPtr<YObject> value;
        int64_t port;
    } cases[] = {
        {YStr("1"), 1},           {YStr("5901"), 5901},   {YStr("65535"), 65535},  {YStr("0"), -1},
        {YStr("65536"), -1},      {YStr("-1"), -1},       {YStr("+22"), -1},       {YStr(" 22"), -1},
        {YStr("22 "), -1},        {YStr("abc"), -1},      {YStr("5901x"), -1},     {YStr(""), -1},
        {YStr("000022"), -1},     {YStr("\u0662\u0662"), -1},
        {YNumber::numberWithInt(3389), 3389},             {YNumber::numberWithInt(0), -1},
        {YNumber::numberWithInt(70000), -1},              {YNumber::numberWithDouble(22.5), -1},
        {YNumber::numberWithDouble(1e300), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value->description()->UTF8String());
        EXPECT_EQ(HVServerPort::parse(c.value.get()), c.port);
        EXPECT_EQ(HVServerPort::refusal(c.value.get()) == nullptr, c.port > 0);
    }
    EXPECT_EQ(HVServerPort::parse(nullptr), -1);
    EXPECT_EQ(refusedText(HVServerPort::refusal(YNumber::numberWithInt(0)).get()), sentence("0"));
}

TEST(HVServerPort, TheRefusedPortOfAURLThatDidNotParse)
{
    struct Case {
        const char* url;
        const char* named; // null: no refusal
    } cases[] = {
        {"vnc://host:abc", "abc"},
        {"vnc://bob:secret@host:99999/path", "99999"},
        {"rdp://[::1]:x1?user=a", "x1"},
        {"halvane://host:-5#frag", "-5"},
        {"vnc://host:5901", nullptr},
        {"vnc://host:", nullptr},
        {"vnc://host", nullptr},
        {"vnc://::1", nullptr},
        {"vnc://[::1]", nullptr},
        {"not a url", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(refusedText(HVServerPort::refusalInURLText(YStr(c.url)).get()),
                  c.named ? sentence(c.named) : std::string("(none)"));
    }
    EXPECT_FALSE(HVServerPort::refusalInURLText(nullptr));
}

} // namespace
