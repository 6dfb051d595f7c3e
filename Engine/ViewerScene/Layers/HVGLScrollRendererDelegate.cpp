/*
 * Defines the class-name constant that the delegate interface's header declares.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererDelegate.h"

const YClassName HVGLScrollRendererDelegate::kClassName = "HVGLScrollRendererDelegate";
