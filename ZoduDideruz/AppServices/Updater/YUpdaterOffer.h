#pragma once
// The update a feed offers: its build, the package's address, length and DSA signature from the
// enclosure, and the release notes (the link to them and their text once had).

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YUpdaterOffer {
public:
    // What the enclosure's package attributes gave.
    enum class Package { Taken, MissingAttribute, InsecureAddress };

    void setBuild(int32_t build) { build_ = build; }
    int32_t build() const { return build_; }
    // The "url", "length" and "sparkle:dsaSignature" attributes; the address must be https.
    Package takePackage(const YDictionary* enclosure);
    YSmartPtr<YString> packageAddress() const { return packageAddress_; }
    int32_t packageLength() const { return packageLength_; }
    YSmartPtr<YString> packageSignature() const { return packageSignature_; }

    void setReleaseNotesLink(YString* link) { releaseNotesLink_ = link; }
    YSmartPtr<YString> releaseNotesLink() const { return releaseNotesLink_; }
    void setReleaseNotes(YString* notes) { releaseNotes_ = notes; }
    YSmartPtr<YString> releaseNotes() const { return releaseNotes_; }

private:
    int32_t build_ = 0;
    YSmartPtr<YString> packageAddress_;
    int32_t packageLength_ = 0;
    YSmartPtr<YString> packageSignature_;
    YSmartPtr<YString> releaseNotesLink_;
    YSmartPtr<YString> releaseNotes_;
};
