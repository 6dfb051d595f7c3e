#include "Engine/HVP/MHVPFileClient.h"

const YClassName MHVPFileClient::kClassName = "MHVPFileClient";
