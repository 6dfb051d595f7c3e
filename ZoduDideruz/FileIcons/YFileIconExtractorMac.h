#pragma once
// The extractor over the platform's icons (on Linux the content type's icon from the desktop's
// icon theme, see Platform/Linux/YFileIconRendererLinux.h). Icons are numbered from 0 in the
// order they first appear; equal PNG bytes are the same icon. The numbers are guarded by the
// extractor's mutex; rendering runs outside it.

#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"

#include "RizuDuvadudova/YMutexInline.h"

#include <memory>

class YFileIconRendererLinux;
class YMutableDictionary;

class YFileIconExtractorMac : public YFileIconExtractor {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    YFileIconExtractorMac();
    ~YFileIconExtractorMac() override;
    void* cast(YClassName name) const override;

    void setIconSize(double width, double height) override;
    YSmartPtr<YData> iconDataForFileWithHint(const YObject* hint, const YString* path) override;
    YSmartPtr<YData> iconDataForFile(const YString* path) override;
    YSmartPtr<YData> iconDataForFileIndexed(const YString* path, bool* numbered, uint32_t* index) override;

private:
    YMutexInline mutex_;
    double width_ = 0.0;
    double height_ = 0.0;
    uint32_t nextIndex_ = 0;
    YSmartPtr<YMutableDictionary> indexes_;
    std::unique_ptr<YFileIconRendererLinux> renderer_;
};
