#pragma once
// The HVP session to join: a button for a new session (tag -2), the console session (tag -1,
// "Not available" and disabled without one) and one per other session (tags 0, 1, ...), from
// the top down. A click chooses the session and tells the delegate as Return would. Property:
// "sessions", the descriptions with "name", "sessionID" and the flags "isNew" and "isConsole".

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <vector>

class HVHVPSSRequesterViewController : public HVInitDialogRequesterViewController {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVHVPSSRequesterViewController(const YDictionary* properties);
    void* cast(YClassName name) const override;

    // The chosen session's id: -2 the new session, -1 the console, else the other session at
    // the index (the first until a button is clicked); null when that names no session or the
    // description holds no text id.
    YSmartPtr<YString> selectedSessionID() const;
    void sessionSelectAction(HVButton* sender);
    void disableControls() override;
    int64_t selectedIndex() const { return m_selectedIndex; }
    const std::vector<YSmartPtr<HVButton>>& buttons() const { return m_buttons; }

protected:
    void loadView() override;

private:
    YSmartPtr<HVButton> addSessionButton(const YDictionary* session, YRect frame, int64_t tag);
    void addLabel(const char* text, YRect frame);

    YSmartPtr<YDictionary> m_newSessDesc;
    YSmartPtr<YDictionary> m_consoleSessDesc;
    YSmartPtr<YMutableArray> m_otherSessDescs = YMutableArray::array();
    int64_t m_selectedIndex = 0;
    std::vector<YSmartPtr<HVButton>> m_buttons;
};
