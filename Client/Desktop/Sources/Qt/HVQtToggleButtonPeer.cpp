/*
 * Builds the Qt button that matches the role's type and passes clicks to the role, while title and
 * state come back through the setters.
 */
#include "Client/Desktop/Sources/Qt/HVQtToggleButtonPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

QAbstractButton* HVQtPeersToggleWidget(HVButton* button)
{
    if (button->buttonType() == HVButtonType::radio) {
        auto* radio = new QRadioButton;
        radio->setAutoExclusive(false);
        return radio;
    }
    return new QCheckBox;
}

} // namespace

HVQtToggleButtonPeer::HVQtToggleButtonPeer(HVButton* button) : HVQtWidgetPeer(HVQtPeersToggleWidget(button))
{
    // clicked, unlike toggled, is not emitted by setChecked, so setState does not come back as a
    // user click.
    QObject::connect(this->button(), &QAbstractButton::clicked, [button](bool checked) { button->userClicked(checked); });
}

void HVQtToggleButtonPeer::setTitle(const YString* title) { button()->setText(qString(title)); }

void HVQtToggleButtonPeer::setState(bool on) { button()->setChecked(on); }
