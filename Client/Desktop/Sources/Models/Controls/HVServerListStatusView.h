#pragma once
// The 20-point status line under the server list: the selection status and the cloud status as
// two small labels on the left, over the status-bar colour with a separator along the top edge.

#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVServerListStatusView : public HVStackView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVServerListStatusView(YRect frame = {});
    void* cast(YClassName name) const override;

    HVTextField* statusField() const { return m_statusField.get(); }
    HVTextField* cloudStatusField() const { return m_cloudStatusField.get(); }
    // The selection status; the labels are laid out again for its width (a longer text in the
    // label's old width would show its end and cut off its first digit).
    void setStatusText(const YString* text);

    YSize intrinsicContentSize() const override { return YSize{-1, 20}; }
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVTextField> m_statusField;
    YSmartPtr<HVTextField> m_cloudStatusField;
};
