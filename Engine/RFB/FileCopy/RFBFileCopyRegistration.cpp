/*
 * Registers the Apple file transfer manager's implementation class through one free function.
 */
#include "Engine/RFB/FileCopy/RFBAppleFileTransferManagerImpl.h"

void halvaneRegisterRFBFileCopy()
{
    RFBAppleFileTransferManagerImpl::registerClass();
}
