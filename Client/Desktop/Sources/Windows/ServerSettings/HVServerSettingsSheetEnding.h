#pragma once
// How the settings sheet ends: through the bridge it was shown by, once, and not after the
// desktop's scheme changed and the sheet went (a change of scheme cancels it). The bridge is not
// owned.

#include <cstdint>
#include <functional>

struct HVServerSettingsBridge;

class HVServerSettingsSheetEnding {
public:
    HVServerSettingsSheetEnding() = default;
    ~HVServerSettingsSheetEnding();
    HVServerSettingsSheetEnding(const HVServerSettingsSheetEnding&) = delete;
    HVServerSettingsSheetEnding& operator=(const HVServerSettingsSheetEnding&) = delete;

    HVServerSettingsBridge* bridge() const { return m_bridge; }
    void setBridge(HVServerSettingsBridge* bridge) { m_bridge = bridge; }
    // The observer hears each change of the desktop's scheme until the sheet ends.
    void watchAppearance(std::function<void(bool dark)> observer);
    // The bridge to end the sheet through, handed out once: it is forgotten and the scheme no
    // longer watched. Null when there is none (nothing changes then).
    HVServerSettingsBridge* takeBridge();
    void stopWatching();

private:
    HVServerSettingsBridge* m_bridge = nullptr;
    int64_t m_appearanceObserver = 0;
};
