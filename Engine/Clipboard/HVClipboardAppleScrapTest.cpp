/*
 * Checks the scrap writer and reader of the clipboard against each other and against independent
 * sources. The writer's output is compared with bytes built by the Scrap helper and parsed by a
 * small Python reader, while the reader is fed scraps from the helper, from Python and from the
 * writer itself. The later tests give it damaged input: bad identifiers, oversized lengths and
 * counts, and a scrap cut at each offset. Tests that run Python ask for the tool first.
 */
#include "Engine/Clipboard/HVClipboard.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clipboard_test::Bytes;
using clipboard_test::bytesOf;
using clipboard_test::D;
using clipboard_test::S;
using clipboard_test::typesOf;
using halvane::test::runPython;
using halvane::test::trimmed;

// A small builder of scrap bytes for the reader tests.
struct Scrap {
    // The calls chain and append in order. Nothing checks that a count matches what follows it,
    // which lets the tests build damaged scraps.
    Bytes bytes;
    Scrap& u32(uint32_t v)
    {
        // The shifts 24, 16, 8, 0 put the highest byte first.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(v >> shift));
        return *this;
    }
    Scrap& block(const std::string& text)
    {
        // The size is that of the std::string, so a NUL inside is written too, provided the string
        // was built with an explicit length.
        u32(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Scrap& flavour(const std::string& id, std::vector<std::pair<std::string, std::string>> tags,
                   const std::string& data)
    {
        // The order has to be the one readFlavour expects: identifier, reserved word, tag count,
        // class and tag pairs, data.
        block(id).u32(0).u32(uint32_t(tags.size()));
        for (auto& [tagClass, tag] : tags)
            block(tagClass).block(tag);
        return block(data);
    }
};

// "class=tag;class=tag" of a type's tags.
std::string tagsText(const HVClipboard& clipboard, const YString* type)
{
    std::string out;
    // Only tags stored in the item show up here. A type without its own gives an empty string,
    // even if the writer would derive some for it.
    YSmartPtr<YArray> tags = clipboard.tagsForType(type);
    for (uint64_t i = 0; tags && i < tags->count(); ++i) {
        YSmartPtr<YDictionary> tag = tags->dictionaryAtIndex(i);
        if (!out.empty()) out += ";";
        out += std::string(tag->stringForKey(S("tagClass").get())->UTF8String()) + "=" +
               tag->stringForKey(S("tag").get())->UTF8String();
    }
    return out;
}

// Reads a scrap in Python: one line per flavour, "id|class=tag;...|hex of data".
const char kPythonReader[] = R"(
import struct, sys
b = open(sys.argv[1], "rb").read()
p = 0
def u32():
    global p
    v = struct.unpack(">I", b[p:p+4])[0]; p += 4; return v
def blk():
    global p
    n = u32(); s = b[p:p+n]; p += n; return s
while p < len(b):
    for i in range(u32()):
        ident = blk().decode(); u32()
        tags = ";".join(blk().decode() + "=" + blk().decode() for t in range(u32()))
        print(ident + "|" + tags + "|" + blk().hex())
)";

TEST(HVClipboardAppleScrapTest, WritesTheWorkedBytes)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setDataForType(HVClipboard::kUTF16TextType, D({0x41, 0x00}));
    Scrap expected;
    // The length 2 keeps the NUL, at which the plain literal would end. The whole scrap is 73
    // bytes: 4 for the count, 27 for the identifier, 8 for the reserved word and tag count, 28 for
    // the tag and 6 for the data.
    expected.u32(1).flavour("public.utf16-plain-text", {{"com.apple.ostype", "utxt"}}, std::string("A\0", 2));
    EXPECT_EQ(bytesOf(clipboard->appleScrapData().get()), expected.bytes);
}

