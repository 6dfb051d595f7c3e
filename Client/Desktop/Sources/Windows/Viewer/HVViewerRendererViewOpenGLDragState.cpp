/*
 * Switches the pending drag out between an image and remote paths, never both.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLDragState.h"

bool HVViewerRendererViewOpenGLDragState::draggedOutside(YPoint point)
{
    // Stored even when the answer is false: dragOutFromPointer replays it once content arrives.
    lastOutsidePoint_ = point;
    if (!wasInView_) return true;
    wasInView_ = false;
    return false;
}

void HVViewerRendererViewOpenGLDragState::setClipboardDrag(HVImage* image)
{
    // startDragOut checks the paths first, so stale ones would hide the image.
    remotePaths_ = nullptr;
    image_ = image;
}

void HVViewerRendererViewOpenGLDragState::setFileDrag(const YArray* paths)
{
    image_ = nullptr;
    remotePaths_ = YArray::arrayWithArray(paths);
    filesDrag_ = YMake<HVRemoteFilesDrag>(paths);
}

// A drop under way survives this.
void HVViewerRendererViewOpenGLDragState::clear()
{
    image_ = nullptr;
    remotePaths_ = nullptr;
    filesDrag_ = nullptr;
}
