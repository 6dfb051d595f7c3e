/*
 * Registers the Qt application main class and the Qt single-instance class together.
 */
#include "Client/Desktop/Sources/Qt/Instance/HVQtApplicationMain.h"
#include "Client/Desktop/Sources/Qt/Instance/HVQtSingleInstance.h"

void halvaneRegisterUIQtInstance()
{
    HVQtApplicationMain::registerClass();
    HVQtSingleInstance::registerClass();
}
