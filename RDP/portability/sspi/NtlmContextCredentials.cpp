/*
 * Releases the identity through sspi_FreeAuthIdentity before the strings are destroyed.
 */
#include "RDP/portability/sspi/NtlmContextCredentials.h"

NtlmContextCredentials::~NtlmContextCredentials()
{
    sspi_FreeAuthIdentity(&identity);
}
