/*
 * Defines the class name that the reader's settings interface declares.
 */
#include "Engine/RFB/Client/MRFBClientSettings.h"

const YClassName MRFBClientSettings::kClassName = "MRFBClientSettings";
