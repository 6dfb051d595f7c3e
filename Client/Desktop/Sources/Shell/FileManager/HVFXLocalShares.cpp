/*
 * Builds the local pane's share list in two passes over one array. The first turns the mounted
 * volumes into shares, with a fallback name and access flags; the second adds the well-known
 * folders under localized names. Both go through addShare(), and entries without a path are
 * skipped.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXLocalShares.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YSystemDirectories.h"

namespace {

void addShare(YMutableArray* list, const YString* path, const YString* name, uint32_t flags)
{
    YSmartPtr<HVPFileClientShare> share = YMake<HVPFileClientShare>();
    share->path = const_cast<YString*>(path);
    // A local path needs no translation, so both fields hold the same string.
    share->nativePath = const_cast<YString*>(path);
    share->name = const_cast<YString*>(name);
    share->flags = flags;
    list->addObject(share.get());
}

} // namespace

YSmartPtr<YArray> HVFXLocalShares::shares(const std::vector<HVFXLocalVolume>& volumes,
                                         const YSystemDirectories* folders)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const HVFXLocalVolume& volume : volumes) {
        if (!volume.path || volume.path->length() == 0) continue;
        // With no name or an empty one, "/media/u/USB STICK" is shown as "USB STICK".
        YSmartPtr<YString> name =
            volume.name && volume.name->length() > 0 ? volume.name : volume.path->lastPathComponent();
        // A volume that can be read but not written gets kHVFXShareVolume and kHVFXShareReadable
        // alone.
        uint32_t flags = kHVFXShareVolume | (volume.isReadCapable ? kHVFXShareReadable : 0) |
                         (volume.isWriteCapable ? kHVFXShareWritable : 0);
        addShare(list.get(), volume.path.get(), name.get(), flags);
    }
    // Must come before the table below, which calls methods on folders; without it the list holds
    // just the volumes.
    if (!folders) return list;
    struct Known {
        YSmartPtr<YString> path;
        const char* name;
        uint32_t flag;
    } known[] = {
        {folders->homeDirectory(), "Home", kHVFXShareHome},
        {folders->desktopDirectory(), "Desktop", kHVFXShareDesktop},
        {folders->documentsDirectory(), "Documents", kHVFXShareDocuments},
        {folders->downloadsDirectory(), "Downloads", kHVFXShareDownloads},
        {folders->musicDirectory(), "Music", kHVFXShareMusic},
        {folders->picturesDirectory(), "Pictures", kHVFXSharePictures},
        {folders->moviesDirectory(), "Videos", kHVFXShareMovies},
    };
    for (const Known& folder : known) {
        // The system may lack a folder, given as null or as an empty path. The others keep their
        // order.
        if (!folder.path || folder.path->length() == 0) continue;
        addShare(list.get(), folder.path.get(), YLocalizedString(folder.name, "[Desktop] FT - share name").get(),
                 folder.flag);
    }
    return list;
}
