#pragma once
// Cell records and pictures for the tests of the list rows, the thumbnail view and the grid.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Image/YPNGWriter.h"

#include <string>
#include <vector>

namespace halvane::test::serverlist {

struct RecordFields {
    std::string uid = "U1";
    std::string name = "Design Mac";
    std::string address = "10.0.0.15";
    std::vector<std::string> protocols = {"VNC"};
    bool online = false;
    bool matched = false;
    bool stored = true;
    bool cloud = false;
    int state = 0;
    std::string os = "macosx";
    bool selected = false;
    // None, a real PNG of the size, or bytes that are no picture.
    enum class Thumb { none, png, garbage } thumbnail = Thumb::none;
    int thumbWidth = 64;
    int thumbHeight = 48;
};

// An opaque PNG of one colour.
inline YSmartPtr<YData> pngOfSize(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
    YPNGWriter::Pixels source;
    source.bytes = pixels.data();
    source.width = width;
    source.height = height;
    source.bytesPerRow = int64_t(width) * 4;
    YSmartPtr<YMutableData> data = YMutableData::data();
    YPNGWriter::writeOpaque(source, data.get());
    return YSmartPtr<YData>(data.get());
}

inline YSmartPtr<YMutableDictionary> record(const RecordFields& f)
{
    auto str = [](const std::string& s) { return YString::stringWithUTF8String(s.c_str()); };
    YSmartPtr<YMutableDictionary> r = YMutableDictionary::dictionary();
    if (!f.uid.empty()) r->setObjectForKey(str(f.uid).get(), YStr("serveruid").get());
    r->setObjectForKey(str(f.name).get(), YStr("normalname").get());
    r->setObjectForKey(str(f.address).get(), YStr("normaladdress").get());
    YSmartPtr<YMutableArray> labels = YMutableArray::array();
    for (const std::string& p : f.protocols) labels->addObject(str(p).get());
    r->setObjectForKey(labels.get(), YStr("protocolheuristics").get());
    r->setObjectForKey(YNumber::numberWithBool(f.online).get(), YStr("isonline").get());
    if (f.matched) r->setObjectForKey(YNumber::numberWithBool(true).get(), YStr("hasmatchedstored").get());
    r->setObjectForKey(YNumber::numberWithBool(f.stored).get(), YStr("isstoredscanner").get());
    r->setObjectForKey(YNumber::numberWithBool(f.cloud).get(), YStr("iscloud").get());
    r->setObjectForKey(YNumber::numberWithInt(f.state).get(), YStr("connectionstate").get());
    r->setObjectForKey(str(f.os).get(), YStr("serveros").get());
    r->setObjectForKey(YNumber::numberWithBool(f.selected).get(), YStr("isselected").get());
    if (f.thumbnail == RecordFields::Thumb::png)
        r->setObjectForKey(pngOfSize(f.thumbWidth, f.thumbHeight).get(), YStr("thumbnail").get());
    if (f.thumbnail == RecordFields::Thumb::garbage)
        r->setObjectForKey(YData::dataWithBytes("not a picture", 13).get(), YStr("thumbnail").get());
    return r;
}

} // namespace halvane::test::serverlist
