#pragma once
// The screenshot job's picture: taken from the renderer the session draws into, from the layer of
// the session's framebuffer, else (when the session may show video, HVP) from the newest picture
// of a video layer converted to RGB, encoded as an opaque PNG straight into a file beside the
// output path and renamed over it, with the mode files get under the process's umask.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Image/YPNGWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class HVGLFrameBufferLayer;

class HVScreenshotCommandPicture {
public:
    // Reads the umask, so it is made before the session's threads exist.
    explicit HVScreenshotCommandPicture(std::string outputPath);
    ~HVScreenshotCommandPicture();
    HVScreenshotCommandPicture(const HVScreenshotCommandPicture&) = delete;
    HVScreenshotCommandPicture& operator=(const HVScreenshotCommandPicture&) = delete;

    // The renderer (an HVGLRenderer) the session is given.
    void setRenderer(YObject* renderer);
    void setTakesVideo(bool takesVideo);
    // The size of the framebuffer's bitmap, read under the layer's lock; 0 by 0 without one.
    YIntSize screenSize() const;
    // Writes the picture: "" when written, else the line that tells why it was not.
    std::string write() const;

private:
    // The layer of the session's framebuffer, which every protocol adds to the renderer.
    YSmartPtr<HVGLFrameBufferLayer> pictureLayer() const;
    // The picture encoded as PNG into the file as it is encoded: 1 when written, 0 when there is
    // none, -1 when it cannot be (`written` has the writer's answer: -1 for the picture, else the
    // file's error).
    int encodePicture(int fd, YResult* written) const;
    // A display that shows video (H.264) has a video layer instead: its newest picture, converted.
    bool videoPicture(std::vector<uint8_t>* rows, YPNGWriter::Pixels* pixels) const;

    std::string outputPath_;
    uint32_t fileModeMask_ = 022;
    YSmartPtr<YObject> renderer_;
    bool takesVideo_ = false;
};
