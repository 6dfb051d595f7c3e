#include "Client/Desktop/Sources/Shell/MHVMainWindow.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName MHVMainWindow::kClassName = "MHVMainWindow";

YSmartPtr<MHVMainWindow> MHVMainWindow::shared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory) return nullptr;
    YSmartPtr<YObject> object = factory->sharedInstance(true, kClassName);
    return YCast<MHVMainWindow>(object.get());
}
