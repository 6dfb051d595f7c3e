#pragma once
// The list side of the server list: the table over its 20-point status line, the table taking
// every point the status line leaves.

#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVServerListPaneView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerListPaneView(HVView* list, HVView* status);
    void* cast(YClassName name) const override;
    void layout() override;
    // Shows another list (the table or the grid) over the same status line.
    void setListView(HVView* list);
    HVView* listView() const { return m_list; }

private:
    HVView* m_list = nullptr;
    HVView* m_status = nullptr;
    HVBoxLayout m_column{HVBoxAxis::Column};
};
