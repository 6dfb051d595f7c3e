#pragma once
// The status column's cell: the status word, after an 8 by 8 online dot when the entry is online.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTextFieldCell.h"

class HVServerStatusTextFieldCell : public HVServerTextFieldCell {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    bool online() const { return m_online; }
    void setOnline(bool online);
    YRect titleRectForBounds(YRect bounds) const override;
    // The dot's rectangle; the zero rectangle while offline.
    YRect onlineImageRectForBounds(YRect bounds) const;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    // The word the status column shows for a simple connection state.
    static YSmartPtr<YString> statusText(int32_t connectionState, bool isOnline);

private:
    bool m_online = false;
};
