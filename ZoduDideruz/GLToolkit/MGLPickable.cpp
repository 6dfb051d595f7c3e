/*
 * Gives the static class name its single definition, which including files link against.
 */
#include "ZoduDideruz/GLToolkit/MGLPickable.h"

const YClassName MGLPickable::kClassName = "MGLPickable";
