/*
 * Serves pasteboard reads from one of two places, chosen by a flag shared across the process: the
 * in-memory contents after the program has cleared the clipboard, the system clipboard's MIME data
 * otherwise. A writer calls clear, then putItemFlavor, then commit, which turns the first item's
 * flavours into MIME data and publishes it. A change signal from another application switches
 * reads back to the system clipboard and empties the memory side. Each pasteboard object keeps its
 * own last seen change count over that shared state.
 */
#include "Client/Desktop/Sources/Qt/HVQtPasteboard.h"

#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/Clipboard/HVPasteboardMemoryContents.h"
#include "Engine/Clipboard/HVUniformTypes.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

const YClassName HVQtPasteboard::kClassName = "HVQtPasteboard";

namespace {

constexpr HVPasteboard::ItemID kSystemItem = 1;

bool isType(const YString* type, const char* name)
{
    return type && type->compareCString(name, kYStringEncodingUTF8) == 0;
}

// Matches text/plain alone or with parameters, as in text/plain;charset=utf-8; requiring the
// semicolon keeps a longer subtype name from matching.
bool isTextMime(const QString& mime) { return mime == QLatin1String("text/plain") || mime.startsWith(QLatin1String("text/plain;")); }

} // namespace

// The one clipboard of the process as the references share it: what the program put since it
// last cleared, the MIME data it published, and the changes other applications made.
class HVQtClipboardState {
public:
    static HVQtClipboardState* shared()
    {
        // Never deleted, so the raw pointer each pasteboard holds stays valid until the process
        // ends.
        static HVQtClipboardState* state = new HVQtClipboardState;
        return state;
    }

    HVPasteboardMemoryContents* contents() const { return contents_.get(); }
    // Someone else's contents are on the clipboard (also before the program ever wrote).
    bool external() const { return external_; }
    uint64_t changeCount() const { return contents_->changeCount(); }
    const QMimeData* systemData()
    {
        // Null while no QGuiApplication exists; the readers then report no items or a bad item.
        if (!watch()) return nullptr;
        return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    }

    // Hears the other applications' changes from the moment the toolkit's application exists: a
    // pasteboard made before it (as the services are prepared before the toolkit starts) would
    // otherwise never hear one. True once it hears them.
    bool watch()
    {
        // The signal is connected once only; a second connection would handle each change twice.
        if (watching_) return true;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
        watching_ = true;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
            // Our own publication is announced too; only another application's takes ownership.
            if (published_ && systemData() == published_) return;
            // From here on reads go to the system clipboard, and the program's own items are
            // dropped.
            published_ = nullptr;
            external_ = true;
            contents_->setItemsFromOtherApplication({});
        });
        return true;
    }

    void clearForProgram()
    {
        contents_->clearForProgram();
        // Only the program's side changes here: the system clipboard keeps its old contents until
        // publish.
        external_ = false;
    }

    void publish(QMimeData* data)
    {
        // QClipboard would take ownership of the data in setMimeData; without an application that
        // call is not reached, so the data is freed here.
        if (!watch()) {
            delete data;
            return;
        }
        // Set before setMimeData, because dataChanged can arrive during that call: the handler
        // must already recognise the data as ours, or it would drop the items just committed.
        published_ = data;
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }

private:
    HVQtClipboardState() : contents_(YMake<HVPasteboardMemoryContents>()) { watch(); }

    YSmartPtr<HVPasteboardMemoryContents> contents_;
    // Qt owns and deletes the published data. The QPointer turns null when that happens, so the
    // comparison in watch cannot match a freed address.
    QPointer<QMimeData> published_;
    bool external_ = true;
    bool watching_ = false;
};

// Once the toolkit's loop runs, the clipboard is watched even if no pasteboard asks before the
// first change of another application.
void HVQtWatchClipboardOnStart()
{
    // Startup functions run while the application object is being constructed, so the work waits
    // for the first turn of the event loop.
    QTimer::singleShot(0, [] { HVQtClipboardState::shared()->watch(); });
}
Q_COREAPP_STARTUP_FUNCTION(HVQtWatchClipboardOnStart)

HVQtPasteboard::HVQtPasteboard()
    : state_(HVQtClipboardState::shared()),
      own_(YMake<HVPasteboardMemory>(YString::stringWithUTF8String(HVPasteboardManager::kGeneralPasteboardName).get(),
                                     state_->contents())),
      seenChangeCount_(state_->changeCount())
{
}

HVQtPasteboard::~HVQtPasteboard() = default;

void* HVQtPasteboard::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPasteboard::cast(name);
}

YSmartPtr<YString> HVQtPasteboard::name() const { return own_->name(); }

uint32_t HVQtPasteboard::synchronize()
{
    state_->watch();
    // Modified means since this object's last call: with 5 seen and 7 now the flag is set, and
    // another call with no change in between leaves it out.
    uint32_t flags = state_->changeCount() != seenChangeCount_ ? kModified : 0;
    if (state_->contents()->ownedByProgram()) flags |= kClientIsOwner;
    seenChangeCount_ = state_->changeCount();
    return flags;
}

YResult HVQtPasteboard::clear()
{
    state_->clearForProgram();
    return kYResultOK;
}

