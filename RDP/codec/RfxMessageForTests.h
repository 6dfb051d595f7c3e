#pragma once
// Test helper: contexts and messages released on scope exit, the registry file of a test, and
// RemoteFX block streams put together block by block, so a test can leave one out, reorder them
// or break one field.

#include "RDP/codec/Rfx.h"
#include "RDP/codec/RfxPicturesForTests.h"
#include "RDP/portability/WinConfigurationFolder.h"
#include "RDP/portability/WinRegistry.h"
#include "Tests/Support/TestHome.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace halvane::test::rfx {

typedef std::vector<uint8_t> Bytes;

struct ContextDeleter {
    void operator()(RFX_CONTEXT* c) const { rfx_context_free(c); }
};
using Context = std::unique_ptr<RFX_CONTEXT, ContextDeleter>;

// A message and the context it goes back to when the test is done with it.
struct Message {
    RFX_CONTEXT* context;
    RFX_MESSAGE* message;
    ~Message() { rfx_message_free(context, message); }
};

// Points the stack's registry at a file of the test's own with these values under the RemoteFX
// key (none: an empty file), so contexts made afterwards read them and never /etc.
inline void useRegistry(const std::string& values)
{
    std::filesystem::path folder = std::filesystem::path(testHome()) / "wpl";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "HKLM.reg", std::ios::binary)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\HRDP\\RemoteFX]\n" << values;
    wpl::setConfigurationFolder(folder.string());
    wpl::registryUnload();
}

inline void forgetRegistry()
{
    wpl::registryUnload();
    wpl::setConfigurationFolder("/etc/wpl");
}

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A block: type, length (6 plus the body unless given) and body.
inline Bytes block(uint16_t type, const Bytes& body, int64_t length = -1)
{
    Bytes b;
    put16(b, type);
    put32(b, uint32_t(length >= 0 ? length : int64_t(body.size()) + 6));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes sync(uint32_t magic = 0xCACCACCA, uint16_t version = 0x0100)
{
    Bytes body;
    put32(body, magic);
    put16(body, version);
    return block(0xCCC0, body);
}

inline Bytes codecVersions(uint8_t numCodecs = 1, uint8_t codecId = 1, uint16_t version = 0x0100)
{
    Bytes body = {numCodecs, codecId};
    put16(body, version);
    return block(0xCCC1, body);
}

struct Channel {
    uint8_t id;
    uint16_t width;
    uint16_t height;
};

inline Bytes channels(std::initializer_list<Channel> list)
{
    Bytes body = {uint8_t(list.size())};
    for (const Channel& c : list) {
        body.push_back(c.id);
        put16(body, c.width);
        put16(body, c.height);
    }
    return block(0xCCC2, body);
}

// Properties 0x2828: ICT colour conversion, the 5/3 wavelet, RLGR3, scalar quantisation.
inline Bytes context(uint16_t properties = 0x2828, uint8_t codecId = 1, uint8_t channelId = 0xFF)
{
    Bytes body = {codecId, channelId, 0};
    put16(body, 64);
    put16(body, properties);
    return block(0xCCC3, body);
}

inline Bytes headers(uint16_t width = 128, uint16_t height = 64, uint16_t properties = 0x2828)
{
    Bytes b = sync();
    for (const Bytes& part : {context(properties), codecVersions(), channels({{0, width, height}})})
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

inline Bytes frameBegin(uint32_t index = 0, uint8_t channelId = 0)
{
    Bytes body = {1, channelId};
    put32(body, index);
    put16(body, 1);
    return block(0xCCC4, body);
}

inline Bytes frameEnd()
{
    return block(0xCCC5, {1, 0});
}

struct Rect {
    uint16_t x, y, width, height;
};

inline Bytes region(std::initializer_list<Rect> rects, uint16_t regionType = 0xCAC1, uint16_t numTilesets = 1)
{
    Bytes body = {1, 0, 1};
    put16(body, uint16_t(rects.size()));
    for (const Rect& r : rects) {
        put16(body, r.x);
        put16(body, r.y);
        put16(body, r.width);
        put16(body, r.height);
    }
    put16(body, regionType);
    put16(body, numTilesets);
    return block(0xCCC6, body);
}

struct Tile {
    uint8_t quantY, quantCb, quantCr;
    uint16_t xIdx, yIdx;
    Bytes y, cb, cr;
    int64_t blockLen = -1; // -1: the true length
};

inline Bytes tile(const Tile& t)
{
    Bytes body = {t.quantY, t.quantCb, t.quantCr};
    put16(body, t.xIdx);
    put16(body, t.yIdx);
    put16(body, uint16_t(t.y.size()));
    put16(body, uint16_t(t.cb.size()));
    put16(body, uint16_t(t.cr.size()));
    for (const Bytes* c : {&t.y, &t.cb, &t.cr}) body.insert(body.end(), c->begin(), c->end());
    return block(0xCAC3, body, t.blockLen);
}

// A tile set of the default quantisation set repeated numQuant times.
inline Bytes tileSet(const std::vector<Tile>& tiles, uint8_t numQuant = 1)
{
    Bytes body = {1, 0};
    put16(body, 0xCAC2);
    put16(body, 0);
    put16(body, 0x5051);
    body.push_back(numQuant);
    body.push_back(64);
    put16(body, uint16_t(tiles.size()));
    Bytes data;
    for (const Tile& t : tiles) {
        Bytes b = tile(t);
        data.insert(data.end(), b.begin(), b.end());
    }
    put32(body, uint32_t(data.size()));
    for (int i = 0; i < numQuant; i++) body.insert(body.end(), {0x66, 0x66, 0x77, 0x88, 0x98});
    body.insert(body.end(), data.begin(), data.end());
    return block(0xCCC7, body);
}

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace halvane::test::rfx
