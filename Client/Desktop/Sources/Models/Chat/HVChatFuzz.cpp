// Reads arbitrary bytes as a binary property list and hands it to a signed-in chat as an
// incoming packet: first as it is, then addressed to the chat's one conversation, so the
// conversation's message, presence and query handling all see it.
#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Engine/NetScanner/MHVChatDelegate.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstddef>
#include <cstdint>

namespace {

// Poses as a session that is up and signed in. Whatever the chat sends in reply is accepted and
// dropped, so the input alone decides what happens.
class SilentTransport : public YObject, public MHVChatDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        // The pointer leaves as void*, which forgets its type, so it is turned into the
        // MHVChatDelegate base first; that base need not lie at the object's own address.
        if (name == MHVChatDelegate::kClassName || name == MObject::kClassName)
            return const_cast<MHVChatDelegate*>(static_cast<const MHVChatDelegate*>(this));
        return YObject::cast(name);
    }
    bool isConnected() const override { return true; }
    bool isLoggedIn() const override { return true; }
    int32_t sendChat(const YDictionary* message) override { return message ? 0 : -1; }
};

// One conversation, C1, with one participant: enough for a packet with that chatuid to reach a
// dialog.
YSmartPtr<YDictionary> chatList()
{
    YSmartPtr<YMutableDictionary> participant = YMutableDictionary::dictionary();
    participant->setObjectForKey(YStr("ann@x"), YStr("uid"));
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    entry->setObjectForKey(YStr("C1"), YStr("chatuid"));
    entry->setObjectForKey(YArray::arrayWithObject(participant), YStr("participants"));
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr("set-chats"), YStr("query"));
    item->setObjectForKey(YArray::arrayWithObject(entry), YStr("chats"));
    YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionary();
    packet->setObjectForKey(YStr("iq"), YStr("tag"));
    packet->setObjectForKey(YArray::arrayWithObject(item), YStr("content"));
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A root of another kind, such as an array or a string, ends the run here.
    YSmartPtr<YDictionary> root = YCast<YDictionary>(YPropertyList::objectWithBinaryData(YData::dataWithBytes(data, size)).get());
    if (!root) return 0;
    YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionaryWithDictionary(root);
    YSmartPtr<HVChat> chat = YMake<HVChat>();
    YSmartPtr<SilentTransport> transport = YMake<SilentTransport>();
    chat->setDelegate(transport);
    chat->didReceivePacket(YMutableDictionary::dictionaryWithDictionary(chatList()));
    YSmartPtr<HVChatDialog> dialog = chat->dialogForChatUID(YStr("C1"));
    // The list above is fixed, so a missing dialog is a failure of the chat itself and not a
    // result of the input.
    if (!dialog) __builtin_trap();
    // The input may hold a chat list of its own that drops C1. The reference taken above keeps the
    // dialog alive for the checks below.
    chat->didReceivePacket(packet);
    packet->setObjectForKey(YStr("C1"), YStr("chatuid"));
    chat->didReceivePacket(packet);
    for (uint64_t i = 0; i < dialog->rowCount(); ++i) {
        if (!dialog->rowAtIndex(i)) __builtin_trap();
        dialog->isFirstMessageOfRun(i);
    }
    dialog->title();
    dialog->subtitle();
    // Locals are destroyed in reverse order, the transport's reference before the chat's, so the
    // chat is detached while the transport still exists.
    chat->setDelegate(nullptr);
    return 0;
}
