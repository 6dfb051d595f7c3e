/*
 * Builds the credential form from texts copied at construction and hands back what its fields hold
 * afterwards. The constructor keeps the given values, loadView turns them into fields, labels and
 * switches, and from then on username() and domain() read the fields rather than those copies. The
 * password field and both switches are inherited members, so the overrides here deal with the user
 * name and domain fields.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPPasswordRequesterViewController.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"

const YClassName HVRDPPasswordRequesterViewController::kClassName = "HVRDPPasswordRequesterViewController";

namespace {

constexpr const char* kHVRDPRequesterLabelComment = "RDP Password Requester - label";
constexpr const char* kHVRDPRequesterSwitchComment = "SSH Password Requester - switch";

} // namespace

HVRDPPasswordRequesterViewController::HVRDPPasswordRequesterViewController(const YString* username, const YString* password,
                                                                           const YString* domain, bool needStoreAuth)
    : m_username(HVCopyStringOrNull(username)), m_password(HVCopyStringOrNull(password)),
      m_domain(HVCopyStringOrNull(domain)), m_needStoreAuth(needStoreAuth)
{
}

HVRDPPasswordRequesterViewController::~HVRDPPasswordRequesterViewController()
{
    // The fields are reference counted and may outlive this controller, so they must not keep it
    // as their delegate. They are null when loadView has not run.
    if (m_usernameField) m_usernameField->setDelegate(nullptr);
    if (m_domainField) m_domainField->setDelegate(nullptr);
}

void* HVRDPPasswordRequesterViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVRDPPasswordRequesterViewController::loadView()
{
    m_view = YMake<HVView>(YRect{0, 0, 440, 134});
    // Coordinates run upwards: this row spans 110 to 134, the top of the view, and the next two
    // fields start 32 lower each, at 78 and 46.
    m_usernameField = makeField(YRect{80, 110, 360, 24}, false, m_username.get());
    m_passwordField = makeField(YRect{80, 78, 360, 24}, true, m_password.get());
    m_domainField = makeField(YRect{80, 46, 360, 24}, false, m_domain.get());
    m_storeAuthSwitch = makeSaveSwitch("Save password", kHVRDPRequesterSwitchComment, YRect{80, 20, 360, 18}, m_needStoreAuth);
    m_showPasswordSwitch = makeSwitch("Show password", kHVRDPRequesterSwitchComment, YRect{80, 0, 360, 18}, false);
    m_showPasswordSwitch->setAction([this](HVControl*) { showPasswordAction(); });
    YSmartPtr<HVTextField> usernameLabel = makeLabel("Username:", kHVRDPRequesterLabelComment, YRect{0, 109, 76, 22}, true);
    YSmartPtr<HVTextField> passwordLabel = makeLabel("Password:", kHVRDPRequesterLabelComment, YRect{0, 77, 76, 22}, true);
    YSmartPtr<HVTextField> domainLabel = makeLabel("Domain:", kHVRDPRequesterLabelComment, YRect{0, 45, 76, 22}, true);
    for (HVView* view : {static_cast<HVView*>(usernameLabel.get()), static_cast<HVView*>(m_usernameField.get()),
                         static_cast<HVView*>(passwordLabel.get()), static_cast<HVView*>(m_passwordField.get()),
                         static_cast<HVView*>(domainLabel.get()), static_cast<HVView*>(m_domainField.get()),
                         static_cast<HVView*>(m_storeAuthSwitch.get()), static_cast<HVView*>(m_showPasswordSwitch.get())})
        m_view->addSubview(view);
    // The test is for null, so an empty text counts as given. With a user name but no password the
    // password field is chosen; with all three present it is the user name field again.
    m_focusedField = !m_username ? m_usernameField.get()
                     : !m_password ? m_passwordField.get()
                     : !m_domain   ? m_domainField.get()
                                   : m_usernameField.get();
}

void HVRDPPasswordRequesterViewController::disableControls()
{
    HVInitDialogRequesterViewController::disableControls();
    if (m_usernameField) m_usernameField->setEnabled(false);
    if (m_domainField) m_domainField->setEnabled(false);
}

bool HVRDPPasswordRequesterViewController::validateControls() const
{
    // Password and domain may stay empty; an empty user name, or a form not loaded yet, does not
    // validate.
    return m_usernameField && m_usernameField->stringValue()->length() > 0;
}

YSmartPtr<YString> HVRDPPasswordRequesterViewController::username() const
{
    // Before loadView this is an empty string even if the constructor was given a name.
    return m_usernameField ? YSmartPtr<YString>(m_usernameField->stringValue()) : YString::string();
}

YSmartPtr<YString> HVRDPPasswordRequesterViewController::domain() const
{
    return m_domainField ? YSmartPtr<YString>(m_domainField->stringValue()) : YString::string();
}
