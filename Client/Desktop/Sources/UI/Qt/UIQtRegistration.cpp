// Registers the Qt implementation of the user-interface layer with the class factory.

#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtFilePanel.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtPasteboardManager.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtRunLoop.h"

void halvaneRegisterUIQt()
{
    HVQtRunLoop::registerClasses();
    HVQtBackend::registerClasses();
    HVQtPasteboardManager::registerClass();
    HVQtFilePanel::registerClasses();
}
