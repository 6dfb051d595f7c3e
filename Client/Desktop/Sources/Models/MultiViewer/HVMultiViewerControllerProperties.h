#pragma once
// The seven multi-viewer settings the controller works with: read from the app settings when the
// window opens, handed to the window as they are, and written back one by one as the options sheet
// changes them.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YAppSettings;

class HVMultiViewerControllerProperties {
public:
    // Replaces the values with those stored in the app settings (a new dictionary).
    void read(YAppSettings* app);
    // Takes a value the window changed and stores it under its own type; a key that is not one of the
    // seven, or a value that is no number, is kept but not stored. Does not flush the app settings.
    void store(const YString* key, YObject* value, YAppSettings* app);

    YMutableDictionary* dictionary() const { return properties_; }
    // The image quality of the thumbnail sessions, 1 when not read yet.
    int32_t qualityLevel() const;
    bool boolProperty(const char* key) const;
    // Whether items are titled by their address rather than their name.
    bool titlesByAddress() const;

private:
    YSmartPtr<YMutableDictionary> properties_ = YMutableDictionary::dictionary();
};
