#pragma once
// The program-wide list of the file copies that run inside remote sessions (the Apple file copy
// of VNC sessions): each engine posts "HVFTSessionStateNofication" for every change of one of
// its sessions (its manager number as sender), and the list merges what comes into one
// dictionary per session, in the order the sessions first appeared. Stopping a session asks its
// engine by posting "HVFTSupervisorWantsToStopSession". The desktop's half (which observes the
// notification, shows the transfers window and reveals files) is the one the class factory
// makes. Main thread only.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YDictionary;
class YString;

enum HVFTSessionState : int32_t {
    kHVFTSessionStarting = 0,
    kHVFTSessionCalculatingSize = 1,
    kHVFTSessionTransferring = 2,
    kHVFTSessionStopped = 3,
    kHVFTSessionFinished = 4,
};

class HVFileTransferSupervisor : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kStateNotification = "HVFTSessionStateNofication";
    static constexpr const char* kStopNotification = "HVFTSupervisorWantsToStopSession";

    // The one supervisor: the class factory's shared instance of "HVFileTransferSupervisor"
    // (null when no implementation is registered).
    static YSmartPtr<HVFileTransferSupervisor> sharedSupervisor();

    HVFileTransferSupervisor();
    ~HVFileTransferSupervisor() override;
    void* cast(YClassName name) const override;

    virtual void initialize() {}
    virtual void reveal(int64_t index) = 0;
    virtual void stop(int64_t index);
    // Removes the stopped and finished sessions.
    virtual void clear();
    virtual void showWindow() = 0;

    YMutableArray* sessions() const { return sessions_.get(); }
    // Merges the engine's dictionary into its session's (a lower state than the stored one is
    // dropped); true when the session is new. A dictionary without "sessionID" or "state", or of
    // a state above 4, is refused (false, nothing stored).
    bool updateSession(const YDictionary* info, int64_t managerId);
    // The session's "revealPath", or null (no such index, no path).
    YSmartPtr<YString> revealPathAtIndex(int64_t index) const;

private:
    YSmartPtr<YMutableArray> sessions_ = YMutableArray::array();
};
