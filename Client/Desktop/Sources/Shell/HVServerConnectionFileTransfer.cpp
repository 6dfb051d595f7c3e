#include "Client/Desktop/Sources/Shell/HVServerConnectionFileTransfer.h"

#include "Client/Desktop/Sources/Shell/MHVFXController.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"

void HVServerConnectionFileTransfer::make(HVServerConnection* connection, HVRemoteConnection* session)
{
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session);
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    YSmartPtr<YObject> controller =
        hvp && factory && factory->implementationCount(true, MHVFXController::kClassName) > 0
            ? factory->createInstance(true, MHVFXController::kClassName)
            : nullptr;
    MHVFXController* fx = YCastPtr<MHVFXController>(controller.get());
    if (!fx) return;
    YSmartPtr<YObject> fileClient = hvp->fileClient();
    YSmartPtr<RFBServerSettings> settings = hvp->settingsCopy();
    fx->setUp(connection, fileClient.get(), settings.get());
    controller_ = controller;
}

void HVServerConnectionFileTransfer::release()
{
    YSmartPtr<YObject> controller = std::move(controller_);
    if (MHVFXController* fx = YCastPtr<MHVFXController>(controller.get())) fx->cleanup();
}

YObject* HVServerConnectionFileTransfer::window() const
{
    MHVFXController* fx = YCastPtr<MHVFXController>(controller_.get());
    return fx ? fx->window() : nullptr;
}
