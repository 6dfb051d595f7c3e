#pragma once

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"
#include "Client/Desktop/Sources/Qt/HVQtWidgetPeer.h"

#include <QAbstractButton>

class HVButton;

// A switch or radio button: a QCheckBox or a QRadioButton whose state the role keeps (radio
// buttons are not made exclusive by Qt: their owner turns the others off).
class HVQtToggleButtonPeer : public HVQtWidgetPeer, public HVButtonPeer {
public:
    explicit HVQtToggleButtonPeer(HVButton* button);
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    void setTitle(const YString* title) override;
    void setKeyEquivalent(const YString*) override {}
    void setBordered(bool) override {}
    void setState(bool on) override;
};
