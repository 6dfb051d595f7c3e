#pragma once
// The file manager window's stock icons: the drawn pictures of a folder and of a file, and the
// desktop's icons of the volume and of the user's home, desktop, documents and downloads folders,
// which stand for the remote computer's shares of those kinds. Loaded once, as the window is made.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVImage;
class YClassFactory;

class HVFXWindowControllerIcons {
public:
    // The side of every icon, in points.
    static constexpr int kSide = 16;

    // The drawn pictures, and the desktop's icons from the file-icon extractor that the factory
    // given (else the shared one) makes. A folder the desktop has no icon for keeps none; the
    // volume then shows the folder picture.
    void load(YClassFactory* factory = nullptr);
    // The icon of a share by its flags (the low 8 bits choose it): the volume's, the home's, the
    // desktop's, the documents' or the downloads' in that order of precedence, else the folder
    // picture.
    YSmartPtr<HVImage> shareIcon(int64_t flags) const;
    HVImage* folderIcon() const { return folderIcon_.get(); }
    HVImage* fileIcon() const { return fileIcon_.get(); }

private:
    YSmartPtr<HVImage> fileIcon_, volumeIcon_, folderIcon_, homeIcon_, desktopIcon_, documentsIcon_, downloadsIcon_;
};
