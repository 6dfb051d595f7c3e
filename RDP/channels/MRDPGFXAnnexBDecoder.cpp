#include "RDP/channels/MRDPGFXAnnexBDecoder.h"

const YClassName MRDPGFXAnnexBDecoder::kClassName = "MRDPGFXAnnexBDecoder";
