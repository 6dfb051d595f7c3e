#include "Client/Desktop/Sources/Models/Chat/HVChatDialogParticipants.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

YSmartPtr<YDictionary> participantAt(const YArray* participants, uint64_t index)
{
    return index < participants->count() ? participants->dictionaryAtIndex(index) : nullptr;
}

bool hasLastSeen(const YDictionary* participant)
{
    return participant->objectForKey(YStr("lastseen")) != nullptr;
}

} // namespace

HVChatDialogParticipants::HVChatDialogParticipants() : participants_(YArray::array()) {}

HVChatDialogParticipants::~HVChatDialogParticipants() = default;

void HVChatDialogParticipants::takeFrom(const YArray* given)
{
    YSmartPtr<YMutableArray> participants = YMutableArray::array();
    if (given)
        for (uint64_t i = 0; i < given->count(); ++i)
            if (YSmartPtr<YDictionary> participant = given->dictionaryAtIndex(i))
                participants->addObject(YMutableDictionary::dictionaryWithDictionary(participant));
    participants_ = participants;
}

YSmartPtr<YArray> HVChatDialogParticipants::array() const
{
    return participants_;
}

bool HVChatDialogParticipants::isOnline(bool connected) const
{
    if (!connected) return false;
    if (participants_->count() != 1) return true;
    return !hasLastSeen(participantAt(participants_, 0));
}

YSmartPtr<YString> HVChatDialogParticipants::title() const
{
    YSmartPtr<YMutableString> title = YMutableString::string();
    for (uint64_t i = 0; i < participants_->count(); ++i) {
        YSmartPtr<YDictionary> participant = participantAt(participants_, i);
        YSmartPtr<YString> name = participant->stringForKey(YStr("name"));
        YSmartPtr<YString> machine = participant->stringForKey(YStr("machineuid"));
        if (i > 0) title->appendString(YStr(", "));
        if (name && machine) {
            title->appendString(name);
            title->appendFormat(" (%s)", YUTF8OrEmpty(machine));
        } else {
            title->appendString(participant->stringForKey(YStr("uid")));
        }
    }
    return title;
}

YSmartPtr<YString> HVChatDialogParticipants::subtitle(bool connected) const
{
    uint64_t count = participants_->count();
    if (count >= 2) {
        const char* comment = "Chat - group dialog subtitle";
        if (!connected)
            return YString::stringWithFormat(YLocalizedString("%lu members", comment),
                                             static_cast<unsigned long>(count));
        unsigned long online = 0;
        for (uint64_t i = 0; i < count; ++i)
            if (!hasLastSeen(participantAt(participants_, i))) ++online;
        return YString::stringWithFormat(YLocalizedString("%lu members, %lu online", comment),
                                         static_cast<unsigned long>(count), online);
    }
    const char* comment = "Chat - single dialog subtitle";
    YSmartPtr<YDictionary> participant = participantAt(participants_, 0);
    YSmartPtr<YObject> lastSeen = participant ? participant->objectForKey(YStr("lastseen")) : nullptr;
    if (lastSeen) {
        YSmartPtr<YDate> date = YCast<YDate>(lastSeen.get());
        if (!date) return YLocalizedString("Never been online", comment);
        YSmartPtr<YDateFormatter> formatter = YDateFormatter::instance();
        YSmartPtr<YString> when = formatter ? formatter->stringFromDate(date) : nullptr;
        if (when && when->length() > 0)
            return YString::stringWithFormat(YLocalizedString("Last seen %s", comment), YUTF8OrEmpty(when));
    }
    return YLocalizedString(connected ? "Online" : "Offline", comment);
}

bool HVChatDialogParticipants::updateUserStatus(const YDictionary* item)
{
    if (participants_->count() != 1) return false;
    YSmartPtr<YMutableDictionary> participant = participants_->mutableDictionaryAtIndex(0);
    YSmartPtr<YString> uid = participant ? participant->stringForKey(YStr("uid")) : nullptr;
    YSmartPtr<YString> wanted = item->stringForKey(YStr("uid"));
    if (!uid || !wanted || !uid->isEqualToString(wanted)) return false;
    if (HVChatPackets::isTag(item, "status", "online"))
        participant->removeObjectForKey(YStr("lastseen"));
    else
        participant->setOptionalObjectForKey(item->objectForKey(YStr("lastseen")), YStr("lastseen"));
    return true;
}
