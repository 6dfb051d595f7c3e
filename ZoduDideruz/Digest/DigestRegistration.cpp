// Registers the classes of the digest module with the class factory.

#include "ZoduDideruz/Digest/YCRC.h"

void halvaneRegisterDigest()
{
    YCRC::registerClass();
}
