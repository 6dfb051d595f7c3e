#pragma once
// Moves clipboard contents between the desktop's pasteboards and HVClipboard. It polls the
// general pasteboard and announces every change (the program's own writes too) with the
// notification "HVLocalPasteboardModified"; it reads a pasteboard into the type-to-item
// dictionary that HVClipboard::setItems takes; it writes a clipboard into a pasteboard; and
// the same operations serve the named pasteboards of drag and drop.
//
// The user interface keeps one for the program's lifetime, on the main thread. The pasteboards
// come from the given manager, or from the class factory's shared one.

#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboard.h"
#include "Engine/Clipboard/HVPasteboardManager.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTimer.h"

#include <cstdint>

class HVPasteboardHelper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kLocalPasteboardModifiedNotification = "HVLocalPasteboardModified";
    static constexpr double kPollInterval = 1.5;
    // What one read keeps at most, and the longest path a file URL may give.
    static constexpr uint64_t kMaximumDataLength = 0x700000;
    static constexpr uint64_t kMaximumPathLength = 1024;
    // The OSType of the file promise put before a file URL.
    static constexpr const char* kFilePromiseOSType = "fssP";

    explicit HVPasteboardHelper(HVPasteboardManager* manager = nullptr);
    ~HVPasteboardHelper() override;
    void* cast(YClassName name) const override;

    // Polls the general pasteboard now and every kPollInterval seconds: 0, or -1 when the
    // pasteboard cannot be reached.
    YResult startMonitoring();
    // Ends the polling: a poll already queued finds nothing to poll and announces nothing.
    void stopMonitoring();

    // Type identifier to item dictionary ("tags", and "data" when asked for); empty when the
    // pasteboard cannot be read or holds nothing.
    YSmartPtr<YMutableDictionary> readPasteboard(const YString* name, bool withData);
    YSmartPtr<YMutableDictionary> readGeneralPasteboard();
    YSmartPtr<YMutableDictionary> readGeneralPasteboardTypes();
    // The bytes of one flavour of the general pasteboard's first item, as { type: { "data" } };
    // null when it cannot be read.
    YSmartPtr<YMutableDictionary> readGeneralItemData(const YString* type);

    // Replaces the pasteboard's contents by the clipboard's types that hold bytes; the clipboard
    // first gains a plain text made from its HTML or RTF when it has none. 0, or -1 when the
    // pasteboard cannot be reached.
    YResult fillPasteboard(const YString* name, HVClipboard* clipboard);
    YResult fillGeneralPasteboard(HVClipboard* clipboard);

    // The three text types from the HTML's (else the RTF's) plain text, for a clipboard that lists
    // HTML or RTF and yields no text.
    static void addPlainTextSupplement(HVClipboard* clipboard);
    // The pasteboard identifiers a clipboard type is written under (empty: not written).
    static YSmartPtr<YMutableArray> pasteboardTypesForType(const YString* type, const YArray* tags);
    // A file URL's bytes as those of a plain path URL ("file://" and the escaped path); null when
    // the bytes are no local file URL or the path is unfit (a NUL, longer than the limit).
    static YSmartPtr<YData> pathURLForFileURL(const YData* bytes);
    // Whether a flavour of `length` bytes still fits beside the `total` kept so far (added to it
    // when it does); a flavour that would pass kMaximumDataLength is left out with its log line.
    static bool admitFlavorData(uint64_t* total, uint64_t length, const void* context);

private:
    void poll();
    void pollTimerFired(YTimer* timer);
    YSmartPtr<HVPasteboard> createPasteboard(const YString* name);
    void readItem(HVPasteboard* pasteboard, uint32_t index, bool withData, uint64_t* total,
                  YMutableDictionary* result);
    // The flavour's bytes as kept: a file URL rewritten, null when the read failed.
    YSmartPtr<YData> readFlavorData(HVPasteboard* pasteboard, HVPasteboard::ItemID item,
                                    const YString* flavor);
    void writeType(HVPasteboard* pasteboard, const YString* type, YDictionary* item);
    void put(HVPasteboard* pasteboard, const YString* flavor, const YData* data);

    YSmartPtr<HVPasteboardManager> manager_;
    YSmartPtr<HVPasteboard> pasteboard_;
    YSmartPtr<YTimer> pollTimer_;
};
