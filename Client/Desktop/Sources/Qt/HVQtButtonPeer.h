#pragma once
// The peer of a push button: a QPushButton the button's view draws over.

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"
#include "Client/Desktop/Sources/Qt/HVQtWidgetPeer.h"

#include <QPushButton>

class HVButton;

class HVQtButtonPeer : public HVQtWidgetPeer, public HVButtonPeer {
public:
    explicit HVQtButtonPeer(HVButton* button);
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }

    void setTitle(const YString* title) override;
    void setKeyEquivalent(const YString* key) override;
    void setBordered(bool bordered) override;
    void setState(bool) override {}
};
