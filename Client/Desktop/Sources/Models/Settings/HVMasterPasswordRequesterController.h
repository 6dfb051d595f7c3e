#pragma once
// The start-up window that asks for the master password, as the master password model drives
// it. The window itself registers its implementation under this name in the class factory.

#include "RizuDuvadudova/YObject.h"

class HVMasterPasswordRequesterController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Centres the window, makes it key and orders it front.
    virtual void showCentred() = 0;

protected:
    HVMasterPasswordRequesterController() = default;
};
