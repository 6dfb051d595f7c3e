#pragma once
// For the panel tests here and on each user interface: what a panel's didComplete delivers,
// counted.

#include "RizuDuvadudova/YObject.h"

namespace appservices::test {

class PanelCompletionListener : public YObject {
public:
    void completed(YObject* result)
    {
        ++calls;
        this->result = result;
    }
    int calls = 0;
    YSmartPtr<YObject> result;
};

} // namespace appservices::test
