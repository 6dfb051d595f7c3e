/*
 * Collects the old master password and two entries of the new one in a sheet, and decides when OK
 * may be pressed. The constructor notes whether a password exists, builds the window and sets the
 * opening state; after that each edit in a field runs one validation over all three. The editor
 * changes no password itself: OK and Cancel only end the sheet with 0 or 1, and whoever opened it
 * acts on the result.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordEditor.h"

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPasswordStrengthText.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVMasterPasswordEditor::kClassName = "HVMasterPasswordEditor";

namespace {

constexpr const char* kHVMasterPWTag = "MasterPW";
constexpr const char* kHVMasterPWLabelComment = "[Mac] Master Password Editor - label";
constexpr const char* kHVMasterPWValidatorComment = "[Mac] Master Password Editor - validator label";

} // namespace

HVMasterPasswordEditor::HVMasterPasswordEditor()
{
    // Asked once, before awakeFromNib needs the answer. Without a controller the member keeps its
    // initial value.
    if (YSmartPtr<HVMasterPasswordController> model = HVMasterPasswordController::sharedController())
        m_haveOldPassword = model->isPasswordSet();
    buildWindow();
    awakeFromNib();
}

HVMasterPasswordEditor::~HVMasterPasswordEditor()
{
    // The fields and buttons can outlive the editor if someone else still holds them or the
    // window. Their delegate and actions refer to this object, so they are taken off here.
    for (HVTextField* field : {m_oldPasswordField.get(), m_newPassword1Field.get(), m_newPassword2Field.get()})
        field->setDelegate(nullptr);
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVMasterPasswordEditor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMasterPasswordEditor::buildWindow()
{
    // Three rows of a label and a field, the validation message under them, the buttons below.
    m_window = HVDialogParts::window(400, 176);
    m_window->setTitle(YLocalizedString("Master Password", "[Mac] Master Password Editor - window title").get());
    HVView* content = m_window->contentView();
    m_oldPasswordLabel = HVDialogParts::label(content, YRect{8, 135, 132, 17}, false, true);
    // Heights count from the bottom edge, so the first row has the largest y: fields at 132, 102
    // and 72. Each label sits 3 higher than its field, to line the texts up.
    m_oldPasswordField = HVDialogParts::field(content, YRect{146, 132, 234, 22}, true);
    m_newPassword1Label = HVDialogParts::label(content, YRect{8, 105, 132, 17}, false, true);
    m_newPassword1Field = HVDialogParts::field(content, YRect{146, 102, 234, 22}, true);
    m_newPassword2Label = HVDialogParts::label(content, YRect{8, 75, 132, 17}, false, true);
    m_newPassword2Field = HVDialogParts::field(content, YRect{146, 72, 234, 22}, true);
    m_validateLabel = HVDialogParts::label(content, YRect{146, 50, 234, 17});
    // Cancel goes with the Escape character and OK with Return.
    m_cancelButton = HVDialogParts::button(content, YRect{190, 12, 90, 28}, "\x1b");
    m_okButton = HVDialogParts::button(content, YRect{290, 12, 90, 28}, "\r");
    for (HVTextField* field : {m_oldPasswordField.get(), m_newPassword1Field.get(), m_newPassword2Field.get()})
        field->setDelegate(this);
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
}

void HVMasterPasswordEditor::awakeFromNib()
{
    localizeThis();
    if (!m_haveOldPassword) {
        HVTextStyle style = m_oldPasswordLabel->textStyle();
        style.color = HVColor::systemSecondaryLabel();
        m_oldPasswordLabel->setTextStyle(style);
        m_oldPasswordLabel->setEnabled(false);
        m_oldPasswordField->setEnabled(false);
    }
    m_validateLabel->setHidden(true);
    // Two empty entries would count as a match, but validation runs only after an edit. OK
    // therefore starts disabled and an untouched sheet can't be confirmed.
    m_okButton->setEnabled(false);
}

void HVMasterPasswordEditor::localizeThis()
{
    HVDialogParts::setLocalized(m_oldPasswordLabel.get(), "Old Password:", kHVMasterPWLabelComment);
    HVDialogParts::setLocalized(m_newPassword1Label.get(), "New Password:", kHVMasterPWLabelComment);
    HVDialogParts::setLocalized(m_newPassword2Label.get(), "Confirm Password:", kHVMasterPWLabelComment);
    HVDialogParts::setLocalized(m_okButton.get(), "OK", "");
    HVDialogParts::setLocalized(m_cancelButton.get(), "Cancel", "");
}

// Which field changed doesn't matter, as the outcome depends on all of them.
void HVMasterPasswordEditor::controlTextDidChange(HVTextField*) { validateControls(); }

void HVMasterPasswordEditor::showValidation(const YString* text)
{
    m_validateLabel->setStringValue(text);
    m_validateLabel->setHidden(false);
}

void HVMasterPasswordEditor::validateControls()
{
    // Without an existing password there is nothing to compare, so the old field is ignored.
    bool oldRight = true;
    if (m_haveOldPassword) {
        YSmartPtr<HVMasterPasswordController> model = HVMasterPasswordController::sharedController();
        // A missing controller counts as a wrong password, which keeps OK disabled.
        oldRight = model && model->checkPassword(m_oldPasswordField->stringValue());
    }
    YString* first = m_newPassword1Field->stringValue();
    bool match = first->isEqualToString(m_newPassword2Field->stringValue());
    // The old password is judged first, so its message hides a mismatch below it. With it right,
    // "a" and "a" show the strength, "a" and "b" the mismatch, and two empty entries nothing.
    if (!oldRight)
        showValidation(YLocalizedString("Old password is incorrect", kHVMasterPWValidatorComment).get());
    else if (match && first->length() > 0)
        showValidation(HVPasswordStrengthText(first).get());
    else if (match)
        m_validateLabel->setHidden(true);
    else
        showValidation(YLocalizedString("Passwords do not match", kHVMasterPWValidatorComment).get());
    // The strength is only shown and never blocks OK. Two empty entries are allowed too: that is
    // how a password is removed.
    m_okButton->setEnabled(oldRight && match);
}

void HVMasterPasswordEditor::okAction()
{
    YLogAction(kHVMasterPWTag, nullptr, "ok.");
    // 0 tells the opener to take over the new password, which it has to read from the fields.
    HVDialogParts::endSheet(m_window.get(), 0);
}

void HVMasterPasswordEditor::cancelAction()
{
    YLogAction(kHVMasterPWTag, nullptr, "cancel.");
    // 1 leaves the password as it is, whatever was typed.
    HVDialogParts::endSheet(m_window.get(), 1);
}
