#pragma once
// The settings sheet's frame: the sections column, the controls view beside it, the separators,
// and Save and Cancel below; and their layout around the placed controls, as the panel's
// relations decide it (see the source).

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVOutlineViewDelegate.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionsView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetControls.h"

#include <functional>
#include <vector>

class HVServerSettingsSheetFrame {
public:
    // Builds the views into the content view: the column asks the data source and tells the
    // delegate; the buttons call save and cancel.
    void build(HVView* content, HVOutlineViewDataSource* dataSource, HVOutlineViewDelegate* delegate,
               std::function<void()> save, std::function<void()> cancel);
    // The column no longer asks or tells anyone.
    void detach();
    // Places the controls in the controls view and the frame's views around it; answers the size
    // the sheet takes, at least the size given (the controls keep to the top left of the room).
    YSize layout(const std::vector<HVServerSettingsSheetControls::Placement>& placements, YSize atLeast = {});

    HVServerSettingsSectionsView* sectionsView() const { return m_leftView.get(); }
    HVView* verticalSeparator() const { return m_vertSeparator.get(); }
    HVView* controlsView() const { return m_controlsView.get(); }
    HVView* horizontalSeparator() const { return m_horizSeparator.get(); }
    HVButton* saveButton() const { return m_saveButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    YSmartPtr<HVServerSettingsSectionsView> m_leftView;
    YSmartPtr<HVView> m_vertSeparator;
    YSmartPtr<HVView> m_controlsView;
    YSmartPtr<HVView> m_horizSeparator;
    YSmartPtr<HVButton> m_saveButton;
    YSmartPtr<HVButton> m_cancelButton;
};
