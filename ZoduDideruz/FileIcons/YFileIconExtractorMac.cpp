/*
 * Hands a path and the current size to the renderer and numbers the distinct results. The PNG data
 * itself is the dictionary key, so two paths share a number when their icons have equal bytes, and
 * one icon at two sizes gets two numbers. Renderer, kept icons and numbers belong to the single
 * extractor.
 */
#include "ZoduDideruz/FileIcons/YFileIconExtractorMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/FileIcons/Platform/Linux/YFileIconRendererLinux.h"

#include <mutex>

const YClassName YFileIconExtractorMac::kClassName = "YFileIconExtractorMac";

namespace {

YObject* createYFileIconExtractorMac()
{
    return new YFileIconExtractorMac();
}

} // namespace

// Registered under the abstract class's name, so callers of the factory need not know this class.
void YFileIconExtractorMac::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YFileIconExtractor::kClassName,
                                                           &createYFileIconExtractorMac, 1);
}

YFileIconExtractorMac::YFileIconExtractorMac()
    : indexes_(YMutableDictionary::dictionary()), renderer_(std::make_unique<YFileIconRendererLinux>())
{
}

// Defined here because the unique_ptr needs the complete renderer type, which the header only
// declares.
YFileIconExtractorMac::~YFileIconExtractorMac() = default;

void* YFileIconExtractorMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YFileIconExtractor::cast(name);
}

void YFileIconExtractorMac::setIconSize(double width, double height)
{
    width_ = width;
    height_ = height;
}

YSmartPtr<YData> YFileIconExtractorMac::iconDataForFileWithHint(const YObject*, const YString* path)
{
    return iconDataForFile(path);
}

YSmartPtr<YData> YFileIconExtractorMac::iconDataForFile(const YString* path)
{
    if (!path) return nullptr;
    const char* fileSystemPath = path->fileSystemRepresentation();
    if (!fileSystemPath) return nullptr;
    return renderer_->iconData(fileSystemPath, width_, height_);
}

YSmartPtr<YData> YFileIconExtractorMac::iconDataForFileIndexed(const YString* path, bool* numbered, uint32_t* index)
{
    YSmartPtr<YData> data = iconDataForFile(path);
    if (!data) return nullptr;
    // Look-up and insertion share one lock; otherwise two threads could give the same new icon
    // different numbers.
    std::lock_guard<YMutexInline> lock(mutex_);
    bool known = false;
    uint32_t number = 0;
    if (YSmartPtr<YNumber> stored = indexes_->objectForKeyAs<YNumber>(data.get())) {
        known = true;
        number = stored->unsignedIntValue();
    } else {
        number = nextIndex_++;
        indexes_->setObjectForKey(YNumber::numberWithUnsignedInt(number).get(), data.get());
    }
    // Either output may be null when the caller does not need it.
    if (numbered) *numbered = known;
    if (index) *index = number;
    return data;
}
