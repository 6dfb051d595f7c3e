#pragma once
// The RemoteApp channel's order records that travel in channel events (class 3), by event type:
// 1 and 8 system parameters, 2 exec result, 3 server system parameter, 4 min/max info, 5 local
// move/size, 6 get application id response, 7 and 16 language bar, 9 exec, 10 activate, 11
// system menu, 12 system command, 13 notify event, 14 window move, 15 get application id
// request.

#include "RDP/codec/Region16.h" // RECTANGLE_16: one definition for the orders and the regions
#include "RDP/portability/WinTypes.h"

struct RAIL_UNICODE_STRING {
    uint16_t length; // bytes
    BYTE* string;    // UTF-16LE, no terminator
};


struct RAIL_HIGH_CONTRAST {
    uint32_t flags;
    uint32_t colorSchemeLength;
    RAIL_UNICODE_STRING colorScheme;
};

struct RAIL_SYSPARAM_ORDER {
    uint32_t param;
    uint32_t params;
    BOOL dragFullWindows;
    BOOL keyboardCues;
    BOOL keyboardPref;
    BOOL mouseButtonSwap;
    RECTANGLE_16 workArea;
    RECTANGLE_16 displayChange;
    RECTANGLE_16 taskbarPos;
    RAIL_HIGH_CONTRAST highContrast;
    BOOL setScreenSaveActive;
    BOOL setScreenSaveSecure;
};

struct RAIL_EXEC_ORDER {
    uint16_t flags;
    RAIL_UNICODE_STRING exeOrFile;
    RAIL_UNICODE_STRING workingDir;
    RAIL_UNICODE_STRING arguments;
};

struct RAIL_EXEC_RESULT_ORDER {
    uint16_t flags;
    uint16_t execResult;
    uint32_t rawResult;
    RAIL_UNICODE_STRING exeOrFile;
};

struct RAIL_SERVER_SYSPARAM_ORDER {
    uint32_t param;
    BOOL body;
};

struct RAIL_MINMAXINFO_ORDER {
    uint32_t windowId;
    uint16_t maxWidth, maxHeight, maxPosX, maxPosY;
    uint16_t minTrackWidth, minTrackHeight, maxTrackWidth, maxTrackHeight;
};

struct RAIL_LOCALMOVESIZE_ORDER {
    uint32_t windowId;
    BOOL isMoveSizeStart;
    uint16_t moveSizeType, posX, posY;
};

struct RAIL_GET_APPID_RESP_ORDER {
    uint32_t windowId;
    BYTE* applicationId; // points at applicationIdBuffer
    BYTE applicationIdBuffer[512];
};

struct RAIL_LANGBAR_INFO_ORDER {
    uint32_t languageBarStatus;
};

struct RAIL_ACTIVATE_ORDER {
    uint32_t windowId;
    BOOL enabled;
};

struct RAIL_SYSMENU_ORDER {
    uint32_t windowId;
    uint16_t left, top;
};

struct RAIL_SYSCOMMAND_ORDER {
    uint32_t windowId;
    uint16_t command;
};

struct RAIL_NOTIFY_EVENT_ORDER {
    uint32_t windowId;
    uint32_t notifyIconId;
    uint32_t message;
};

struct RAIL_WINDOW_MOVE_ORDER {
    uint32_t windowId;
    uint16_t left, top, right, bottom;
};

struct RAIL_GET_APPID_REQ_ORDER {
    uint32_t windowId;
};