TEST(HVClipboardAppleScrapTest, DerivedTagsAsReadByPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    auto clipboard = YMake<HVClipboard>();
    // One type per case of the tag table plus "x.other", which gets no tags. The single byte 5A is
    // there to be recognised as "5a" in the output.
    for (const char* type :
         {"public.utf8-plain-text", "public.utf16-plain-text", "public.jpeg", "public.png",
          "com.compuserve.gif", "public.tiff", "com.microsoft.bmp", "public.rtf", "x.other"})
        clipboard->setDataForType(type, D({0x5A}));
    // Tags set on the returned item must be written as they are, and the null data must come out
    // as nothing after the last bar.
    clipboard->setDataForType("x.own-tags", nullptr)
        ->setObjectForKey(YArray::arrayWithObject(
                              YMutableDictionary::dictionaryWithObjectsAndKeys(
                                  S("a.b").get(), S("tagClass").get(), S("c").get(), S("tag").get(), nullptr)
                                  .get())
                              .get(),
                          S("tags").get());
    clipboard->setDataForType("public.png", D({0x5A})); // re-set: derived tags again
    // The lines follow the order in which the types were first added; setting "public.png" again
    // leaves it in fourth place. The spaces after "BMP" and "RTF" belong to the four-character
    // tags.
    std::string expected =
        "public.utf8-plain-text|com.apple.ostype=utf8;com.apple.nspboard-type=NSStringPboardType|5a\n"
        "public.utf16-plain-text|com.apple.ostype=utxt|5a\n"
        "public.jpeg|com.apple.ostype=JPEG;public.filename-extension=jpeg;public.mime-type=image/jpeg|5a\n"
        "public.png|com.apple.ostype=PNGf;com.apple.nspboard-type=Apple PNG pasteboard type;"
        "public.filename-extension=png;public.mime-type=image/png|5a\n"
        "com.compuserve.gif|com.apple.ostype=GIFf;public.filename-extension=gif;public.mime-type=image/"
        "gif|5a\n"
        "public.tiff|com.apple.ostype=TIFF;com.apple.nspboard-type=NeXT TIFF v4.0 pasteboard type;"
        "public.filename-extension=tif;public.mime-type=image/tiff|5a\n"
        "com.microsoft.bmp|com.apple.ostype=BMP "
        ";public.filename-extension=bmp;public.mime-type=image/bmp|5a\n"
        "public.rtf|com.apple.ostype=RTF ;com.apple.nspboard-type=NeXT Rich Text Format v1.0 pasteboard type;"
        "public.filename-extension=rtf;public.mime-type=text/rtf|5a\n"
        "x.other||5a\n"
        "x.own-tags|a.b=c|";
    EXPECT_EQ(trimmed(runPython(kPythonReader, bytesOf(clipboard->appleScrapData().get()))), expected);
}

TEST(HVClipboardAppleScrapTest, RoundTripKeepsTypesTagsAndAnnouncements)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setDataForType("public.rtf", D({'{', '}'}));
    clipboard->setDataForType("x.promise", nullptr);
    // The name is only proposed here; the next call lists it.
    YSmartPtr<YString> dynamic = clipboard->uniqueDynamicType();
    clipboard->setDataForType(dynamic.get(), D({7}))
        ->setObjectForKey(YArray::arrayWithObject(YMutableDictionary::dictionaryWithObjectsAndKeys(
                                                      S("com.apple.ostype").get(), S("tagClass").get(),
                                                      S("ABCD").get(), S("tag").get(), nullptr)
                                                      .get())
                              .get(),
                          S("tags").get());
    YSmartPtr<YData> scrap = clipboard->appleScrapData();
    // The dynamic identifier is written with length 0: third flavour starts with 0.
    Bytes bytes = bytesOf(scrap.get());

    auto copy = YMake<HVClipboard>();
    EXPECT_EQ(copy->setAppleScrapData(scrap.get()), kYResultOK);
    std::vector<std::string> types = typesOf(*copy);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], "public.rtf");
    EXPECT_EQ(types[1], "x.promise");
    // The reader makes a new name for the nameless flavour, so only the prefix can be compared.
    EXPECT_EQ(types[2].rfind("dyn.hv-", 0), 0u);
    // Both names carry 48 pseudo-random bits, so they would be equal only by a very unlikely
    // coincidence.
    EXPECT_NE(types[2], dynamic->UTF8String());
    EXPECT_EQ(tagsText(*copy, S(types[2].c_str()).get()), "com.apple.ostype=ABCD");
    EXPECT_EQ(bytesOf(copy->dataForType(types[2].c_str()).get()), Bytes{7});
    // The first clipboard stored no tags for this type. The writer derived them, and in the copy
    // they have become the item's own.
    EXPECT_EQ(tagsText(*copy, S("public.rtf").get()),
              "com.apple.ostype=RTF ;com.apple.nspboard-type=NeXT Rich Text Format v1.0 pasteboard type;"
              "public.filename-extension=rtf;public.mime-type=text/rtf");
    // The announcement survives as one: no data, yet the item is there.
    EXPECT_FALSE(copy->dataForType("x.promise"));
    EXPECT_TRUE(copy->itemForType(S("x.promise").get()));
    // The sizes agree although the dynamic names differ, because such a name is written with
    // length 0.
    EXPECT_EQ(bytesOf(copy->appleScrapData().get()).size(), bytes.size());
}

