#pragma once
// The Qt peers of the pop-up button and the combo box: a QComboBox, read-only for the pop-up
// button and with the field's own line edit for the combo box, so that its edits pass the
// field's formatter and its keys reach the field as in any text field. A choice from the list
// goes to the role, which decides what shows.

#include "Client/Desktop/Sources/Models/UI/HVComboBox.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QComboBox>

class HVQtPopUpButtonPeer : public HVQtWidgetPeer, public HVPopUpButtonPeer {
public:
    explicit HVQtPopUpButtonPeer(HVPopUpButton* button);
    QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }
    void setItems(const std::vector<YSmartPtr<YString>>& titles) override;
    void selectItem(int64_t index) override;
    void setSeparators(const std::vector<int64_t>& rows) override;

private:
    HVPopUpButton* button_;
};

class HVQtComboBoxPeer : public HVQtWidgetPeer, public HVTextFieldPeer, public HVComboBoxPeer {
public:
    explicit HVQtComboBoxPeer(HVComboBox* box);
    QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }
    HVQtLineEdit* lineEdit() const { return lineEdit_; }

    void setItems(const std::vector<YSmartPtr<YString>>& items) override;
    void setText(const YString* text) override;
    void setPlaceholder(const YString* text) override;
    void setEditable(bool editable) override;
    void setSecure(bool) override {}
    void setBezeled(bool) override {}
    void setDrawsBackground(bool) override {}
    void setTextStyle(const HVTextStyle& style) override;
    void resignKeyboard() override;
    void moveInsertionPointToEnd() override;

private:
    HVComboBox* box_;
    HVQtLineEdit* lineEdit_;
};
