/*
 * Holds an alert's texts, icon and buttons and hands it to the shared back end, which reports the
 * index of the button that ended it. That index becomes a return code in one of two ways: the
 * alert's own run and sheet calls add it to 1000, while the static panel calls look it up in a
 * list built alongside the buttons. Both sheet forms keep the alert alive inside the callback
 * given to the back end.
 */
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVAlert::kClassName = "HVAlert";

namespace {

// Null and empty titles both count as no button.
bool titled(const YString* text) { return text && text->length() > 0; }

} // namespace

void* HVAlert::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVAlert::setMessageText(const YString* text) { message_ = HVCopyString(text); }

void HVAlert::setInformativeText(const YString* text) { informative_ = HVCopyString(text); }

void HVAlert::setDetailedText(const YString* text) { detailed_ = HVCopyString(text); }

void HVAlert::setSuppressionButtonTitle(const YString* title) { suppressionTitle_ = HVCopyString(title); }

void HVAlert::setIcon(HVImage* icon) { icon_ = icon; }

void HVAlert::addButtonWithTitle(const YString* title)
{
    buttons_.push_back(HVCopyString(title));
    // Runs only as the second button arrives, so it replaces an escape index set earlier, while
    // one set afterwards survives a third button.
    if (buttons_.size() == 2) escapeIndex_ = 1;
}

int64_t HVAlert::runModal()
{
    if (buttons_.empty()) addButtonWithTitle(YString::stringWithUTF8String("OK"));
    // Holds a reference so the alert outlives the modal run even if its owner lets go meanwhile.
    YSmartPtr<HVAlert> keep(this);
    return kHVAlertFirstButtonReturn + HVUIBackend::shared()->runAlert(this);
}

void HVAlert::beginSheetModalForWindow(HVUIWindow* window, std::function<void(int64_t)> completion)
{
    if (buttons_.empty()) addButtonWithTitle(YString::stringWithUTF8String("OK"));
    YSmartPtr<HVAlert> keep(this);
    HVUIBackend::shared()->beginAlertSheet(this, window, [keep, completion = std::move(completion)](int64_t index) {
        if (completion) completion(kHVAlertFirstButtonReturn + index);
    });
}

// Keeps answers parallel to the buttons: each push to one is matched in the other. With a default
// and an other title but no alternate, answers is {1, -1} and Escape presses index 1, so it yields
// -1.
YSmartPtr<HVAlert> HVAlert::panel(const YString* title, const YString* message, const YString* defaultButton,
                                  const YString* alternateButton, const YString* otherButton,
                                  std::vector<int64_t>* answers)
{
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle(titled(defaultButton) ? defaultButton : YString::stringWithUTF8String("OK").get());
    answers->push_back(kHVAlertDefaultReturn);
    alert->escapeIndex_ = -1;
    if (titled(alternateButton)) {
        alert->buttons_.push_back(HVCopyString(alternateButton));
        answers->push_back(kHVAlertAlternateReturn);
        alert->escapeIndex_ = 1;
    }
    if (titled(otherButton)) {
        alert->buttons_.push_back(HVCopyString(otherButton));
        answers->push_back(kHVAlertOtherReturn);
        if (alert->escapeIndex_ < 0) alert->escapeIndex_ = static_cast<int64_t>(alert->buttons_.size()) - 1;
    }
    return alert;
}

int64_t HVAlert::runAlertPanel(const YString* title, const YString* message, const YString* defaultButton,
                               const YString* alternateButton, const YString* otherButton)
{
    std::vector<int64_t> answers;
    YSmartPtr<HVAlert> alert = panel(title, message, defaultButton, alternateButton, otherButton, &answers);
    int64_t index = HVUIBackend::shared()->runAlert(alert.get());
    // An index outside the list, such as a negative one, counts as the alternate answer 0, even
    // when the alert has no alternate button.
    return index >= 0 && index < static_cast<int64_t>(answers.size()) ? answers[index] : kHVAlertAlternateReturn;
}

void HVAlert::beginAlertSheet(const YString* title, const YString* message, const YString* defaultButton,
                              const YString* alternateButton, const YString* otherButton, HVUIWindow* window,
                              std::function<void(int64_t)> completion, HVAlertStyle style)
{
    std::vector<int64_t> answers;
    YSmartPtr<HVAlert> alert = panel(title, message, defaultButton, alternateButton, otherButton, &answers);
    alert->setAlertStyle(style);
    // Captures answers by value, since the callback may run after this function's locals are gone.
    HVUIBackend::shared()->beginAlertSheet(alert.get(), window, [alert, answers, completion = std::move(completion)](int64_t index) {
        int64_t code = index >= 0 && index < static_cast<int64_t>(answers.size()) ? answers[index] : kHVAlertAlternateReturn;
        if (completion) completion(code);
    });
}
