#pragma once
// The chat window's small marks, drawn in code under their image names: "mark_online" (a green
// dot), "mark_offline" (a grey dot), "icon_typing" (three dots) and "icon_error" (a red disc).
// The name is the view's identifier, so it can be changed as the mark changes.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVChatIconView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVChatIconView(const char* imageName, double side);
    void* cast(YClassName name) const override;

    void setImageName(const char* imageName);
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
};
