// Registers the pasteboards with the class factory.

#include "Engine/Clipboard/HVPasteboardManagerMemory.h"

void halvaneRegisterClipboard()
{
    HVPasteboardManagerMemory::registerClass();
}
