/*
 * Lets tests watch the settings models from outside. Each opened store reads the same default file
 * through a new defaults object, so only synchronised values pass from one to another. The change
 * counter observes the default notification centre for as long as it lives, and the recording
 * shell logs the calls made to it in order.
 */
#pragma once
// Helpers of the settings-model tests: a fresh settings store over the test's own settings file
// that counts its synchronisations, a counter of "HVAppSettingsChanged", and a recording shell.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"

#include <functional>
#include <string>
#include <vector>

namespace settings::test {

using appservices::test::str;
using appservices::test::utf8;

class CountingSettings : public YAppSettingsLocalApple {
public:
    explicit CountingSettings(YUserDefaultsFile* defaults) : YAppSettingsLocalApple(defaults) {}
    YResult synchronize() override
    {
        // Counts the attempt before forwarding it, so a synchronisation that fails is counted as
        // well.
        ++synchronizations;
        return YAppSettingsLocalApple::synchronize();
    }
    int synchronizations = 0;
};

// What a new process sees: the settings file read again.
inline YSmartPtr<CountingSettings> openSettings()
{
    YSmartPtr<YUserDefaultsFile> file = YMake<YUserDefaultsFile>(YUserDefaultsFile::defaultPath());
    return YMake<CountingSettings>(file.get());
}

inline std::string settingsFile() { return utf8(YUserDefaultsFile::defaultPath()); }

// Counts "HVAppSettingsChanged" and remembers its sender and thread.
class ChangeCounter : public YObject {
public:
    ChangeCounter()
    {
        YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &ChangeCounter::changed),
                                                          HVAppSettingsChangedName(), nullptr);
    }
    // Null name and sender match every registration of this observer, so no notification reaches a
    // destroyed counter.
    ~ChangeCounter() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void changed(YNotification* notification)
    {
        // The fields describe the latest notification only, while the count adds up. The action
        // runs last and so sees them already updated.
        ++count;
        sender = notification->sender();
        hasInfo = notification->userInfo() != nullptr;
        onMainThread = YThread::isMainThread();
        if (action) action();
    }
    int count = 0;
    // Kept for comparing identity; it does not keep the sender alive.
    const YObject* sender = nullptr;
    bool hasInfo = false;
    bool onMainThread = false;
    std::function<void()> action;
};

class RecordingShell : public HVSettingsShell {
public:
    // Also records the new object in last, so a test can reach a shell that the factory created.
    static YObject* create() { return last = new RecordingShell; }
    YSmartPtr<YString> activeKeyMapperProfile() override
    {
        calls.push_back("activeKeyMapperProfile");
        // Null unless a test sets it, which stands for no active session.
        return profile;
    }
    void updateAppSettings() override { calls.push_back("updateAppSettings"); }
    void activateApplication() override { calls.push_back("activateApplication"); }
    void forgetAllCredentials() override
    {
        calls.push_back("forgetAllCredentials");
        // Runs after the call is recorded and before control returns to the model, so a test can
        // inspect the state in the middle of a wipe.
        if (onForget) onForget();
    }
    YSmartPtr<YString> profile;
    std::vector<std::string> calls;
    std::function<void()> onForget;
    static inline RecordingShell* last = nullptr;
};

} // namespace settings::test
