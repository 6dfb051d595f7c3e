#pragma once
// The handler of one file panel of the main window: it hears the panel's answer (the chosen
// paths, none on cancel) once and passes them on.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"

#include <functional>

class HVMainWindowPanelCompletion : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Handler = std::function<void(const YArray* paths)>;
    explicit HVMainWindowPanelCompletion(Handler handler) : m_handler(std::move(handler)) {}
    void* cast(YClassName name) const override;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // The panel's didComplete: an array of paths, or null.
    void completed(YObject* result);

private:
    Handler m_handler;
};
