// The HVP side of the screenshot command: the password asked for on the terminal when the URL
// names a user without one, and the agent's questions answered without asking (the agent chooses
// the session, the desktop takes the agent's size).

#include "HVScreenshotCommand.h"
#include "HVTerminal.h"

#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>
#include <string>

// Runs before the session is created, so a missing terminal is reported without connecting.
// Without a user name, or with a password already present, the entry stays as it is; if the agent
// then asks for credentials, sessionAuthTypesRequested ends the job.
bool HVScreenshotCommand::prepareHVP(HVPSettings* entry)
{
    YSmartPtr<YString> user = entry->stringForKey(YStr("hvp.username").get());
    YSmartPtr<YString> password = entry->stringForKey(YStr("hvp.password").get());
    if (!user || user->length() == 0 || (password && password->length() > 0)) return true;
    std::string typed;
    if (!HVTerminal::askHidden("Password: ", &typed)) {
        fail("the agent wants a password and there is no terminal to ask for it");
        return false;
    }
    // The buffer is wiped before the null test, so a password refused as invalid UTF-8 is cleared
    // as well.
    password = YString::stringWithUTF8String(typed.c_str());
    ::explicit_bzero(typed.data(), typed.size());
    if (!password) {
        fail("the password is not valid UTF-8");
        return false;
    }
    entry->setValueForKey(password.get(), YStr("hvp.password").get());
    return true;
}

// addHandlers calls this with the session mutex held. Both interfaces are checked before either is
// used, so a session of the wrong kind gets none of these handlers.
bool HVScreenshotCommand::addHVPHandlers()
{
    MHVRemoteConnectionHVP* hvp = YCastPtr<MHVRemoteConnectionHVP>(session_.get());
    MHVDesktopSize* desktop = YCastPtr<MHVDesktopSize>(session_.get());
    if (!hvp || !desktop) {
        fail("the session is not of the URL's kind");
        return false;
    }
    hvp->onAuthTypesRequested.add(this, &HVScreenshotCommand::sessionAuthTypesRequested);
    hvp->onSessionsAvailable.add(this, &HVScreenshotCommand::sessionSessionsAvailable);
    desktop->onCurrentSizeRequest.add(this, &HVScreenshotCommand::sessionDesktopSizeRequest);
    return true;
}

// The terminal is not tried here: prepareHVP has already had its chance to ask.
void HVScreenshotCommand::sessionAuthTypesRequested(HVRemoteConnection*, YArray*)
{
    fail("the agent wants credentials that the URL does not hold (username and password)");
}

// The null choice leaves the decision to the agent, so the offered list is not read.
void HVScreenshotCommand::sessionSessionsAvailable(HVRemoteConnection* session, YArray*)
{
    if (MHVRemoteConnectionHVP* hvp = YCastPtr<MHVRemoteConnectionHVP>(session)) hvp->selectSession(nullptr);
}

// Answers with the layout size the session already has, so the picture does not ask for another
// one: 1920 by 1080 goes back as 1920 and 1080.
void HVScreenshotCommand::sessionDesktopSizeRequest(HVRemoteConnection* session)
{
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session);
    if (!hvp) return;
    const YIntSize size = hvp->desktopLayoutSize();
    hvp->setDesktopSize(int32_t(size.width), int32_t(size.height), 1.0, 1.0);
}
