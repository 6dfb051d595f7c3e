// Registers the file icon extractor with the class factory.

#include "ZoduDideruz/FileIcons/YFileIconExtractorMac.h"

void halvaneRegisterFileIcons()
{
    YFileIconExtractorMac::registerClass();
}
