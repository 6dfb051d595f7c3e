#include "Engine/HVP/FT/MHVPFileJobSession.h"

const YClassName MHVPFileJobSession::kClassName = "MHVPFileJobSession";
