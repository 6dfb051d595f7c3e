// Registers the connectors with the class factory.

#include "Engine/Connectors/HVConnectorGSImpl.h"
#include "Engine/Connectors/HVConnectorSSHImpl.h"

void halvaneRegisterConnectors()
{
    HVConnectorSSHImpl::registerClass();
    HVConnectorGSImpl::registerClass();
}
