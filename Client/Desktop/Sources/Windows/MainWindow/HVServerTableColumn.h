#pragma once
// A column of the server table: its width limits, whether it is hidden, and the key it sorts by
// (null: the column does not sort).

#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"

#include <limits>

class HVServerTableColumn : public HVTableColumn {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVServerTableColumn(const YString* identifier);
    void* cast(YClassName name) const override;

    double minWidth() const { return m_minWidth; }
    double maxWidth() const { return m_maxWidth; }
    void setMinWidth(double width);
    void setMaxWidth(double width);
    // Kept between the limits, as the table keeps it.
    void setClampedWidth(double width);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    YString* sortKey() const { return m_sortKey; }
    void setSortKey(const YString* key) { m_sortKey = const_cast<YString*>(key); }

private:
    double m_minWidth = 0;
    double m_maxWidth = std::numeric_limits<double>::max();
    bool m_hidden = false;
    YSmartPtr<YString> m_sortKey;
};
