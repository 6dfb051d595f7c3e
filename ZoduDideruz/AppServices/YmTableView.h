#pragma once
// The key rule of a table that turns Delete (51) and Forward Delete (117) into a remove request
// to its delegate. The user-interface layer's table feeds it each key press and release and
// passes the event on to the table's own handling only when told to.
//
// A press of either key is held back from the table and remembered; its release, when the
// delegate implements MYmTableViewRemoveAction, becomes one remove request instead of reaching the
// table. Auto-repeats of a held Delete are held back too and keep the press remembered, so holding
// the key gives one request, on release. Every other key passes both ways, and a press of another
// key forgets a remembered Delete.

#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/AppServices/YmKeyEvent.h"

class YmTableView : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint16_t kDeleteKeyCode = 51;
    static constexpr uint16_t kForwardDeleteKeyCode = 117;

    YmTableView() = default;
    void* cast(YClassName name) const override;

    // Not retained, as a table does not retain its delegate: the delegate clears itself here
    // before it goes.
    void setDelegate(YObject* delegate) { delegate_ = delegate; }
    YObject* delegate() const { return delegate_; }

    // Each answers true when the table's own handling is to get the event.
    bool keyDown(const YmKeyEvent& event);
    bool keyUp(const YmKeyEvent& event);

    bool isDeleteKeyPressed() const { return m_isDeleteKeyPressed; }

private:
    static bool isDeleteKey(uint16_t keyCode);

    YObject* delegate_ = nullptr;
    bool m_isDeleteKeyPressed = false;
};
