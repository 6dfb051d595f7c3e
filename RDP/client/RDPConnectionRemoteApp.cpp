/*
 * Turns a launch result into the session's result and keeps it: zero changes nothing, so an
 * earlier failure stands until resetFailure, while a later failure replaces it.
 */
#include "RDP/client/RDPConnectionRemoteApp.h"

YResult RDPConnectionRemoteApp::execResultCode(uint16_t execResult)
{
    switch (execResult) {
    case 3: return -3100;
    case 5: return -3102;
    case 6: return -3104;
    case 7: return -3103;
    default: return -1;
    }
}

void RDPConnectionRemoteApp::takeExecResult(uint16_t execResult)
{
    if (execResult == 0) return;
    failed_ = true;
    result_ = execResultCode(execResult);
}

void RDPConnectionRemoteApp::resetFailure()
{
    failed_ = false;
    result_ = 0;
}
