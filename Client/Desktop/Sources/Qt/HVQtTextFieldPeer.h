/*
 * Declares the peer that stands between a text field and its line edit. The base class holds the
 * widget, and this class adds the state its setters need to restyle it.
 */
#pragma once
// The peer of a text field: an HVQtLineEdit styled as the field asks (bezel, background, text
// style, editable or not).

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"
#include "Client/Desktop/Sources/Qt/HVQtLineEdit.h"
#include "Client/Desktop/Sources/Qt/HVQtWidgetPeer.h"

class HVTextField;

class HVQtTextFieldPeer : public HVQtWidgetPeer, public HVTextFieldPeer {
public:
    explicit HVQtTextFieldPeer(HVTextField* field);
    // The cast holds because the constructor gives the base class an HVQtLineEdit.
    HVQtLineEdit* lineEdit() const { return static_cast<HVQtLineEdit*>(widget()); }

    void setText(const YString* text) override;
    void setPlaceholder(const YString* text) override;
    void setEditable(bool editable) override;
    void setSecure(bool secure) override;
    void setBezeled(bool bezeled) override;
    void setDrawsBackground(bool draws) override;
    void setTextStyle(const HVTextStyle& style) override;
    void resignKeyboard() override;
    void moveInsertionPointToEnd() override;
    void selectAllText() override;

private:
    // Applies the bezel and background flags together; run after either flag or the text style
    // changes.
    void restyle();
    bool bezeled_ = true;
    bool drawsBackground_ = true;
    bool editable_ = true;
    HVTextStyle style_;
};
