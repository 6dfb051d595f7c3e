// Registers the SSH layer's classes with the class factory.

#include "ZoduDideruz/SSH/YSSHHelper.h"

void halvaneRegisterSSH()
{
    YSSHHelper::registerClass();
}
