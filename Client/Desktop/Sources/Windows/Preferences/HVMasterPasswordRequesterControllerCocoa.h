#pragma once
// The window that asks for the master password at start-up. The right password hides it and lets
// the start-up go on; a wrong one shakes it (the field stays locked until the shake ends, still
// holding the text); "Forgot?" offers to wipe every stored password together with the master
// password; Quit ends the program. Log tag "MPassRequester".

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordRequesterController.h"
#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVKeyframeAnimation.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <map>
#include <string>

class YClassFactory;

class HVMasterPasswordRequesterControllerCocoa : public HVMasterPasswordRequesterController {
    Y_DECLARE_CLASS_NAME()
public:
    // The product name with its major version, put into the title and the message.
    static constexpr const char* kProductName = kHVProductName;
    // Each way of the shake is this share of the window's width.
    static constexpr float kShakeAmplitude = 0.01f;
    static constexpr int kShakeCount = 4;
    static constexpr double kShakeDuration = 0.5;

    static void registerClass(YClassFactory* factory);
    HVMasterPasswordRequesterControllerCocoa();
    ~HVMasterPasswordRequesterControllerCocoa() override;
    void* cast(YClassName name) const override;

    void showCentred() override;
    void enterAction();
    void quitAction();
    void forgotAction();
    void shake();
    void animationDidStop(bool finished);

    HVUIWindow* window() const { return m_window.get(); }
    HVTextField* messageField() const { return m_messageField.get(); }
    HVTextField* passwordField() const { return m_passwordField.get(); }
    HVButton* enterButton() const { return m_enterButton.get(); }
    HVButton* quitButton() const { return m_quitButton.get(); }
    HVButton* forgotButton() const { return m_forgotButton.get(); }
    // The window's animations by property; "frameOrigin" while it shakes.
    const std::map<std::string, YSmartPtr<HVKeyframeAnimation>>& animations() const { return m_animations; }

private:
    static YObject* create();
    void buildWindow();
    void localizeThis();
    YSmartPtr<HVKeyframeAnimation> shakeAnimation(YRect frame);
    void continueStartup();

    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_messageField, m_passwordField;
    YSmartPtr<HVButton> m_enterButton, m_quitButton, m_forgotButton;
    std::map<std::string, YSmartPtr<HVKeyframeAnimation>> m_animations;
};
