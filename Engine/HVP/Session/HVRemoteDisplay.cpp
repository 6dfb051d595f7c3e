#include "Engine/HVP/Session/HVRemoteDisplay.h"

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"

const YClassName HVRemoteDisplay::kClassName = "HVRemoteDisplay";

HVRemoteDisplay::HVRemoteDisplay(bool main, int32_t pixelFormat)
    : main(main), framebuffer(YMake<RFBFramebuffer>(0))
{
    framebuffer->setInternalFormat(pixelFormat);
}

HVRemoteDisplay::~HVRemoteDisplay() = default;

void* HVRemoteDisplay::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
