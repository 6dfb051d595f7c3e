/*
 * Keeps one list of file transfer sessions, gathered from the reports of several managers.
 * updateSession adds a session on its first report and merges later ones into the stored
 * dictionary. Other calls address a session by its position in that list, and clear() shifts the
 * positions, so an index is good only until the list next changes. Stopping is not done here: a
 * notification carries the stored session to whoever listens.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVFileTransferSupervisor::kClassName = "HVFileTransferSupervisor";

namespace {

const char* const kSupervisorTag = "FTSupervisor";

// Null when the dictionary is null, the key is absent or the value is not a number, so callers
// need one test. The pointer is not retained: replacing the value in the dictionary may end its
// life.
YNumber* numberOf(const YDictionary* info, const char* key)
{
    return info ? YCastPtr<YNumber>(info->objectForKey(YStr(key).get()).get()) : nullptr;
}

} // namespace

YSmartPtr<HVFileTransferSupervisor> HVFileTransferSupervisor::sharedSupervisor()
{
    // Null if the factory's shared object is of another type.
    return YCast<HVFileTransferSupervisor>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

HVFileTransferSupervisor::HVFileTransferSupervisor() { YLog(kSupervisorTag, this, kYLogLevelDebug, "init."); }

HVFileTransferSupervisor::~HVFileTransferSupervisor() { YLog(kSupervisorTag, this, kYLogLevelDebug, "dealloc."); }

void* HVFileTransferSupervisor::cast(YClassName name) const
{
    // Answers for this class itself and leaves other names to the base class.
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool HVFileTransferSupervisor::updateSession(const YDictionary* info, int64_t managerId)
{
    YNumber* sessionNumber = numberOf(info, "sessionID");
    YNumber* stateNumber = numberOf(info, "state");
    // States are ordered numbers from 0 to kHVFTSessionFinished; -1 or anything above the last is
    // refused before the list is touched.
    if (!sessionNumber || !stateNumber || stateNumber->intValue() < 0 || stateNumber->intValue() > kHVFTSessionFinished) {
        YLog(kSupervisorTag, this, kYLogLevelWarn, "session update without a session or a known state refused.");
        return false;
    }
    const int64_t sessionId = sessionNumber->longLongValue();
    const int32_t state = stateNumber->intValue();
    for (uint64_t i = 0; i < sessions_->count(); ++i) {
        auto* stored = YCastPtr<YMutableDictionary>(sessions_->objectAtIndex(i));
        YNumber* manager = numberOf(stored, "managerID");
        YNumber* session = numberOf(stored, "sessionID");
        // A session is known by both numbers together: session 3 of manager 1 and session 3 of
        // manager 2 are two entries.
        if (!manager || !session || manager->longLongValue() != managerId || session->longLongValue() != sessionId) continue;
        YNumber* storedState = numberOf(stored, "state");
        // A state never goes back: a late report is dropped.
        if (storedState && state < storedState->intValue()) return false;
        // Merged key by key, so values that this report leaves out keep what an earlier one
        // stored. A report with an unchanged state gets here too and can refresh the other values.
        YSmartPtr<YArray> keys = info->allKeys();
        for (uint64_t k = 0; k < keys->count(); ++k) {
            YObject* key = keys->objectAtIndex(k);
            stored->setObjectForKey(info->objectForKey(key).get(), key);
        }
        // True is kept for a newly added session; an applied update returns false just as a
        // refused or late report does.
        return false;
    }
    YLog(kSupervisorTag, this, kYLogLevelDebug, "new session: manager %d, sessionID %d.", int(managerId), int(sessionId));
    // A copy of its own, so later merges do not change the caller's dictionary. The manager's
    // number is added because the search above needs it, and without it the next report would add
    // a second entry.
    YSmartPtr<YMutableDictionary> copy = YMutableDictionary::dictionaryWithDictionary(info);
    copy->setObjectForKey(YNumber::numberWithLongLong(managerId).get(), YStr("managerID").get());
    sessions_->addObject(copy.get());
    return true;
}

YSmartPtr<YString> HVFileTransferSupervisor::revealPathAtIndex(int64_t index) const
{
    // The sign is tested before the cast to unsigned. An index out of range is logged and gives
    // null.
    if (index < 0 || static_cast<uint64_t>(index) >= sessions_->count()) {
        YLog(kSupervisorTag, this, kYLogLevelDebug, "invalid index %d.", int(index));
        return nullptr;
    }
    auto* session = YCastPtr<YDictionary>(sessions_->objectAtIndex(static_cast<uint64_t>(index)));
    return session ? session->stringForKey(YStr("revealPath").get()) : nullptr;
}

void HVFileTransferSupervisor::stop(int64_t index)
{
    YLogAction(kSupervisorTag, this, "stop.");
    if (index < 0 || static_cast<uint64_t>(index) >= sessions_->count()) {
        YLog(kSupervisorTag, this, kYLogLevelDebug, "invalid index %d.", int(index));
        return;
    }
    // Also for a finished session: its engine no longer knows it and ignores the request.
    YSmartPtr<YDictionary> session = YCast<YDictionary>(sessions_->objectAtIndex(static_cast<uint64_t>(index)));
    // The dictionary holds managerID and sessionID, by which a listener can find its own session.
    // The local reference keeps it alive even if a listener clears the list meanwhile.
    YNotificationCenter::defaultCenter()->postNotificationName(YStr(kStopNotification).get(), this,
                                                               session.get());
}

void HVFileTransferSupervisor::clear()
{
    YLogAction(kSupervisorTag, this, "clear.");
    // Collected first and removed afterwards, since removing inside the index loop would shift the
    // next session into the current place and skip it. With sessions running, finished, running,
    // the third moves from index 2 to 1.
    std::vector<YSmartPtr<YObject>> ended;
    for (uint64_t i = 0; i < sessions_->count(); ++i) {
        YNumber* state = numberOf(YCastPtr<YDictionary>(sessions_->objectAtIndex(i)), "state");
        // A session without a readable state is kept, as it cannot be told to have ended.
        if (state && (state->intValue() == kHVFTSessionStopped || state->intValue() == kHVFTSessionFinished))
            ended.push_back(sessions_->objectAtIndex(i));
    }
    for (const YSmartPtr<YObject>& session : ended) sessions_->removeObject(session.get());
}