TEST(HVClipboardAppleScrapTest, ReadsGroupsFilePathsDragImagesAndRepeats)
{
    Scrap scrap;
    // Two groups back to back, of two and four flavours. They hold a repeated type, two file URLs,
    // a drag image that does not decode and a type without bytes.
    scrap.u32(2)
        .flavour("x.first", {}, "1")
        .flavour("public.file-url", {}, "file:///tmp/a.txt")
        .u32(4)
        .flavour("public.file-url", {}, "file:///tmp/caf%C3%A9%20b.txt")
        .flavour("com.apple.remotedesktop.dragimage-png", {}, "not an image")
        .flavour("x.first", {{"t.c", "t"}}, "22")
        .flavour("x.second", {}, "");
    auto clipboard = YMake<HVClipboard>();
    // A local path is set first to show that reading a scrap removes it.
    clipboard->setFilePaths(YArray::arrayWithObject(S("/local").get()).get());
    ASSERT_EQ(clipboard->setAppleScrapData(D(scrap.bytes).get()), kYResultOK);
    // The file URLs and the drag image list no type, and the repeated "x.first" keeps its first
    // position with the data and tags of its second occurrence.
    EXPECT_EQ(typesOf(*clipboard), (std::vector<std::string>{"x.first", "x.second"}));
    EXPECT_EQ(bytesOf(clipboard->dataForType("x.first").get()), (Bytes{'2', '2'}));
    EXPECT_EQ(tagsText(*clipboard, S("x.first").get()), "t.c=t");
    EXPECT_FALSE(clipboard->dataForType("x.second"));
    EXPECT_FALSE(clipboard->dragImageData());
    // The peer's path is kept apart from the local files (which the read cleared).
    ASSERT_EQ(clipboard->peerFilePaths()->count(), 2u);
    EXPECT_STREQ(clipboard->peerFilePaths()->stringAtIndex(0)->UTF8String(), "/tmp/a.txt");
    EXPECT_STREQ(clipboard->peerFilePaths()->stringAtIndex(1)->UTF8String(), "/tmp/caf\xC3\xA9 b.txt");
    EXPECT_EQ(clipboard->filePaths()->count(), 0u);

    // A drag image that decodes is kept, and still lists no type.
    auto bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // The bitmap only has to be something the encoder accepts and the decoder reads back; its
    // pixels are not compared.
    bitmap->setSize(2, 3);
    auto png = YMutableData::data();
    ASSERT_EQ(YImageEncoder::encodeBitmap(bitmap.get(), png.get(), kYImageTypePNG), kYResultOK);
    Bytes pngBytes = bytesOf(png.get());
    Scrap drag;
    drag.u32(1).flavour("com.apple.remotedesktop.dragimage-png", {},
                        std::string(pngBytes.begin(), pngBytes.end()));
    clipboard->setAppleScrapData(D(drag.bytes).get());
    // isEmpty() looks at the types alone, so it is true although a drag image is held.
    EXPECT_TRUE(clipboard->isEmpty());
    EXPECT_EQ(bytesOf(clipboard->dragImageData().get()), pngBytes);
}

