// File icons from the installed Adwaita and hicolor themes (GIO's content types from
// shared-mime-info), read back with Python's PIL: one icon and number per kind of file, numbers
// from 0 per extractor, the requested or the icon's own size with alpha, special files, and a
// user theme whose files are missing or no PNG.

#include "ZoduDideruz/FileIcons/YFileIconExtractorMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

// The reference pictures. 32 is also the renderer's own size, so requests for the own size can be
// compared with the same files.
const std::string kAdwaita32 = "/usr/share/icons/Adwaita/32x32/";

// A null or empty result gives an empty vector, so the checks below can be handed a missing icon.
std::vector<uint8_t> bytesOf(const YData* data)
{
    if (!data || data->length() == 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(bytes, bytes + data->length());
}

// "width height mode", as PIL reads the PNG.
std::string pngShape(const YData* data)
{
    return halvane::test::trimmed(halvane::test::runPython(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.width, im.height, im.mode)",
        bytesOf(data)));
}

// Whether the PNG shows the same pixels as the reference file, and has some see-through ones.
bool samePixelsAs(const YData* data, const std::string& reference)
{
    // Both pictures are converted to RGBA first, so a palette file and a true-colour one compare
    // by what they show. An alpha minimum below 255 proves that transparency survived. Without
    // data PIL has nothing to open, and the answer is not "True".
    const std::string answer = halvane::test::trimmed(halvane::test::runPython(
        "import sys\nfrom PIL import Image\nours = Image.open(sys.argv[1]).convert(\"RGBA\")\n"
        "theirs = Image.open(\"" + reference + "\").convert(\"RGBA\")\n"
        "clear = min(p[3] for p in ours.getdata()) < 255\n"
        "print(ours.size == theirs.size and ours.tobytes() == theirs.tobytes() and clear)",
        bytesOf(data)));
    return answer == "True";
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a folder with two text files, a PNG, a binary file and a subfolder, and an
// extractor made through the class factory.
class YFileIconExtractorMacTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The expected pixels are read from the installed theme, so the tests mean nothing without
        // it.
        HALVANE_REQUIRE(std::filesystem::exists(kAdwaita32 + "mimetypes/text-x-generic.png"),
                        "the Adwaita icon theme is not installed");
        dir_ = halvane::test::testHome() + "/files";
        std::filesystem::create_directories(dir_ + "/folder");
        writeFile(dir_ + "/notes.txt", "plain notes\n");
        writeFile(dir_ + "/todo.txt", "another text file, other bytes\n");
        // Just the 8-byte PNG signature and the start of the first chunk, 16 bytes in all: enough
        // to be typed as a picture though it cannot be decoded. The length is passed because the
        // literal contains zero bytes.
        writeFile(dir_ + "/picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        // Begins with a zero byte and has no extension, so neither text nor a name hints at a
        // type; the explicit 13 keeps the bytes after the zero.
        writeFile(dir_ + "/blob", std::string("\x00\x01\x02\x03\xFE\xFF binary", 13));
        extractor_ = newExtractor();
        ASSERT_TRUE(extractor_);
    }

    static YSmartPtr<YFileIconExtractorMac> newExtractor()
    {
        // Asks for the abstract name, as other callers do; the cast then gives null if the factory
        // made some other class, which SetUp checks.
        return YCast<YFileIconExtractorMac>(
            YClassFactory::sharedFactory()->createInstance(true, YFileIconExtractor::kClassName));
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    YSmartPtr<YData> icon(const std::string& name) { return extractor_->iconDataForFile(YStr(path(name).c_str()).get()); }

    struct Indexed {
        YSmartPtr<YData> data;
        bool numbered = false;
        uint32_t index = 0;
    };
    // Bundles the three results of one indexed call so that a test can look at them together.
    Indexed indexed(YFileIconExtractorMac* extractor, const std::string& name) const
    {
        Indexed result;
        // Start values that a new icon would overwrite with false and a small number. If they are
        // still there afterwards, the call did not touch its outputs.
        result.numbered = true;
        result.index = 999;
        result.data = extractor->iconDataForFileIndexed(YStr(path(name).c_str()).get(), &result.numbered, &result.index);
        return result;
    }

    std::string dir_;
    YSmartPtr<YFileIconExtractorMac> extractor_;
};

TEST_F(YFileIconExtractorMacTest, EachKindOfFileIsNumberedOnceInOrder)
{
    extractor_->setIconSize(32, 32);
    const Indexed notes = indexed(extractor_.get(), "notes.txt");
    ASSERT_TRUE(notes.data);
    EXPECT_FALSE(notes.numbered);
    EXPECT_EQ(notes.index, 0u);
    // Different name and bytes but the same content type, so it shares the icon and number 0 of
    // notes.txt.
    const Indexed todo = indexed(extractor_.get(), "todo.txt");
    ASSERT_TRUE(todo.data);
    EXPECT_TRUE(todo.numbered);
    EXPECT_EQ(todo.index, 0u);
    EXPECT_TRUE(todo.data->isEqual(notes.data.get()));

    // A missing path gives nothing, leaves the outputs as they were and uses up no number.
    const Indexed missing = indexed(extractor_.get(), "missing.txt");
    EXPECT_FALSE(missing.data);
    EXPECT_TRUE(missing.numbered);
    EXPECT_EQ(missing.index, 999u);

    // Collects the icons so far, so that each new kind is compared with all earlier ones and not
    // just with the last.
    std::vector<YSmartPtr<YData>> seen = {notes.data};
    uint32_t expected = 1;
    for (const char* name : {"folder", "picture.png", "blob"}) {
        const Indexed other = indexed(extractor_.get(), name);
        ASSERT_TRUE(other.data) << name;
        EXPECT_FALSE(other.numbered) << name;
        // folder, picture.png and blob get 1, 2 and 3; a number used up by the missing path would
        // shift them.
        EXPECT_EQ(other.index, expected++) << name;
        for (const auto& earlier : seen) EXPECT_FALSE(other.data->isEqual(earlier.get())) << name;
        seen.push_back(other.data);
    }
    // Asking again gives the number from the first time, even after other icons were numbered.
    EXPECT_EQ(indexed(extractor_.get(), "folder").index, 1u);
    EXPECT_TRUE(indexed(extractor_.get(), "folder").numbered);

    // Another extractor numbers from 0 again.
    YSmartPtr<YFileIconExtractorMac> fresh = newExtractor();
    fresh->setIconSize(32, 32);
    // blob had number 3 in the other extractor, so a shared count would show here.
    const Indexed first = indexed(fresh.get(), "blob");
    EXPECT_FALSE(first.numbered);
    EXPECT_EQ(first.index, 0u);
}

TEST_F(YFileIconExtractorMacTest, IconsComeFromTheThemeAtTheRequestedOrTheirOwnSize)
{
    extractor_->setIconSize(32, 32);
    EXPECT_TRUE(samePixelsAs(icon("notes.txt").get(), kAdwaita32 + "mimetypes/text-x-generic.png"));
    EXPECT_TRUE(samePixelsAs(icon("folder").get(), kAdwaita32 + "mimetypes/inode-directory.png"));
    EXPECT_TRUE(samePixelsAs(icon("picture.png").get(), kAdwaita32 + "mimetypes/image-x-generic.png"));
    // The generic file icon, since the bytes and the name point to no particular type.
    EXPECT_TRUE(samePixelsAs(icon("blob").get(), kAdwaita32 + "mimetypes/application-x-generic.png"));

    // A zero or negative side makes the whole request the icon's own size, so 0 x 32 and 32 x -1
    // both give 32 x 32. 64 x 48 shows that the sides are scaled separately.
    const struct {
        double width, height;
        const char* shape;
    } sizes[] = {
        {32, 32, "32 32 RGBA"}, {0, 0, "32 32 RGBA"},   {0, 32, "32 32 RGBA"},  {32, -1, "32 32 RGBA"},
        {16, 16, "16 16 RGBA"}, {64, 48, "64 48 RGBA"}, {100, 100, "100 100 RGBA"},
    };
    // One extractor serves all sizes, so an icon kept for one size must not be returned for
    // another.
    for (const auto& size : sizes) {
        extractor_->setIconSize(size.width, size.height);
        EXPECT_EQ(pngShape(icon("notes.txt").get()), size.shape) << size.width << " x " << size.height;
    }
    // Goes back to the own size after the others, which must give the unscaled picture again.
    extractor_->setIconSize(0, 0);
    EXPECT_TRUE(samePixelsAs(icon("notes.txt").get(), kAdwaita32 + "mimetypes/text-x-generic.png"));
}

TEST_F(YFileIconExtractorMacTest, TheHintIsIgnored)
{
    extractor_->setIconSize(32, 32);
    for (const char* name : {"notes.txt", "folder", "blob"}) {
        YSmartPtr<YData> plain = icon(name);
        // The hint is a number that has nothing to do with the path; the call after it passes none
        // at all.
        YSmartPtr<YData> hinted = extractor_->iconDataForFileWithHint(YNumber::numberWithInt(7).get(), YStr(path(name).c_str()).get());
        YSmartPtr<YData> noHint = extractor_->iconDataForFileWithHint(nullptr, YStr(path(name).c_str()).get());
        ASSERT_TRUE(plain && hinted && noHint) << name;
        EXPECT_TRUE(hinted->isEqual(plain.get())) << name;
        EXPECT_TRUE(noHint->isEqual(plain.get())) << name;
    }
    // A null result also comes through unchanged, for a missing path and for a null one.
    EXPECT_FALSE(extractor_->iconDataForFileWithHint(nullptr, YStr(path("missing").c_str()).get()));
    EXPECT_FALSE(extractor_->iconDataForFile(nullptr));
}

TEST_F(YFileIconExtractorMacTest, SpecialFilesGetAnIconForWhatTheyAre)
{
    // The target gone.txt is not created, so the link exists but leads nowhere, and it gets the
    // icon of a link.
    ASSERT_EQ(symlink((dir_ + "/gone.txt").c_str(), path("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    // The path must fit with its closing zero byte, which the copy below includes; hence less
    // than, not equal.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding creates the socket file in the folder; nothing has to listen on it for its icon to
    // be asked for.
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    writeFile(path("secret.txt"), "not for everyone\n");
    chmod(path("secret.txt").c_str(), 0);

    extractor_->setIconSize(32, 32);
    EXPECT_TRUE(samePixelsAs(icon("dangling").get(), kAdwaita32 + "mimetypes/inode-symlink.png"));
    // Typed by its name when its bytes cannot be read (when the test runs without root).
    EXPECT_TRUE(samePixelsAs(icon("secret.txt").get(), kAdwaita32 + "mimetypes/text-x-generic.png"));

    // A FIFO is never opened: the look-up returns although no one writes to it.
    auto pipeIcon = std::async(std::launch::async, [&] { return icon("pipe"); });
    // The look-up runs on its own thread, so one that hangs becomes a test failure after 20
    // seconds instead of blocking the run.
    if (pipeIcon.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the icon of a FIFO waits for a writer";
        // Opening the writing end releases a reader stuck in open, and closing it gives that
        // reader an end of file. Without this the get() below would wait forever.
        close(open(path("pipe").c_str(), O_WRONLY | O_NONBLOCK));
    }
    // Neither the themes nor hicolor draw FIFOs and sockets: they get the generic file icon.
    const std::string generic = kAdwaita32 + "mimetypes/application-x-generic.png";
    EXPECT_TRUE(samePixelsAs(pipeIcon.get().get(), generic));
    EXPECT_TRUE(samePixelsAs(icon("socket").get(), generic));
    close(server);
}

// A user theme (GTK's setting in the test's home) whose "text-plain" is no PNG and whose
// "text-x-generic" is a picture of its own: the next name serves; names it lacks come from
// Adwaita.
TEST_F(YFileIconExtractorMacTest, AUserThemeFileThatIsNoPNGGivesWayToTheNextName)
{
    const std::string home = halvane::test::testHome();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // The place the theme look-up reads first: XDG_CONFIG_HOME when it is set, else .config in the
    // home folder.
    const std::string config = configHome ? configHome : home + "/.config";
    std::filesystem::create_directories(config + "/gtk-3.0");
    writeFile(config + "/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Testing\n");
    const std::string theme = home + "/.icons/Testing";
    std::filesystem::create_directories(theme + "/32x32/mimetypes");
    // Inheriting hicolor puts it ahead of Adwaita while the chain is built; the folder icon
    // checked below comes from Adwaita all the same.
    writeFile(theme + "/index.theme", "[Icon Theme]\nName=Testing\nInherits=hicolor\nDirectories=32x32/mimetypes\n\n"
                                      "[32x32/mimetypes]\nSize=32\nType=Fixed\n");
    // Theme files are listed by their ending alone, so this one becomes a candidate and fails only
    // when it is decoded.
    writeFile(theme + "/32x32/mimetypes/text-plain.png", "this is not a PNG file");
    const std::string own = theme + "/32x32/mimetypes/text-x-generic.png";
    // The corner pixel is see-through because samePixelsAs refuses a fully opaque picture. "saved"
    // is printed only if Python succeeded.
    ASSERT_EQ(halvane::test::commandOutput("/usr/bin/python3 -c 'from PIL import Image\n"
                                           "im = Image.new(\"RGBA\", (32, 32), (200, 40, 10, 255))\n"
                                           "im.putpixel((0, 0), (0, 0, 0, 0))\n"
                                           "im.save(\"" + own + "\")' && echo saved"),
              "saved\n");

    // The extractor from SetUp took its theme chain before the setting was written, so a new one
    // is needed to see Testing.
    YSmartPtr<YFileIconExtractorMac> themed = newExtractor();
    themed->setIconSize(32, 32);
    EXPECT_TRUE(samePixelsAs(themed->iconDataForFile(YStr(path("notes.txt").c_str()).get()).get(), own));
    // Testing has no folder icon, so the search goes on along the chain.
    EXPECT_TRUE(samePixelsAs(themed->iconDataForFile(YStr(path("folder").c_str()).get()).get(),
                             kAdwaita32 + "mimetypes/inode-directory.png"));

    // Without its own text icon the next theme's serves; a type whose only file is broken gets
    // the generic file icon.
    std::filesystem::remove(own);
    writeFile(theme + "/32x32/mimetypes/inode-fifo.png", "\x89PNG\r\n\x1a\n truncated");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // The earlier extractor has kept its text icon for 32 x 32 and would return it although the
    // file is gone; a new one starts with an empty store.
    YSmartPtr<YFileIconExtractorMac> fallback = newExtractor();
    fallback->setIconSize(32, 32);
    // text-plain.png still does not decode and Testing's own text-x-generic.png can no longer be
    // opened, so the next candidate is Adwaita's.
    EXPECT_TRUE(samePixelsAs(fallback->iconDataForFile(YStr(path("notes.txt").c_str()).get()).get(),
                             kAdwaita32 + "mimetypes/text-x-generic.png"));
    EXPECT_TRUE(samePixelsAs(fallback->iconDataForFile(YStr(path("pipe").c_str()).get()).get(),
                             kAdwaita32 + "mimetypes/application-x-generic.png"));
}

} // namespace
