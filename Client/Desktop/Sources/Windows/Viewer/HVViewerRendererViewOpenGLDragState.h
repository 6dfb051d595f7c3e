#pragma once
// What the renderer view remembers of drags: a drop under way with the framebuffer point its
// pointer was last sent at, a left-button drag that left the view with its last place outside,
// and the pending drag out (a clipboard drag while its image is set, a file drag while its remote
// paths are) with the remote files of the last file drag, kept after it ended for a download.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVRemoteFilesDrag.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YPoint.h"

class HVViewerRendererViewOpenGLDragState {
public:
    bool isDropActive() const { return dropActive_; }
    void setDropActive(bool active) { dropActive_ = active; }
    YIntPoint dropPoint() const { return dropPoint_; }
    void setDropPoint(YIntPoint point) { dropPoint_ = point; }

    // A left-button drag inside the view.
    void draggedInView() { wasInView_ = true; }
    // A left-button drag outside the view, at the point: false for the first event after the
    // view, which only clears the mark; true when it may start the pending drag out.
    bool draggedOutside(YPoint point);
    YPoint lastOutsidePoint() const { return lastOutsidePoint_; }

    // A clipboard drag out becomes the pending one, in place of a file drag.
    void setClipboardDrag(HVImage* image);
    // A file drag out of the remote paths becomes the pending one, in place of a clipboard drag,
    // and the last file drag.
    void setFileDrag(const YArray* paths);
    HVImage* image() const { return image_.get(); }
    const YArray* remoteFilePaths() const { return remotePaths_.get(); }
    HVRemoteFilesDrag* filesDrag() const { return filesDrag_.get(); }
    void setFilesDrag(HVRemoteFilesDrag* files) { filesDrag_ = files; }
    // The pending drag's paths and image, which it no longer holds.
    YSmartPtr<YArray> takeRemoteFilePaths() { return std::move(remotePaths_); }
    YSmartPtr<HVImage> takeImage() { return std::move(image_); }
    // Forgets the pending drag out and the last file drag.
    void clear();

private:
    bool dropActive_ = false;
    YIntPoint dropPoint_{0, 0};
    bool wasInView_ = false;
    YPoint lastOutsidePoint_{0, 0};
    YSmartPtr<HVImage> image_;
    YSmartPtr<YArray> remotePaths_;
    YSmartPtr<HVRemoteFilesDrag> filesDrag_;
};
