/*
 * Keeps one process-wide dark flag and the observers called when it flips, in the order they were
 * added.
 */
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"

#include <map>
#include <vector>

namespace {

struct State {
    bool dark = false;
    int64_t nextToken = 1;
    std::map<int64_t, HVAppearance::Observer> observers;
};

State& state()
{
    static State shared;
    return shared;
}

} // namespace

bool HVAppearance::isDark() { return state().dark; }

void HVAppearance::setDark(bool dark)
{
    if (state().dark == dark) return;
    // Stored before the calls, so an observer that asks isDark() gets the new value.
    state().dark = dark;
    // A copy: an observer may remove itself or others.
    std::vector<Observer> observers;
    for (auto& [token, observer] : state().observers) observers.push_back(observer);
    for (Observer& observer : observers) observer(dark);
}

int64_t HVAppearance::addObserver(Observer observer)
{
    // Tokens count up from 1 and are not reused.
    int64_t token = state().nextToken++;
    state().observers.emplace(token, std::move(observer));
    return token;
}

void HVAppearance::removeObserver(int64_t token) { state().observers.erase(token); }

bool HVAppearance::darkFor(bool portalAnswered, std::optional<uint32_t> colorScheme, double paletteLightness)
{
    // An answer without a value means light; the palette is not consulted.
    if (portalAnswered) return colorScheme && *colorScheme == 1;
    return paletteLightness < 0.5;
}
