#pragma once
// A borderless button drawn as a link: only its title, centred, in the system font of 12 points
// and the link colour, underlined while the pointer is over it. It shows no focus ring. Its
// tracking area (where entering and leaving are reported) follows its bounds.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"

class HVButtonWithLink : public HVButton {
    Y_DECLARE_CLASS_NAME()
public:
    // AppKit's focus ring types: none is 1.
    static constexpr int64_t kFocusRingTypeNone = 1;
    // Entered and exited events, active while the application is active.
    static constexpr uint64_t kTrackingAreaOptions = 0x41;

    explicit HVButtonWithLink(YRect frame);
    void* cast(YClassName name) const override;

    bool hovered() const { return m_isHovered; }
    void setHovered(bool hovered);
    int64_t focusRingType() const { return focusRingType_; }
    // The rectangle the pointer is tracked over.
    YRect trackingArea() const { return m_trackingArea; }
    void updateTrackingAreas();

    void layout() override;
    void mouseEntered(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    bool drawsItself() const override { return true; }

private:
    YRect m_trackingArea;
    bool m_isHovered = false;
    int64_t focusRingType_ = kFocusRingTypeNone;
};
