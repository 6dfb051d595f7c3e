#pragma once
// The list side of the server list: the table over its 20-point status line, the table taking
// every point the status line leaves.

#include "Client/Desktop/Sources/UI/HVBoxLayout.h"
#include "Client/Desktop/Sources/UI/HVView.h"

class HVServerListPaneView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerListPaneView(HVView* list, HVView* status);
    void* cast(YClassName name) const override;
    void layout() override;

private:
    HVBoxLayout m_column{HVBoxAxis::Column};
};
