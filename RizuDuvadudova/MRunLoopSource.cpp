/*
 * Defines the class names of the source marker and its descriptor-backed extension.
 */
#include "RizuDuvadudova/MRunLoopSourceNative.h"

const YClassName MRunLoopSource::kClassName = "MRunLoopSource";
const YClassName MRunLoopSourceNative::kClassName = "MRunLoopSourceNative";
