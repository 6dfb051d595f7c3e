/*
 * Translates a SecurityResult word into this system's result codes; a word outside the table is
 * logged and gets the same code as word 1.
 */
#include "Engine/RFB/Client/RFBAuthResult.h"

#include "RizuDuvadudova/YLog.h"

YResult RFBAuthResult::codeFromVNCCode(uint32_t value)
{
    switch (value) {
    case 0:
        return 0;
    case 1:
        return -2050;
    case 2:
        return -2051;
    case 0x1000000:
        return -2053;
    case 0x170040:
        return -2054;
    case 0xFFFFFFFF:
        return -2058;
    default:
        YLog("RFBAuthResult", nullptr, kYLogLevelInfo, "codeFromVNCCode fail");
        return -2050;
    }
}
