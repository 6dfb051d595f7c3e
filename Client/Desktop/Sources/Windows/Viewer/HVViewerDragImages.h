#pragma once
// The pictures a drag out of the remote screen shows under the pointer: the one the server sent
// with the dragged content (PNG), or, when it sent none, the information icon; and for remote
// files the generic document, or the unavailable sign when they cannot be fetched. The two icons are drawn here at 32
// by 32 points: a blue disc with a white "i", and a crossed ring in the appearance's text colour.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class YData;

class HVViewerDragImages {
public:
    static constexpr int kInformationImageSide = 32;
    // Named "NSInfo".
    static YSmartPtr<HVImage> informationImage();
    // Named "NSStopProgressFreestandingTemplate".
    static YSmartPtr<HVImage> unavailableImage();
    // The generic document, for remote files dragged without an image of the server's: a white
    // page with a grey edge and its top right corner folded. Named "docu".
    static YSmartPtr<HVImage> documentImage();
    // The image of PNG bytes; null for no bytes or bytes that decode to no image.
    static YSmartPtr<HVImage> imageWithPNG(const YData* data);
};
