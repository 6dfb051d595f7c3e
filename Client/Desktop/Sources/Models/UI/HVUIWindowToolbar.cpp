/*
 * Holds a window's toolbar and two full-screen flags, hidden and revealed. fullScreenChanged sets
 * them around the peer's calls; followPointer just updates the revealed flag, leaving the peer to
 * its caller.
 */
#include "Client/Desktop/Sources/Models/UI/HVUIWindowToolbar.h"

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"

bool HVUIWindowToolbar::set(HVToolbar* toolbar)
{
    if (toolbar_ == toolbar) return false;
    if (toolbar_) toolbar_->setWindowObserver(nullptr);
    toolbar_ = toolbar;
    return true;
}

void HVUIWindowToolbar::windowGone()
{
    if (toolbar_) toolbar_->setWindowObserver(nullptr);
}

void HVUIWindowToolbar::fullScreenChanged(bool entering, bool hidesToolbar, HVWindowPeer& peer)
{
    if (hidesToolbar) peer.setToolbarHiddenInFullScreen(true);
    peer.setFullScreen(entering);
    if (!entering && revealed_) peer.setToolbarRevealedInFullScreen(false);
    revealed_ = false;
    if (!entering && hiddenInFullScreen_) peer.setToolbarHiddenInFullScreen(false);
    hiddenInFullScreen_ = hidesToolbar;
}

bool HVUIWindowToolbar::followPointer(double fromTop)
{
    constexpr double kRevealEdge = 2, kHideDistance = 112;
    if (!hiddenInFullScreen_ || !toolbar_) return false;
    // Two limits keep the bar from flickering: a raised bar comes down at 2 points or less, a
    // lowered one stays until 112, so at 50 either state lasts.
    const bool revealed = revealed_ ? fromTop <= kHideDistance : fromTop <= kRevealEdge;
    if (revealed == revealed_) return false;
    revealed_ = revealed;
    return true;
}
