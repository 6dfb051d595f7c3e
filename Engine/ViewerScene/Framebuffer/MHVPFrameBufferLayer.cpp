/*
 * Defines the class name that the layer interface's header only declares.
 */
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"

const YClassName MHVPFrameBufferLayer::kClassName = "MHVPFrameBufferLayer";
