#include "Client/Desktop/Sources/Qt/HVQtButtonPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Qt/HVQtPeersDrawing.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

namespace {

// The push button under a button: the view draws over it (or alone, for a button that draws
// itself), and the pointer's entering and leaving reach the view.
class HVQtPushButton : public QPushButton {
public:
    explicit HVQtPushButton(HVButton* button) : button_(button) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!button_->drawsItself()) QPushButton::paintEvent(event);
        HVQtPeersDrawView(this, button_, event->rect());
    }
    void enterEvent(QEnterEvent* event) override
    {
        QPushButton::enterEvent(event);
        button_->mouseEntered(HVEvent{});
    }
    void leaveEvent(QEvent* event) override
    {
        QPushButton::leaveEvent(event);
        button_->mouseExited(HVEvent{});
    }

private:
    HVButton* button_;
};

} // namespace

HVQtButtonPeer::HVQtButtonPeer(HVButton* button) : HVQtWidgetPeer(new HVQtPushButton(button))
{
    QObject::connect(this->button(), &QPushButton::clicked, [button] {
        YSmartPtr<HVButton> keep(button);
        button->sendAction();
    });
}

void HVQtButtonPeer::setTitle(const YString* title) { button()->setText(qString(title)); }

void HVQtButtonPeer::setKeyEquivalent(const YString* key)
{
    // The default button shows as such; the window routes Return to it.
    button()->setDefault(qString(key) == QLatin1String("\r"));
}

void HVQtButtonPeer::setBordered(bool bordered) { button()->setFlat(!bordered); }
