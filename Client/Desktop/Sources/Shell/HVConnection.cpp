#include "Client/Desktop/Sources/Shell/HVConnection.h"

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVConnection::kClassName = "HVConnection";

namespace {

const char* const kHVConnectionTag = "Connection";

} // namespace

HVConnection::HVConnection(HVServerConnection* serverConnection, HVInitDialogController* dialog, uint32_t flags)
    : serverConnection_(serverConnection), initDialog_(dialog), flags_(flags)
{
    YLog(kHVConnectionTag, this, kYLogLevelDebug, "constructor {%p}, flags 0x%x.", static_cast<void*>(this), flags);
}

HVConnection::~HVConnection()
{
    YLog(kHVConnectionTag, this, kYLogLevelDebug, "destructor {%p}.", static_cast<void*>(this));
    if (serverConnection_) serverConnection_->drop();
    if (viewer_) {
        viewer_->cleanup();
        viewer_ = nullptr;
    }
    initDialog_ = nullptr;
    serverConnection_ = nullptr;
}

void* HVConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVConnection::focus()
{
    if (!viewer_) return;
    serverConnection_->setFocused(true);
    viewer_->setFocused(true);
}

void HVConnection::unfocus()
{
    if (!viewer_) return;
    serverConnection_->setFocused(false);
    viewer_->setFocused(false);
}

void HVConnection::setInitDialog(HVInitDialogController* dialog)
{
    initDialog_ = dialog;
}

void HVConnection::setViewer(HVViewerWithActions* viewer)
{
    viewer_ = viewer;
}
