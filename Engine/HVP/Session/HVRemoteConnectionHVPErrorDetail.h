#pragma once
// What the last failure of an HVP session said: a text, or an object that describes itself. The
// user interface asks for it as the session's error message; a new connection attempt forgets an
// earlier one. The session's mutex guards this.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVRemoteConnectionHVPErrorDetail {
public:
    // What the last failure said; null forgets it.
    void set(YObject* detail) { detail_ = detail; }
    // The detail as a text: itself when it is one, else its description; null without one.
    YSmartPtr<YString> text() const;

private:
    YSmartPtr<YObject> detail_;
};
