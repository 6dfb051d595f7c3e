// The local pane's shares: volumes first with their flags and names, then the well-known folders
// the system has, in their fixed order.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXLocalShares.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "RizuDuvadudova/YSystemDirectories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Home, desktop, downloads and pictures exist; documents, music and movies do not.
class SomeFolders : public YSystemDirectories {
public:
    // shares() asks for none of these first three folders, so null will do.
    YSmartPtr<YString> documentsDirectoryWithSeparator() const override { return nullptr; }
    YSmartPtr<YString> resourcesDirectory() const override { return nullptr; }
    YSmartPtr<YString> applicationSupportDirectory(const YString*) const override { return nullptr; }
    YSmartPtr<YString> homeDirectory() const override { return str("/home/u"); }
    YSmartPtr<YString> desktopDirectory() const override { return str("/home/u/Desktop"); }
    YSmartPtr<YString> downloadsDirectory() const override { return str("/home/u/Downloads"); }
    YSmartPtr<YString> documentsDirectory() const override { return nullptr; }
    // Empty rather than null, so that both ways of lacking a folder are covered.
    YSmartPtr<YString> musicDirectory() const override { return str(""); }
    YSmartPtr<YString> picturesDirectory() const override { return str("/home/u/Pictures"); }
    YSmartPtr<YString> moviesDirectory() const override { return nullptr; }
};

// One list checks the order, the names, the flags and the entries left out.
TEST(HVFXLocalShares, VolumesThenTheWellKnownFoldersWithTheirFlags)
{
    // Both capabilities default to true, so volumes[0] ends up readable and writable without
    // setting them.
    std::vector<HVFXLocalVolume> volumes(3);
    volumes[0].path = str("/");
    volumes[0].name = str("System");
    // No name is set here, so the expected "USB STICK" must come from the last part of the path.
    volumes[1].path = str("/media/u/USB STICK");
    volumes[1].isWriteCapable = false;
    // A name alone is not enough: this volume must be missing from the result.
    volumes[2].name = str("no path");
    YSmartPtr<SomeFolders> folders = YMake<SomeFolders>();
    YSmartPtr<YArray> shares = HVFXLocalShares::shares(volumes, folders.get());

    // Two of the three volumes and four of the seven folders remain, six shares in all. The
    // folders carry their own flag without the readable or writable one.
    struct Expected {
        std::string path;
        std::string name;
        uint32_t flags;
    } expected[] = {
        {"/", "System", kHVFXShareVolume | kHVFXShareReadable | kHVFXShareWritable},
        {"/media/u/USB STICK", "USB STICK", kHVFXShareVolume | kHVFXShareReadable},
        {"/home/u", "Home", kHVFXShareHome},
        {"/home/u/Desktop", "Desktop", kHVFXShareDesktop},
        {"/home/u/Downloads", "Downloads", kHVFXShareDownloads},
        {"/home/u/Pictures", "Pictures", kHVFXSharePictures},
    };
    // Asserted rather than expected, because the loop indexes expected by the position in shares.
    ASSERT_EQ(shares->count(), std::size(expected));
    for (uint64_t i = 0; i < shares->count(); ++i) {
        // The array holds plain objects, so the cast also proves that the entry is a share.
        auto* share = YCastPtr<HVPFileClientShare>(shares->objectAtIndex(i));
        ASSERT_TRUE(share);
        EXPECT_EQ(share->path->UTF8String(), expected[i].path);
        // For local shares the native path equals the path.
        EXPECT_EQ(share->nativePath->UTF8String(), expected[i].path);
        EXPECT_EQ(share->name->UTF8String(), expected[i].name);
        EXPECT_EQ(share->flags, expected[i].flags) << expected[i].path;
    }
}

} // namespace
