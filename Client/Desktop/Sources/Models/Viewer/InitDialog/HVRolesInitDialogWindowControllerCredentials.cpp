#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowControllerCredentials.h"

void HVRolesInitDialogWindowControllerCredentials::keepUsername(const YString* username)
{
    if (username && username->length() > 0) oldUsername_ = YCast<YString>(username->copy().get());
}
