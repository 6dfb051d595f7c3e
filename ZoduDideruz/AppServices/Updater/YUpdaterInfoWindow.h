#pragma once
// The updater's offer window: a title, the version hint, the release notes (HTML shown read-only,
// without scripts or remote loads; links are reported, not followed) and the install, remind
// later and skip buttons. The window reports its buttons, links and closing to the dialog
// controller.

#include "ZoduDideruz/AppServices/Updater/YUpdaterWindow.h"

class YUpdaterInfoWindow : public YUpdaterWindow {
public:
    virtual void setTitle(const YString* text) = 0;
    virtual void setHint(const YString* text) = 0;
    virtual void setButtonTitles(const YString* install, const YString* remindLater, const YString* skip) = 0;
    virtual void setChangelog(const YString* html) = 0;
};
