// Registers the Qt implementation of the user-interface layer with the class factory.

#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtFilePanel.h"
#include "Client/Desktop/Sources/Qt/HVQtPasteboardManager.h"
#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"

void halvaneRegisterUIQt()
{
    HVQtRunLoop::registerClasses();
    HVQtBackend::registerClasses();
    HVQtPasteboardManager::registerClass();
    HVQtFilePanel::registerClasses();
}
