#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName MDataEncoder::kClassName = "MDataEncoder";
