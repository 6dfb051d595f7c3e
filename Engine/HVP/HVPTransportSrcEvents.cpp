/*
 * Defines the constructor and destructor out of line, both defaulted.
 */
#include "Engine/HVP/HVPTransportSrcEvents.h"

HVPTransportSrcEvents::HVPTransportSrcEvents() = default;

HVPTransportSrcEvents::~HVPTransportSrcEvents() = default;
