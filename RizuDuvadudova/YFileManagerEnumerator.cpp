#include "RizuDuvadudova/YFileManagerEnumerator.h"

#include "RizuDuvadudova/YDirectoryEnumerator.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

const YClassName YFileManagerEnumerator::kClassName = "YFileManagerEnumerator";

YFileManagerEnumerator::YFileManagerEnumerator(YFileManager* manager, const YString* basePath,
                                               YDirectoryEnumerator* top)
    : manager_(manager), basePath_(const_cast<YString*>(basePath))
{
    if (top) levels_.push_back(Level{top, nullptr});
}

YFileManagerEnumerator::~YFileManagerEnumerator() = default;

void* YFileManagerEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}

YSmartPtr<YMutableDictionary> YFileManagerEnumerator::fileAttributes() const
{
    return attributes_;
}

void YFileManagerEnumerator::enterPendingFolder()
{
    YSmartPtr<YString> relative = std::move(pendingFolder_);
    if (!relative || !manager_ || !basePath_) return;
    YSmartPtr<YString> full = basePath_->stringByAppendingPathComponent(relative.get());
    YSmartPtr<YDirectoryEnumerator> below = manager_->enumeratorAtPath(full.get());
    if (below) levels_.push_back(Level{below, relative});
}

YSmartPtr<YObject> YFileManagerEnumerator::nextObject()
{
    attributes_ = nullptr;
    enterPendingFolder();
    while (!levels_.empty()) {
        Level& level = levels_.back();
        YSmartPtr<YString> name = YCast<YString>(level.enumerator->nextObject().get());
        if (!name) {
            levels_.pop_back();
            continue;
        }
        YSmartPtr<YString> relative =
            level.relativePath ? level.relativePath->stringByAppendingPathComponent(name.get()) : name;
        attributes_ = level.enumerator->fileAttributes();
        YSmartPtr<YString> type =
            attributes_ ? attributes_->stringForKey(YFileAttributeString(kYFileManagerFileType).get())
                        : nullptr;
        if (type && type->isEqualToString(YFileAttributeString(kYFileManagerFileTypeDirectory).get()))
            pendingFolder_ = relative;
        return relative;
    }
    return nullptr;
}
