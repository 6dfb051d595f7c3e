#pragma once
// A column of a table: its identifier (which the delegate reads to choose a cell), its title and
// width. A table lays its columns out left to right; the last one takes the width left over.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVTableColumn : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVTableColumn(const YString* identifier);
    void* cast(YClassName name) const override;

    YString* identifier() const { return identifier_.get(); }
    YString* title() const { return title_.get(); }
    void setTitle(const YString* title);
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }

private:
    YSmartPtr<YString> identifier_;
    YSmartPtr<YString> title_;
    double width_ = 100;
};
