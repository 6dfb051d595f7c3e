/*
 * Defines the class name constant that the margins value's header declares.
 */
#include "ZoduDideruz/GLToolkit/YGLPageButtonsMarginValue.h"

const YClassName YGLPageButtonsMarginValue::kClassName = "YGLPageButtonsMarginValue";
