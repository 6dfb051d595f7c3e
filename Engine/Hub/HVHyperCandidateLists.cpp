#include "Engine/Hub/HVHyperCandidateLists.h"

void HVHyperCandidateLists::setClient(YArray* list, int32_t nat)
{
    client_ = list;
    clientNAT_ = nat;
}

void HVHyperCandidateLists::setServer(YArray* list, int32_t nat)
{
    server_ = list;
    serverNAT_ = nat;
}
