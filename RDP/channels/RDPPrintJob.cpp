/*
 * Answers a cast to RDPPrintJob itself and leaves other names to YObject.
 */
#include "RDP/channels/RDPPrintJob.h"

const YClassName RDPPrintJob::kClassName = "RDPPrintJob";

void* RDPPrintJob::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