TEST(HVClipboardAppleScrapTest, BadIdentifiersAndLengths)
{
    Scrap scrap;
    // FF and FE never occur in UTF-8, so this flavour gets a dynamic name but keeps its tag and
    // data, and the one after it is read normally.
    scrap.u32(2).flavour("\xFF\xFEnot-utf8", {{"a", "b"}}, "x").flavour("x.ok", {}, "y");
    auto clipboard = YMake<HVClipboard>();
    clipboard->setAppleScrapData(D(scrap.bytes).get());
    std::vector<std::string> types = typesOf(*clipboard);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].rfind("dyn.hv-", 0), 0u);
    EXPECT_EQ(tagsText(*clipboard, S(types[0].c_str()).get()), "a=b");
    EXPECT_EQ(types[1], "x.ok");

    // Identifiers and tags with a NUL inside name nothing that could be written back: two such
    // flavours stay two (dynamic) types, and the tag is dropped, through a round trip too.
    Scrap nul;
    // The explicit lengths keep the NULs in the strings. If the names were cut at the NUL, both
    // would read "," and the second flavour would replace the first.
    nul.u32(2)
        .flavour(std::string(",\0a", 3), {{std::string("c\0", 2), "t"}}, "1")
        .flavour(std::string(",\0b", 3), {}, "2");
    clipboard->setAppleScrapData(D(nul.bytes).get());
    types = typesOf(*clipboard);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].rfind("dyn.hv-", 0), 0u);
    EXPECT_EQ(types[1].rfind("dyn.hv-", 0), 0u);
    // The pair is dropped because its class holds a NUL, even though the tag itself is plain text.
    EXPECT_EQ(tagsText(*clipboard, S(types[0].c_str()).get()), "");
    auto again = YMake<HVClipboard>();
    again->setAppleScrapData(clipboard->appleScrapData().get());
    EXPECT_EQ(typesOf(*again).size(), 2u);
    // One byte of data per flavour, so both totals are 2; a lost or merged flavour would show
    // here.
    EXPECT_EQ(again->totalDataSize(), clipboard->totalDataSize());

    // A length of 0xFFFFFFFF ends the scrap there; the flavours before it stay.
    Scrap longData;
    // The three damaged scraps announce two flavours and complete the first. The second then fails
    // in a different field each time: here the data length, in longTags the tag count and in
    // longIdentifier the identifier length.
    longData.u32(2)
        .flavour("x.kept", {{"a", "b"}}, "k")
        .block("x.next")
        .u32(0)
        .u32(0)
        .u32(0xFFFFFFFF)
        .block("n");
    Scrap longTags;
    // One tag pair is really there, so the reader takes it and fails on the next.
    longTags.u32(2).flavour("x.kept", {}, "").block("x.next").u32(0).u32(0xFFFFFFFF).block("c").block("t");
    Scrap longIdentifier;
    longIdentifier.u32(2).flavour("x.kept", {}, "k").u32(0xFFFFFFFF).block("x");
    for (const Scrap* bad : {&longData, &longTags, &longIdentifier}) {
        auto target = YMake<HVClipboard>();
        EXPECT_EQ(target->setAppleScrapData(D(bad->bytes).get()), kYResultOK);
        EXPECT_EQ(typesOf(*target), (std::vector<std::string>{"x.kept"}));
    }
    Scrap huge;
    // A huge flavour count is no error by itself: the one flavour present is kept and the second
    // pass finds no bytes.
    huge.u32(0xFFFFFFFF).flavour("x.only", {}, "o");
    clipboard->setAppleScrapData(D(huge.bytes).get());
    EXPECT_EQ(typesOf(*clipboard), (std::vector<std::string>{"x.only"}));
    // Null data still clears what the previous read left.
    clipboard->setAppleScrapData(nullptr);
    EXPECT_TRUE(clipboard->isEmpty());
}

TEST(HVClipboardAppleScrapTest, TruncationKeepsTheCompletedFlavours)
{
    Scrap scrap;
    // The count and first flavour take 4 + 31 = 35 bytes and the second flavour 22 more, so the
    // offsets below are 35 and 57 of 77 bytes in total.
    scrap.u32(3).flavour("x.a", {{"c", "t"}}, "aa").flavour("x.b", {}, "bbb").flavour("x.c", {}, "c");
    // The offsets where each flavour is complete.
    const size_t ends[] = {4 + 7 + 4 + 4 + 5 + 5 + 6, 4 + 7 + 4 + 4 + 5 + 5 + 6 + 7 + 4 + 4 + 7};
    // The full length is left out, so the third flavour is never complete and two is the most that
    // can be expected.
    for (size_t cut = 0; cut < scrap.bytes.size(); ++cut) {
        Bytes part(scrap.bytes.begin(), scrap.bytes.begin() + long(cut));
        auto clipboard = YMake<HVClipboard>();
        clipboard->setAppleScrapData(D(part).get());
        // A cut at 34 keeps nothing, 35 to 56 keep one flavour and 57 to 76 keep two.
        size_t complete = cut >= ends[1] ? 2 : cut >= ends[0] ? 1 : 0;
        EXPECT_EQ(clipboard->types()->count(), complete) << "cut at " << cut;
    }
}

TEST(HVClipboardAppleScrapTest, ReadsAScrapPythonBuilt)
{
    HALVANE_REQUIRE_TOOL("python3");
    const char script[] = R"(
import struct
def blk(s): return struct.pack(">I", len(s)) + s
out = struct.pack(">I", 2)
out += blk(b"public.utf8-plain-text") + struct.pack(">II", 0, 1) + blk(b"com.apple.ostype") + blk(b"utf8")
out += blk("caf\u00e9".encode())
out += blk(b"") + struct.pack(">II", 0, 0) + blk(b"")
print(out.hex())
)";
    Bytes bytes = halvane::test::fromHex(trimmed(runPython(script, {})));
    auto clipboard = YMake<HVClipboard>();
    clipboard->setAppleScrapData(D(bytes).get());
    // The nameless flavour counts as well, listed under a dynamic name without bytes.
    ASSERT_EQ(clipboard->types()->count(), 2u);
    EXPECT_STREQ(clipboard->text()->UTF8String(), "caf\xC3\xA9");
    EXPECT_EQ(tagsText(*clipboard, S("public.utf8-plain-text").get()), "com.apple.ostype=utf8");
}

} // namespace
