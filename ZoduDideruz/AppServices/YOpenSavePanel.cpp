/*
 * Carries what open and save panels share: it checks settings, passes them to the platform panel
 * and brings back its answer. Flags about how the panel is shown stay in this object; the rest go
 * straight to the platform. A started panel moves from beginPlatformPanel to platformCompleted,
 * with pending_ marking the time between them and holding the panel alive. A modal run touches
 * neither pending_ nor didComplete.
 */
#include "ZoduDideruz/AppServices/YOpenSavePanel.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"


#include <string>

const YClassName YOpenSavePanel::kClassName = "YOpenSavePanel";

namespace {

// Text for the log; a null object, description or UTF-8 pointer gives "", since a std::string must
// not be built from null.
std::string textOf(const YObject* object)
{
    YSmartPtr<YString> text = object ? object->description() : nullptr;
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "";
}

bool isKey(const YString* key, const char* name)
{
    return key->compareCString(name, kYStringEncodingUTF8) == 0;
}

} // namespace

// The tag is kept as a pointer, not copied, so it has to outlive the panel; YOpenPanel passes a
// string literal.
YOpenSavePanel::YOpenSavePanel(YPlatformFilePanel* platform, const char* tag) : platform_(platform), tag_(tag)
{
}

YOpenSavePanel::~YOpenSavePanel() = default;

void* YOpenSavePanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YOpenSavePanel::setTitle(const YString* title)
{
    if (platform_ && title) platform_->setTitle(title);
}

void YOpenSavePanel::setMessage(const YString* message)
{
    if (platform_ && message) platform_->setMessage(message);
}

void YOpenSavePanel::setInitialDirectory(const YString* path)
{
    if (!platform_ || !path) return;
    YLog(tag_, nullptr, kYLogLevelDebug, "setting initial directory to %s.", textOf(path).c_str());
    platform_->setDirectory(path);
}

void YOpenSavePanel::setInitialFilename(const YString* name)
{
    if (!platform_ || !name) return;
    YLog(tag_, nullptr, kYLogLevelDebug, "setting initial filename to %s.", textOf(name).c_str());
    platform_->setNameFieldValue(name);
}

void YOpenSavePanel::setAllowedFileTypes(const YArray* extensions)
{
    if (!platform_ || !extensions) return;
    YLog(tag_, nullptr, kYLogLevelDebug, "setting allowed filetypes to %s.", textOf(extensions).c_str());
    // The whole array is checked before the platform is told anything, so ["png", 3] leaves the
    // earlier types in force instead of applying half a list.
    for (uint64_t i = 0; i < extensions->count(); ++i) {
        if (!YCastPtr<YString>(extensions->objectAtIndex(i))) {
            YLog(tag_, nullptr, kYLogLevelWarn, "allowed filetypes hold %s, which is no string; ignored.",
                 textOf(extensions->objectAtIndex(i)).c_str());
            return;
        }
    }
    // Only a lone "*" means every type: ["*", "png"] has count 2 and is passed on as it is. For an
    // empty array the count test fails first, so index 0 is not read.
    bool everyType = extensions->count() == 1 && isKey(extensions->objectAtIndexAs<YString>(0).get(), "*");
    platform_->setAllowedFileTypes(everyType ? nullptr : YArray::copyOf(extensions).get());
}

// Returns whether the key is a known flag, not whether it was applied: "showModal" with a string
// value changes nothing but still returns true. It uses platform_ unchecked, as setOptions has
// already returned when there is none.
bool YOpenSavePanel::applyFlag(const YString* key, const YObject* value)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    if (isKey(key, "showModal")) {
        if (number) showModal_ = number->boolValue();
    } else if (isKey(key, "showAsSheet")) {
        if (number) showAsSheet_ = number->boolValue();
    } else if (isKey(key, "showHiddenFiles")) {
        if (number) platform_->setShowsHiddenFiles(number->boolValue());
    } else if (isKey(key, "canCreateDirectories")) {
        if (number) platform_->setCanCreateDirectories(number->boolValue());
    } else if (isKey(key, "treatPackagesAsDirectories")) {
        if (number) platform_->setTreatsPackagesAsDirectories(number->boolValue());
    } else {
        return false;
    }
    return true;
}

void YOpenSavePanel::setOptions(const YDictionary* options)
{
    if (!platform_ || !options) return;
    YSmartPtr<YDictionaryEnumerator> keys = options->keyEnumerator();
    while (YSmartPtr<YObject> key = keys ? keys->nextObject() : nullptr) {
        const YString* name = YCastPtr<YString>(key.get());
        if (!name) continue;
        YSmartPtr<YObject> value = options->objectForKey(name);
        if (applyFlag(name, value.get())) continue;
        const YString* text = YCastPtr<YString>(value.get());
        if (isKey(name, "prompt") && text) platform_->setPrompt(text);
    }
}

void YOpenSavePanel::beginPlatformPanel()
{
    if (!platform_ || pending_) return;
    // Set before the platform is called: an answer arriving while begin still runs would otherwise
    // find pending_ empty and be dropped.
    pending_ = YSmartPtr<YOpenSavePanel>(this);
    YLog(tag_, nullptr, kYLogLevelDebug, showAsSheet_ ? "starting sheet." : "starting panel.");
    platform_->begin(showAsSheet_, YMakeSelectorMethod(this, &YOpenSavePanel::platformCompleted).get());
}

void YOpenSavePanel::platformCompleted(int32_t code)
{
    if (!pending_) return;
    // Emptying pending_ first makes a repeated answer stop at the check above, and lets a listener
    // start the panel again from didComplete. The local reference keeps this object alive until
    // the function ends.
    YSmartPtr<YOpenSavePanel> keep = std::move(pending_);
    YLog(tag_, nullptr, kYLogLevelDebug, "completed with code %d.", code);
    YSmartPtr<YObject> result = code == YPlatformFilePanel::kOKCode ? completionResult() : nullptr;
    didComplete.call(result.get());
    // The platform panel is still in the call that delivered the answer: the last reference may
    // go (and the platform panel with it) only once that call has returned.
    YPerformOnMainThread(YMakeSelector(this, &YOpenSavePanel::completionDelivered).get(), false);
}

// Has no work to do; the queued call to it matters for holding the panel a little longer.
void YOpenSavePanel::completionDelivered()
{
}

int32_t YOpenSavePanel::runPlatformPanel()
{
    // Without a platform panel the run counts as cancelled.
    return platform_ ? platform_->runModal() : YPlatformFilePanel::kCancelCode;
}

// Builds a new array on each call, in the platform's order and without entries that are no
// strings. The result is empty, not null, when the platform is missing or gives no array.
YSmartPtr<YArray> YOpenSavePanel::chosenPathStrings() const
{
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    YSmartPtr<YArray> chosen = platform_ ? platform_->chosenPaths() : nullptr;
    for (uint64_t i = 0; chosen && i < chosen->count(); ++i)
        if (YString* path = YCastPtr<YString>(chosen->objectAtIndex(i))) paths->addObject(path);
    return paths;
}
