/*
 * Prepares the 16-point icons of the file manager and picks one for a share from its flag bits.
 * The load step draws the folder and file pictures itself, then asks a file-icon extractor for the
 * volume and the user's folders. It must run before icons are asked for, since the members are
 * null until then. A missing extractor, path or image leaves a null icon, which the lookup
 * replaces with the folder picture.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowControllerIcons.h"

#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"

namespace {

constexpr int kIconSide = HVFXWindowControllerIcons::kSide;

// The picture of a closed folder or of a sheet of paper, drawn when the desktop has no icon.
YSmartPtr<HVImage> drawnIcon(bool folder)
{
    // The fills are painted in order, the lighter one inset by one unit over the darker, which
    // leaves a rim: the sheet spans 3 to 13 across and its inside 4 to 12.
    return HVIconCanvas::image(folder ? "FXFolder" : "FXFile", kIconSide, false, [folder](const HVIconCanvas& canvas) {
        if (folder) {
            canvas.fill(1, 3, 6, 2, 0x4a86c5ff);
            canvas.fill(1, 5, 14, 9, 0x4a86c5ff);
            canvas.fill(2, 6, 12, 7, 0x7fb2e5ff);
        } else {
            canvas.fill(3, 1, 10, 14, 0x8a8a8aff);
            canvas.fill(4, 2, 8, 12, 0xf4f4f4ff);
        }
    });
}

} // namespace

void HVFXWindowControllerIcons::load(YClassFactory* given)
{
    YSmartPtr<YClassFactory> factory = given ? YSmartPtr<YClassFactory>(given) : YClassFactory::sharedFactory();
    YSmartPtr<YFileIconExtractor> extractor =
        factory ? YCast<YFileIconExtractor>(factory->createInstance(true, YFileIconExtractor::kClassName, 0)) : nullptr;
    if (extractor) extractor->setIconSize(kIconSide, kIconSide);
    // Without an extractor or a path the result is null, so the calls below need no checks of
    // their own.
    auto icon = [&](YSmartPtr<YString> path) -> YSmartPtr<HVImage> {
        if (!extractor || !path || path->length() == 0) return nullptr;
        YSmartPtr<HVImage> image = HVServerListImages::imageWithData(extractor->iconDataForFile(path.get()).get());
        // The image is shown at 16 points whatever its pixel size, so a 32 by 32 picture is scaled
        // to fit.
        if (image) image->setSize(YSize{kIconSide, kIconSide});
        return image;
    };
    folderIcon_ = drawnIcon(true);
    fileIcon_ = drawnIcon(false);
    volumeIcon_ = icon(YStr("/"));
    // Needs folderIcon_ to be set already, so the drawn pictures come first.
    if (!volumeIcon_) volumeIcon_ = folderIcon_;
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    if (!folders) return;
    homeIcon_ = icon(folders->homeDirectory());
    desktopIcon_ = icon(folders->desktopDirectory());
    documentsIcon_ = icon(folders->documentsDirectory());
    downloadsIcon_ = icon(folders->downloadsDirectory());
}

YSmartPtr<HVImage> HVFXWindowControllerIcons::shareIcon(int64_t flags) const
{
    const int64_t kind = flags & 0xff;
    YSmartPtr<HVImage> icon;
    if (kind & kHVFXShareVolume) icon = volumeIcon_;
    else if (kind & kHVFXShareHome) icon = homeIcon_;
    else if (kind & kHVFXShareDesktop) icon = desktopIcon_;
    else if (kind & kHVFXShareDocuments) icon = documentsIcon_;
    else if (kind & kHVFXShareDownloads) icon = downloadsIcon_;
    // A kind whose icon is null goes straight to the folder picture, not to the next kind: home
    // and desktop together, with no home icon, do not show the desktop's.
    return icon ? icon : folderIcon_;
}
