// The system clipboard on a real X display: what xclip offers reaches HVPasteboardHelper through
// the Qt pasteboard, and what the program writes goes back out to xclip.

#include "Client/Desktop/Sources/Qt/HVQtPasteboardManager.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11Display.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "RizuDuvadudova/YLog.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using halvane::test::VNCTestDisplay;

namespace {

VNCTestDisplay* display() { return halvane::test::qtX11Display(); }

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

YSmartPtr<YData> dataOf(const std::string& bytes) { return YData::dataWithBytes(bytes.data(), bytes.size()); }

std::string pngBytes()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class QtPasteboardX11 : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xclip"}) HALVANE_REQUIRE_TOOL(tool);
        ASSERT_TRUE(display()) << "Xvfb did not start";
        halvane::test::ensureQtApplication();
        manager = YMake<HVQtPasteboardManager>();
        helper = YMake<HVPasteboardHelper>(manager.get());
    }

    // xclip owns the clipboard with the file's bytes under the MIME type until someone takes it.
    void offerWithXclip(const std::string& mime, const std::string& bytes, const std::string& name)
    {
        std::string path = display()->folder() + "/" + name;
        writeFile(path, bytes);
        ASSERT_TRUE(display()->spawn({"xclip", "-quiet", "-selection", "clipboard", "-t", mime, "-i", path}));
    }

    // The clipboard as the helper reads it, once it lists the type.
    YSmartPtr<HVClipboard> readOnceItHas(const char* type)
    {
        YSmartPtr<HVClipboard> clipboard;
        bool seen = halvane::test::processQtUntil([&] {
            clipboard = YMake<HVClipboard>();
            clipboard->setItems(helper->readGeneralPasteboard().get());
            return static_cast<bool>(clipboard->dataForType(type));
        }, 10.0);
        EXPECT_TRUE(seen) << type;
        return clipboard;
    }

    // What xclip reads back for the MIME type, read in the background while Qt serves it.
    std::string readWithXclip(const std::string& mime, const std::string& name)
    {
        std::string out = display()->folder() + "/" + name;
        std::string done = out + ".done";
        display()->spawn({"sh", "-c", "xclip -o -selection clipboard -t '" + mime + "' > '" + out + "'; touch '" + done + "'"});
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return std::filesystem::exists(done); }, 10.0)) << mime;
        return readFile(out);
    }

    YSmartPtr<HVQtPasteboardManager> manager;
    YSmartPtr<HVPasteboardHelper> helper;
};

} // namespace

TEST_F(QtPasteboardX11, TextHTMLAndPNGFromXclipReachTheHelper)
{
    offerWithXclip("UTF8_STRING", "h\xC3\xA9llo", "text.txt");
    YSmartPtr<HVClipboard> text = readOnceItHas(HVClipboard::kUTF8TextType);
    ASSERT_TRUE(text->text());
    EXPECT_EQ(std::string(text->text()->UTF8String()), "h\xC3\xA9llo");

    offerWithXclip("text/html", "<b>bold</b>", "page.html");
    EXPECT_EQ(bytesOf(readOnceItHas(HVClipboard::kHTMLType)->html().get()), "<b>bold</b>");

    std::string png = pngBytes();
    offerWithXclip("image/png", png, "picture.png");
    EXPECT_EQ(bytesOf(readOnceItHas(HVClipboard::kPNGType)->png().get()), png);
}

TEST_F(QtPasteboardX11, WhatTheProgramWritesGoesBackToXclip)
{
    std::string png = pngBytes();
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setDataForType(HVClipboard::kHTMLType, dataOf("<i>it</i>").get());
    clipboard->setDataForType(HVClipboard::kUTF8TextType, dataOf("plain \xE2\x82\xAC").get());
    clipboard->setDataForType(HVClipboard::kPNGType, dataOf(png).get());
    ASSERT_EQ(helper->fillGeneralPasteboard(clipboard.get()), 0);
    // Qt takes the selection from the earlier test's xclip only once its request reaches the X
    // server, and X ignores a request stamped before the old owner took it; Qt's stamp moves on
    // with the events it reads meanwhile, so the program asks again until X names it the owner.
    bool owned = false;
    for (int attempt = 0; attempt < 20 && !owned; ++attempt) {
        owned = readWithXclip("TARGETS", "targets.txt").find("text/html") != std::string::npos;
        if (!owned) ASSERT_EQ(helper->fillGeneralPasteboard(clipboard.get()), 0);
    }
    ASSERT_TRUE(owned) << "the program did not become the clipboard's owner";
    EXPECT_EQ(readWithXclip("text/html", "out.html"), "<i>it</i>");
    EXPECT_EQ(readWithXclip("UTF8_STRING", "out.txt"), "plain \xE2\x82\xAC");
    EXPECT_EQ(readWithXclip("image/png", "out.png"), png);

    // Another program taking the clipboard takes the ownership: the program's next put fails.
    YSmartPtr<HVPasteboard> pasteboard;
    ASSERT_EQ(manager->createPasteboard(YString::stringWithUTF8String(HVPasteboardManager::kGeneralPasteboardName).get(),
                                        &pasteboard),
              kYResultOK);
    EXPECT_TRUE(pasteboard->synchronize() & HVPasteboard::kClientIsOwner);
    offerWithXclip("text/plain", "theirs", "theirs.txt");
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !(pasteboard->synchronize() & HVPasteboard::kClientIsOwner); }, 10.0));
    EXPECT_EQ(pasteboard->putItemFlavor(1, YString::stringWithUTF8String("public.html").get(), dataOf("x").get(), 0),
              HVPasteboard::kNotOwnerError);
    EXPECT_EQ(std::string(readOnceItHas(HVClipboard::kUTF8TextType)->text()->UTF8String()), "theirs");
}

TEST_F(QtPasteboardX11, ContentsAboveTheReadersLimitAreCutOffWithTheirLogLine)
{
    halvane::test::LogCapture log;
    offerWithXclip("text/html", std::string(HVPasteboardHelper::kMaximumDataLength + 1, 'x'), "big.html");
    // The types are listed, the bytes are not kept.
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        return helper->readGeneralPasteboardTypes()->objectForKey(YString::stringWithUTF8String(HVClipboard::kHTMLType).get());
    }, 10.0));
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setItems(helper->readGeneralPasteboard().get());
    EXPECT_FALSE(clipboard->html());
    EXPECT_TRUE(log.contains("PBHelper", kYLogLevelDebug, "data length limit exceeded"));
}
