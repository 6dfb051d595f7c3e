/*
 * Keeps at most one scheme observer beside a borrowed bridge; watching anew, taking the bridge and
 * destruction all drop that observer through stopWatching().
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetEnding.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"

#include <utility>

HVServerSettingsSheetEnding::~HVServerSettingsSheetEnding()
{
    stopWatching();
}

void HVServerSettingsSheetEnding::watchAppearance(std::function<void(bool dark)> observer)
{
    // Drop the earlier observer first: its id is overwritten next and could not be removed
    // afterwards.
    stopWatching();
    m_appearanceObserver = HVAppearance::addObserver(std::move(observer));
}

HVServerSettingsBridge* HVServerSettingsSheetEnding::takeBridge()
{
    HVServerSettingsBridge* bridge = m_bridge;
    if (!bridge) return nullptr;
    // A sheet ends once: later keys, notices or clicks find no bridge.
    m_bridge = nullptr;
    stopWatching();
    return bridge;
}

void HVServerSettingsSheetEnding::stopWatching()
{
    if (m_appearanceObserver) HVAppearance::removeObserver(m_appearanceObserver);
    // Zero means none, so a repeated call removes nothing.
    m_appearanceObserver = 0;
}
