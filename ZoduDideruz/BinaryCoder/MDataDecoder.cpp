#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"

const YClassName MDataDecoder::kClassName = "MDataDecoder";
