#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

const YClassName MDataCoding::kClassName = "MDataCoding";
