#pragma once
// The Qt peer of a text view: a QPlainTextEdit whose edits reach the role, whose keys are offered
// to the role as AppKit's editing commands first (Tab moves the focus only when the role's
// delegate says so), and whose drops go to the role's drag destination methods instead of
// inserting the dropped file names.

#include "Client/Desktop/Sources/Models/UI/HVTextView.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QPlainTextEdit>

class HVQtPlainTextEdit : public QPlainTextEdit {
public:
    explicit HVQtPlainTextEdit(HVTextView* view);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override { dropTarget_.enter(this, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { dropTarget_.move(this, event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { dropTarget_.leave(); }
    void dropEvent(QDropEvent* event) override { dropTarget_.drop(this, event); }

private:
    HVTextView* view_;
    HVQtEventTranslator translator_;
    HVQtDropTarget dropTarget_;
};

class HVQtTextViewPeer : public HVQtWidgetPeer, public HVTextViewPeer {
public:
    explicit HVQtTextViewPeer(HVTextView* view);
    QPlainTextEdit* editor() const { return static_cast<QPlainTextEdit*>(widget()); }
    void setText(const YString* text) override;
    void setFont(const std::string& family, double size) override;
    void setAcceptsDrops(bool accepts) override;

private:
    HVTextView* role_;
    bool settingText_ = false;
};
