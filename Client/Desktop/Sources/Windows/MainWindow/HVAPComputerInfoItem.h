#pragma once
// The header of the actions pane: the selection's title and subtitle and, when it is known to be
// online, the online dot.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YDictionary.h"

class HVAPComputerInfoItem : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVAPComputerInfoItem(const YDictionary* selectionDescription);
    void* cast(YClassName name) const override;

    HVTextField* titleField() const { return m_titleField; }
    HVTextField* subtitleField() const { return m_subtitleField; }
    // Whether the online dot shows, and the title's distance from the top.
    bool showsOnlineDot() const { return m_online; }
    double titleTop() const { return m_titleTop; }

    YSize intrinsicContentSize() const override { return YSize{-1, 51}; }
    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVTextField> m_titleField;
    YSmartPtr<HVTextField> m_subtitleField;
    bool m_online = false;
    double m_titleTop = 20;
};
