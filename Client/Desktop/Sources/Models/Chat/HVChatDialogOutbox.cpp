#include "Client/Desktop/Sources/Models/Chat/HVChatDialogOutbox.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

HVChatDialogOutbox::HVChatDialogOutbox()
    : pendingMessages_(YMutableArray::array()), pendingByTmpUID_(YMutableDictionary::dictionary())
{
}

HVChatDialogOutbox::~HVChatDialogOutbox() = default;

uint32_t HVChatDialogOutbox::nextTmpUID()
{
    return ++tmpuidCounter_;
}

void HVChatDialogOutbox::add(YMutableDictionary* message, uint32_t tmpuid)
{
    pendingMessages_->addObject(message);
    pendingByTmpUID_->setObjectForKey(message,
                                      HVChatPackets::numberKey(YNumber::numberWithUnsignedInt(tmpuid)));
}

YSmartPtr<YMutableDictionary> HVChatDialogOutbox::take(const YNumber* tmpuid)
{
    YSmartPtr<YMutableDictionary> message = pendingByTmpUID_->objectForKeyAs<YMutableDictionary>(tmpuid);
    if (!message) return nullptr;
    pendingByTmpUID_->removeObjectForKey(tmpuid);
    for (uint64_t p = 0; p < pendingMessages_->count(); ++p)
        if (pendingMessages_->objectAtIndex(p) == message.get()) {
            pendingMessages_->removeObjectAtIndex(p);
            break;
        }
    return message;
}

bool HVChatDialogOutbox::hasMessages() const
{
    return pendingMessages_->count() > 0;
}

YSmartPtr<YArray> HVChatDialogOutbox::messages() const
{
    return YArray::arrayWithArray(pendingMessages_);
}
