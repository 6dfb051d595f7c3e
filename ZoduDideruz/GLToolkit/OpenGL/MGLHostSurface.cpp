/*
 * Defines the name constant that the MGLHostSurface interface declares.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/MGLHostSurface.h"

const YClassName MGLHostSurface::kClassName = "MGLHostSurface";
