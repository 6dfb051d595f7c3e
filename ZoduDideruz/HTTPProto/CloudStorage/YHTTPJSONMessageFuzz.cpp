// Reads arbitrary bytes as a files-API reply of every kind: the first byte picks the kind, the
// form and the Content-Type; the rest is the body and, for a download, the result header too. A
// result's "path_display" made relative never keeps a "." or ".." component.
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudDropboxEntry.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YHTTPJSONMessage.h"

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The null entry stands for a reply without Content-Type. The last entry has a parameter, so
    // readResult treats its body as text and not as JSON.
    static const char* const kTypes[] = {nullptr, "application/json", "application/x-plist", "text/plain",
                                         "application/json; charset=utf-8"};
    const uint8_t selector = data[0];
    YSmartPtr<YData> body = YData::dataWithBytes(data + 1, size - 1);
    const bool productCloud = selector & 1;
    YSmartPtr<YHTTPHeader> header = YHTTPHeader::header();
    // Bit 0 picks the form and the remaining bits the type: a first byte of 3 means the product
    // form with (3 >> 1) % 5 = 1, application/json.
    if (const char* type = kTypes[(selector >> 1) % 5]) header->setValueForKey("Content-Type", YString::stringWithUTF8String(type));
    YSmartPtr<YString> text = YString::stringWithBytes(data + 1, size - 1, kYStringEncodingUTF8);
    // The same bytes serve as header and body, so one input reaches the parser for downloads as
    // well as for the other kinds. Bytes that give no string leave the header out.
    if (text) header->setValueForKey(productCloud ? "halvane-api-result" : "dropbox-api-result", text);
    YSmartPtr<YHTTPResponse> response = YMake<YHTTPResponse>(200, nullptr, nullptr, header.get());
    for (YHTTPJSONMessageKind kind : {kYHTTPJSONMessageKindUpload, kYHTTPJSONMessageKindDownload, kYHTTPJSONMessageKindRPC}) {
        YSmartPtr<YObject> result;
        const YResult code = YHTTPJSONMessage::readResult(kind, response, body, productCloud, &result);
        // Callers rely on this rule: a non-zero code never comes with a result.
        if (code != 0 && result) __builtin_trap();
        // Called for its handling of results of any type, including null; the value does not
        // matter.
        YHTTPJSONMessage::productStatus(result);
        if (YSmartPtr<YDictionary> entry = YCast<YDictionary>(result.get())) {
            YSmartPtr<YCloudDropboxEntry> parsed = YMake<YCloudDropboxEntry>(entry.get());
            YSmartPtr<YString> relative = YCloudDropboxEntry::safeRelativePath(parsed->pathDisplay());
            YSmartPtr<YArray> parts =
                relative ? relative->componentsSeparatedByString(YString::stringWithUTF8String("/")) : nullptr;
            // A null relative path means that the name was refused, which is a valid outcome. An
            // accepted path must split into components that are neither empty nor "." nor "..".
            for (uint64_t i = 0; parts && i < parts->count(); ++i) {
                YSmartPtr<YString> part = parts->stringAtIndex(i);
                if (part->length() == 0 || part->isEqualToString(YString::stringWithUTF8String("..")) ||
                    part->isEqualToString(YString::stringWithUTF8String(".")))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
