#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVSSHPasswordRequesterViewController.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVSSHPasswordRequesterViewController::kClassName = "HVSSHPasswordRequesterViewController";

namespace {

constexpr const char* kHVSSHRequesterComment = "SSH Password Requester - switch";

} // namespace

HVSSHPasswordRequesterViewController::HVSSHPasswordRequesterViewController(const YDictionary* properties)
    : m_isKeyPassphraseRequester(boolProperty(properties, "isKeyPassphraseRequester")),
      m_needStoreAuth(boolProperty(properties, "needStoreAuth")), m_isMultiViewer(boolProperty(properties, "isMultiViewer")),
      m_useTheseCredentials(m_isMultiViewer && boolProperty(properties, "useTheseCredentials"))
{
}

void* HVSSHPasswordRequesterViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVSSHPasswordRequesterViewController::loadView()
{
    // With the multi-viewer's switch every row sits 20 points higher.
    const double raise = m_isMultiViewer ? 20 : 0;
    m_view = YMake<HVView>(YRect{0, 0, 440, 68 + raise});
    m_label = makeLabel(m_isKeyPassphraseRequester ? "Key passphrase:" : "Password:", "SSH Password Requester - label",
                        YRect{0, 48 + raise, 76, 22}, true);
    // Sized to fit its text.
    YSize fit = HVUIBackend::shared()->textSize(m_label->stringValue(), 13);
    m_label->setFrameSize(YSize{fit.width + 4, m_label->frame().height});
    double x = m_label->frame().width + 4, width = 440 - x;
    m_passwordField = makeField(YRect{x, 44 + raise, width, 24}, true, nullptr);
    m_storeAuthSwitch = makeSaveSwitch("Save password", kHVSSHRequesterComment, YRect{x, 20 + raise, width, 18}, m_needStoreAuth);
    m_showPasswordSwitch = makeSwitch("Show password", kHVSSHRequesterComment, YRect{x, raise, width, 18}, false);
    m_showPasswordSwitch->setAction([this](HVControl*) { showPasswordAction(); });
    for (HVView* view : {static_cast<HVView*>(m_label.get()), static_cast<HVView*>(m_passwordField.get()),
                         static_cast<HVView*>(m_storeAuthSwitch.get()), static_cast<HVView*>(m_showPasswordSwitch.get())})
        m_view->addSubview(view);
    if (m_isMultiViewer) {
        m_useTheseCredentialsSwitch =
            makeSwitch("Use on remaining computers", kHVSSHRequesterComment, YRect{x, 0, width, 18}, m_useTheseCredentials);
        m_view->addSubview(m_useTheseCredentialsSwitch.get());
    }
    m_focusedField = m_passwordField.get();
}

bool HVSSHPasswordRequesterViewController::validateControls() const
{
    return m_passwordField && m_passwordField->stringValue()->length() > 0;
}