YResult HVQtPasteboard::getItemCount(uint32_t* count)
{
    if (!state_->external()) return own_->getItemCount(count);
    const QMimeData* data = state_->systemData();
    *count = data && !data->formats().isEmpty() ? 1 : 0;
    return kYResultOK;
}

YResult HVQtPasteboard::getItemIdentifier(uint32_t index, ItemID* item)
{
    if (!state_->external()) return own_->getItemIdentifier(index, item);
    uint32_t count = 0;
    getItemCount(&count);
    // Indexes start at 1: with one system item, index 1 gives kSystemItem, while 0 and 2 fail.
    if (index == 0 || index > count) return kBadIndexError;
    *item = kSystemItem;
    return kYResultOK;
}

YResult HVQtPasteboard::copyItemFlavors(ItemID item, YSmartPtr<YArray>* flavors)
{
    if (!state_->external()) return own_->copyItemFlavors(item, flavors);
    const QMimeData* data = state_->systemData();
    if (item != kSystemItem || !data) return kBadItemError;
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    for (const QString& mime : data->formats()) {
        YSmartPtr<YString> flavor = flavorForMimeType(yString(mime).get());
        // Several MIME types can map to one identifier: text/plain and text/plain;charset=utf-8
        // both become the UTF-8 text type, which is listed once.
        if (flavor && !types->containsObject(flavor.get())) types->addObject(flavor.get());
    }
    *flavors = types;
    return kYResultOK;
}

YResult HVQtPasteboard::copyItemFlavorData(ItemID item, const YString* flavor, YSmartPtr<YData>* data)
{
    if (!state_->external()) return own_->copyItemFlavorData(item, flavor, data);
    const QMimeData* system = state_->systemData();
    if (item != kSystemItem || !system) return kBadItemError;
    if (!flavor) return kParameterError;
    if (isType(flavor, HVClipboard::kUTF8TextType)) {
        // Qt decodes the text, so the bytes returned are UTF-8 whichever text format the other
        // application offered.
        if (!system->hasText()) return kBadFlavorError;
        *data = yData(system->text().toUtf8());
        return kYResultOK;
    }
    YSmartPtr<YString> mime = mimeTypeForFlavor(flavor);
    if (!mime || !system->hasFormat(qString(mime.get()))) return kBadFlavorError;
    *data = yData(system->data(qString(mime.get())));
    return kYResultOK;
}

YResult HVQtPasteboard::putItemFlavor(ItemID item, const YString* flavor, const YData* data, uint32_t flags)
{
    // Fills the in-memory contents only; other programs see nothing of it until commit.
    return own_->putItemFlavor(item, flavor, data, flags);
}

YResult HVQtPasteboard::commit()
{
    // Another application may have changed the clipboard since clear; publishing then would
    // overwrite its contents.
    if (!state_->contents()->ownedByProgram()) return kNotOwnerError;
    auto* mime = new QMimeData;
    // The clipboard holds one item; the first item's flavours are what other programs see.
    const std::vector<HVPasteboardMemoryContents::Item>& items = state_->contents()->items();
    if (!items.empty()) {
        for (const HVPasteboardMemoryContents::Flavor& flavor : items.front().flavors) {
            // A flavour without data or without a MIME type is not published, yet it stays in the
            // memory contents for the program's own reads.
            if (!flavor.data) continue;
            if (isType(flavor.type.get(), HVClipboard::kUTF8TextType)) {
                mime->setText(QString::fromUtf8(qBytes(flavor.data.get())));
                continue;
            }
            YSmartPtr<YString> type = mimeTypeForFlavor(flavor.type.get());
            if (type) mime->setData(qString(type.get()), qBytes(flavor.data.get()));
        }
    }
    // With no items, an empty QMimeData is published and replaces what the clipboard held.
    state_->publish(mime);
    return kYResultOK;
}

YSmartPtr<YString> HVQtPasteboard::mimeTypeForFlavor(const YString* flavor)
{
    // Fixed here rather than looked up, so that it mirrors flavorForMimeType, which maps
    // text/plain back to the same type.
    if (isType(flavor, HVClipboard::kUTF8TextType)) return YString::stringWithUTF8String("text/plain");
    return HVUniformTypes::preferredTag(flavor, HVUniformTypes::kMIMETypeTagClass);
}

YSmartPtr<YString> HVQtPasteboard::flavorForMimeType(const YString* mimeType)
{
    if (!mimeType || mimeType->length() == 0) return nullptr;
    // Qt's own formats and X's target names are no MIME types of the content.
    QString mime = qString(mimeType);
    // Names without a slash, such as the X targets TARGETS and UTF8_STRING, yield null, and
    // copyItemFlavors leaves them out.
    if (!mime.contains(QLatin1Char('/')) || mime.startsWith(QLatin1String("application/x-qt"))) return nullptr;
    if (isTextMime(mime)) return YString::stringWithUTF8String(HVClipboard::kUTF8TextType);
    return HVUniformTypes::preferredIdentifierForTag(YString::stringWithUTF8String(HVUniformTypes::kMIMETypeTagClass).get(),
                                                     mimeType);
}
