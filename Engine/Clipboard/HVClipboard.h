#pragma once
// Clipboard contents in one platform-neutral form: type identifiers in the order they were
// added, each with its bytes or without them (an announcement whose bytes the owning protocol
// fetches later). Every protocol turns its clipboard messages into one of these and back, and
// the pasteboard bridge moves them to and from the desktop.
//
// Besides the typed setters and getters the class reads and writes the Apple scrap
// (HVClipboardAppleScrap.cpp) and converts CF_HTML and device-independent bitmaps
// (HVClipboardConversions.cpp).
//
// Paths come in two kinds: filePaths are local files the user offers (a drag into the viewer),
// peerFilePaths are names a peer announced in a scrap. They are kept apart so that nothing that
// uploads local files can be steered to a path the peer chose.
//
// No lock: one owner fills a clipboard on one thread and only then hands it on.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVClipboard : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Type identifiers of the typed operations.
    static constexpr const char* kUTF8TextType = "public.utf8-plain-text";
    static constexpr const char* kExternalUTF16TextType = "public.utf16-external-plain-text";
    static constexpr const char* kUTF16TextType = "public.utf16-plain-text";
    static constexpr const char* kRTFType = "public.rtf";
    static constexpr const char* kHTMLType = "public.html";
    static constexpr const char* kDIBType = "com.microsoft.dib";
    static constexpr const char* kBMPType = "com.microsoft.bmp";
    static constexpr const char* kPNGType = "public.png";
    static constexpr const char* kJPEGType = "public.jpeg";
    static constexpr const char* kGIFType = "com.compuserve.gif";
    static constexpr const char* kTIFFType = "public.tiff";
    static constexpr const char* kURLType = "public.url";
    static constexpr const char* kFileURLType = "public.file-url";
    static constexpr const char* kDragImageType = "com.apple.remotedesktop.dragimage-png";
    static constexpr const char* kDynamicTypePrefix = "dyn.";

    // DIBs with a side above this are refused without allocating.
    static constexpr int64_t kMaximumImageSide = 16384;

    HVClipboard();
    void* cast(YClassName name) const override;
    // "HVClipboard\ntypes: ..." and, unless promise-only, "\ncontents: ..." with the items.
    YSmartPtr<YString> description() const override;

    // Bulk operations.
    void clear();
    // The keys (type identifiers) in the dictionary's enumeration order, each value an item
    // dictionary stored as it is.
    void setItems(const YDictionary* items);
    // Every identifier appended as an announcement, duplicates included.
    void setTypes(const YArray* types);
    // Local files: replaces filePaths and lists "public.file-url" with the last path.
    void setFilePaths(const YArray* paths);
    YSmartPtr<YMutableArray> types() const { return types_; }
    YSmartPtr<YMutableArray> items() const { return items_; }
    YSmartPtr<YMutableArray> filePaths() const { return filePaths_; }
    YSmartPtr<YMutableArray> peerFilePaths() const { return peerFilePaths_; }
    YSmartPtr<YData> dragImageData() const { return dragImageData_; }

    // Per-type operations. setDataForType appends an unlisted type or replaces the item of a
    // listed one in place (old data and tags dropped); it returns the new item for tags.
    YSmartPtr<YMutableDictionary> setDataForType(const YString* type, const YData* data);
    YSmartPtr<YMutableDictionary> setDataForType(const char* type, const YData* data);
    YSmartPtr<YMutableDictionary> itemForType(const YString* type) const;
    YSmartPtr<YData> dataForType(const YString* type) const;
    YSmartPtr<YData> dataForType(const char* type) const;
    YSmartPtr<YArray> tagsForType(const YString* type) const;
    void removeType(const YString* type);
    // The item's data becomes empty (which still counts as data).
    void clearDataForType(const YString* type);

    // Queries.
    bool isEmpty() const;
    bool isPromiseOnly() const;
    uint64_t totalDataSize() const;
    // The type with the most bytes (the earliest on a tie); null when no type has a byte.
    YSmartPtr<YString> largestType() const;
    // A fresh "dyn.hv-..." identifier not listed here; it is not added.
    YSmartPtr<YString> uniqueDynamicType() const;

    // Typed setters; a null argument lists the type without bytes.
    YResult setText(const YString* text);
    YResult setRTF(const YString* rtf);
    YResult setRTFData(const YData* data);
    YResult setHTML(const YData* data);
    YResult setBMP(const YData* data);
    YResult setPNG(const YData* data);
    YResult setJPEG(const YData* data);
    YResult setGIF(const YData* data);
    YResult setTIFF(const YData* data);
    // The DIB and then "public.png" converted from it (listed without bytes when it fails).
    YResult setDIB(const YData* data);
    // The HTML document of a CF_HTML block under "public.html" (UTF-8 with a mark): 0, or -1
    // with the clipboard unchanged.
    YResult setCFHTML(const YData* data);
    // Replaces the contents by the flavours of a scrap; always 0.
    YResult setAppleScrapData(const YData* data);

    // Typed getters.
    YSmartPtr<YString> text() const;
    YSmartPtr<YString> rtf() const;
    YSmartPtr<YString> url() const;
    YSmartPtr<YData> html() const { return dataForType(kHTMLType); }
    YSmartPtr<YData> bmp() const { return dataForType(kBMPType); }
    YSmartPtr<YData> png() const { return dataForType(kPNGType); }
    YSmartPtr<YData> jpeg() const { return dataForType(kJPEGType); }
    YSmartPtr<YData> gif() const { return dataForType(kGIFType); }
    YSmartPtr<YData> tiff() const { return dataForType(kTIFFType); }
    // The DIB held, or one made from "public.png" and stored (with a PNG made back from it).
    YSmartPtr<YData> dib();
    YSmartPtr<YData> appleScrapData() const;

    // Presence (listed with or without bytes).
    bool hasText() const;
    bool hasRTF() const { return hasType(kRTFType); }
    bool hasHTML() const { return hasType(kHTMLType); }
    bool hasDIB() const { return hasType(kDIBType); }
    bool hasPNG() const { return hasType(kPNGType); }
    bool hasJPEG() const { return hasType(kJPEGType); }
    bool hasGIF() const { return hasType(kGIFType); }
    bool hasURL() const { return hasType(kURLType); }
    bool hasType(const char* type) const;

    static bool isTextType(const YString* type);
    static bool isRTFType(const YString* type);
    static bool isHTMLType(const YString* type);
    static bool isPNGType(const YString* type);
    static bool isJPEGType(const YString* type);
    static bool isDynamicType(const YString* type);

    // A DIB (40-byte header, optional masks, pixel rows) as PNG; null for anything it cannot
    // convert soundly.
    static YSmartPtr<YData> dibToPNG(const YData* dib);

private:
    // The position of a listed type, or -1.
    int64_t indexOfType(const YString* type) const;
    int64_t indexOfType(const char* type) const;
    YMutableDictionary* itemAt(int64_t index) const;

    YSmartPtr<YMutableArray> types_;
    YSmartPtr<YMutableArray> items_;
    YSmartPtr<YMutableArray> filePaths_;
    YSmartPtr<YMutableArray> peerFilePaths_;
    YSmartPtr<YData> dragImageData_;
};
