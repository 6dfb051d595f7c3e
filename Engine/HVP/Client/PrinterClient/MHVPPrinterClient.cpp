/*
 * Defines the interface name by which the class factory makes a printer client.
 */
#include "Engine/HVP/Client/PrinterClient/MHVPPrinterClient.h"

const YClassName MHVPPrinterClient::kClassName = "MHVPPrinterClient";
