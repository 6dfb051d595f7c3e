#pragma once
// The line edit of a text field: its edits pass the field's formatter and its command keys reach
// the field first.

#include "Client/Desktop/Sources/Qt/HVQtEventTranslator.h"

#include <QLineEdit>

#include <string_view>

class HVTextField;

class HVQtLineEdit : public QLineEdit {
public:
    explicit HVQtLineEdit(HVTextField* field);
    HVTextField* field() const { return field_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A field that takes no clicks now passes them on to the widget under it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Only a field being edited, or one that takes clicks, has the editor's own menu: the name of
    // a row leaves a right click to its row's menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

public:
    // A click gives the keyboard only to a field that takes clicks now.
    void refreshFocusPolicy();

private:
    // The AppKit command done the AppKit way; false for those Qt's own keys already do alike.
    bool performStandardCommand(std::string_view selector);
    HVTextField* field_;
    HVQtEventTranslator translator_;
};
