// Registers the classes of the VNC core module with the class factory. The framebuffer and the
// network source are made directly, so nothing registers here; the decoders register in their
// own module.

#include "Engine/RFB/HVGlobalPolicyImpl.h"

void halvaneRegisterRFB()
{
    HVGlobalPolicyImpl::registerClass();
}
