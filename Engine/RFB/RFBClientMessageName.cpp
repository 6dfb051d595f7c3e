/*
 * Maps a client message type number to a printable name by using the number as an index into a
 * fixed table.
 */
#include "Engine/RFB/RFBClientMessageName.h"

const char* RFBClientMessageName(int32_t type)
{
    // The position is the type number, so gaps must stay as nullptr: 15, 19 and 24 to 30 have no
    // name, and dropping one would shift the names after it.
    static const char* const kNames[35] = {
        "RFB_SetPixelFormat",
        "RFB_SetColourMapEntries",
        "RFB_SetEncodings",
        "RFB_FramebufferUpdateRequest",
        "RFB_KeyEvent",
        "RFB_PointerEvent",
        "RFB_ClientCutText",
        "Apple_NOP",
        "Apple_SetServerScaling",
        "Apple_AutoFramebufferUpdate",
        "Apple_SetMode",
        "Apple_ClipboardRequest",
        "Apple_ChangeSessionVisibility",
        "Apple_SetDisplay",
        "Apple_DragEvent",
        nullptr,
        "Apple_EncryptedEvent",
        "Apple_RedirectFramebufferUpdates",
        "Apple_SetEncryption",
        nullptr,
        "Apple_ChangeSessionVisibility2",
        "Apple_AutoPasteboard",
        "Apple_AssistCursor",
        "Apple_GestureEvent",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        "Apple_ClipboardSend",
        "Apple_DropEvent",
        "Apple_ViewerInfo",
        "Apple_FileCopy",
    };
    // The range test comes first, so the table is not read out of bounds; 131 gives "Unknown".
    if (type < 0 || type > 34 || !kNames[type]) return "Unknown";
    return kNames[type];
}
