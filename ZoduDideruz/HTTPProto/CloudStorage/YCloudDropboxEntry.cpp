#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudDropboxEntry.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YCloudDropboxEntry::kClassName = "YCloudDropboxEntry";

YCloudDropboxEntry::YCloudDropboxEntry(const YDictionary* entry)
    : entry_(entry ? YSmartPtr<YDictionary>(const_cast<YDictionary*>(entry)) : YDictionary::dictionary())
{
}

void* YCloudDropboxEntry::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YCloudDropboxEntry::description() const
{
    return entry_->description();
}

YSmartPtr<YString> YCloudDropboxEntry::text(const char* key) const
{
    return entry_->stringForKey(YString::stringWithUTF8String(key));
}

YSmartPtr<YDate> YCloudDropboxEntry::date(const char* key) const
{
    YSmartPtr<YString> value = text(key);
    return value ? YDate::dateWithISO8601String(value) : nullptr;
}

bool YCloudDropboxEntry::isDeleted() const
{
    YSmartPtr<YString> tag = text(".tag");
    return tag && tag->isEqualToString(YString::stringWithUTF8String("deleted"));
}

bool YCloudDropboxEntry::isFolder() const
{
    YSmartPtr<YString> tag = text(".tag");
    return tag && tag->isEqualToString(YString::stringWithUTF8String("folder"));
}

YSmartPtr<YString> YCloudDropboxEntry::pathDisplay() const { return text("path_display"); }
YSmartPtr<YString> YCloudDropboxEntry::contentHash() const { return text("content_hash"); }
YSmartPtr<YString> YCloudDropboxEntry::pathLower() const { return text("path_lower"); }
YSmartPtr<YString> YCloudDropboxEntry::rev() const { return text("rev"); }
YSmartPtr<YString> YCloudDropboxEntry::mimeType() const { return text("mime_type"); }
YSmartPtr<YDate> YCloudDropboxEntry::clientModified() const { return date("client_mtime"); }
YSmartPtr<YDate> YCloudDropboxEntry::serverModified() const { return date("modified"); }

YSmartPtr<YString> YCloudDropboxEntry::safeRelativePath(const YString* cloudPath)
{
    if (!cloudPath) return nullptr;
    YSmartPtr<YString> relative = const_cast<YString*>(cloudPath);
    if (relative->hasPrefix(YString::stringWithUTF8String("/"))) relative = relative->substringFromIndex(1);
    if (relative->length() == 0) return nullptr;
    for (uint64_t i = 0; i < relative->length(); ++i)
        if (relative->characterAtIndex(i) == 0) return nullptr;
    YSmartPtr<YArray> components = relative->componentsSeparatedByString(YString::stringWithUTF8String("/"));
    for (uint64_t i = 0; components && i < components->count(); ++i) {
        YSmartPtr<YString> component = components->stringAtIndex(i);
        if (!component || component->length() == 0 ||
            component->isEqualToString(YString::stringWithUTF8String(".")) ||
            component->isEqualToString(YString::stringWithUTF8String("..")))
            return nullptr;
    }
    return relative;
}
