/*
 * Defines the interface's class name once, since the header only declares it.
 */
#include "ZoduDideruz/GLToolkit/MGLInterpolatable.h"

const YClassName MGLInterpolatable::kClassName = "MGLInterpolatable";
