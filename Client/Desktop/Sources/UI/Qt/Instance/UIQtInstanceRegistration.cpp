/*
 * Calls registerClass on the two Qt classes that belong to an instance.
 */
#include "Client/Desktop/Sources/UI/Qt/Instance/HVQtApplicationMain.h"
#include "Client/Desktop/Sources/UI/Qt/Instance/HVQtSingleInstance.h"

void halvaneRegisterUIQtInstance()
{
    HVQtApplicationMain::registerClass();
    HVQtSingleInstance::registerClass();
}
