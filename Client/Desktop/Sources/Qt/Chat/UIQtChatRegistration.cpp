// The chat's desktop side on the session bus, made by the main window under the abstract
// notifier's name.

#include "Client/Desktop/Sources/Qt/Chat/HVQtChatNotifier.h"

void halvaneRegisterUIQtChat()
{
    HVQtChatNotifier::registerClass();
}
