#pragma once
// The alert role. An alert built with buttons answers AppKit's 1000 for its first button, 1001
// for the second and so on, modal or as a sheet; the second button takes Escape. The old panel
// form answers 1 for the default button, 0 for the alternate and -1 for the other, where the
// alternate (or, without one, a titled other) button takes Escape.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <functional>
#include <vector>

class HVImage;
class HVUIWindow;

enum : int64_t {
    kHVAlertFirstButtonReturn = 1000,
    kHVAlertSecondButtonReturn = 1001,
    kHVAlertThirdButtonReturn = 1002,
    kHVAlertDefaultReturn = 1,
    kHVAlertAlternateReturn = 0,
    kHVAlertOtherReturn = -1,
};

enum class HVAlertStyle { warning = 0, informational = 1, critical = 2 };

class HVAlert : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YString* messageText() const { return message_.get(); }
    void setMessageText(const YString* text);
    YString* informativeText() const { return informative_.get(); }
    void setInformativeText(const YString* text);
    HVAlertStyle alertStyle() const { return style_; }
    void setAlertStyle(HVAlertStyle style) { style_ = style; }
    // The alert's own icon; without one (null) the style's icon shows.
    HVImage* icon() const { return icon_.get(); }
    void setIcon(HVImage* icon);
    void addButtonWithTitle(const YString* title);
    const std::vector<YSmartPtr<YString>>& buttonTitles() const { return buttons_; }
    // Long text shown on request below the message (empty: none).
    YString* detailedText() const { return detailed_.get(); }
    void setDetailedText(const YString* text);
    // A check box below the text, unchecked at first; after the alert its state is read back.
    bool showsSuppressionButton() const { return showsSuppression_; }
    void setShowsSuppressionButton(bool shows) { showsSuppression_ = shows; }
    YString* suppressionButtonTitle() const { return suppressionTitle_.get(); }
    void setSuppressionButtonTitle(const YString* title);
    bool suppressionButtonState() const { return suppressed_; }
    void setSuppressionButtonState(bool checked) { suppressed_ = checked; }
    // The button Escape presses, or -1 for none.
    int64_t escapeButtonIndex() const { return escapeIndex_; }
    void setEscapeButtonIndex(int64_t index) { escapeIndex_ = index; }
    // The button Return presses: the first unless a question that lowers trust names its safe one.
    int64_t defaultButtonIndex() const { return defaultIndex_; }
    void setDefaultButtonIndex(int64_t index) { defaultIndex_ = index; }

    // 1000 + the index of the button that ended it.
    int64_t runModal();
    void beginSheetModalForWindow(HVUIWindow* window, std::function<void(int64_t returnCode)> completion);

    // The panel form: 1 default, 0 alternate, -1 other. Null or empty titles leave a button out
    // (a null default is "OK").
    static int64_t runAlertPanel(const YString* title, const YString* message, const YString* defaultButton,
                                 const YString* alternateButton, const YString* otherButton);
    static void beginAlertSheet(const YString* title, const YString* message, const YString* defaultButton,
                                const YString* alternateButton, const YString* otherButton, HVUIWindow* window,
                                std::function<void(int64_t returnCode)> completion,
                                HVAlertStyle style = HVAlertStyle::warning);

private:
    // The panel's alert and, per button index, its answer.
    static YSmartPtr<HVAlert> panel(const YString* title, const YString* message, const YString* defaultButton,
                                    const YString* alternateButton, const YString* otherButton,
                                    std::vector<int64_t>* answers);

    YSmartPtr<YString> message_ = YString::string();
    YSmartPtr<YString> informative_ = YString::string();
    HVAlertStyle style_ = HVAlertStyle::warning;
    YSmartPtr<HVImage> icon_;
    YSmartPtr<YString> detailed_ = YString::string();
    bool showsSuppression_ = false;
    YSmartPtr<YString> suppressionTitle_ = YString::stringWithUTF8String("Do not show this message again");
    bool suppressed_ = false;
    std::vector<YSmartPtr<YString>> buttons_;
    int64_t escapeIndex_ = -1;
    int64_t defaultIndex_ = 0;
};
