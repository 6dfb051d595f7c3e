#pragma once
// The file manager's preview of files, one after another: an image as the image decoders read
// it, plain text, or else the file's icon, name and size. Previous and Next step through the
// files. Closing the window ends the preview, which the owner hears (it then deletes temporary
// copies). Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "RizuDuvadudova/YArray.h"

#include <functional>

class HVFXPreviewWindow : public YObject, public HVWindowDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    enum class Kind { image, text, summary };
    static constexpr double kWidth = 560;
    static constexpr double kHeight = 440;
    // Files larger than this are summarised, not read.
    static constexpr uint64_t kMaximumReadSize = 32 * 1024 * 1024;
    static constexpr uint64_t kMaximumTextSize = 64 * 1024;

    // `ended` runs once, when the window closes.
    HVFXPreviewWindow(YArray* paths, std::function<void()> ended);
    ~HVFXPreviewWindow() override;
    void* cast(YClassName name) const override;

    void show();
    void close();
    void showItem(int64_t index);
    int64_t currentIndex() const { return index_; }
    Kind currentKind() const { return kind_; }
    HVUIWindow* window() const { return window_.get(); }
    HVTextField* textView() const { return text_.get(); }
    HVTextField* counter() const { return counter_.get(); }

    void windowWillClose(HVUIWindow* window) override;

private:
    void layout();

    YSmartPtr<YArray> paths_;
    std::function<void()> ended_;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<HVPictureView> picture_;
    YSmartPtr<HVTextField> text_;
    YSmartPtr<HVTextField> counter_;
    YSmartPtr<HVButton> previous_;
    YSmartPtr<HVButton> next_;
    int64_t index_ = -1;
    Kind kind_ = Kind::summary;
};
