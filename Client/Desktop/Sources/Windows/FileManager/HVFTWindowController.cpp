#include "Client/Desktop/Sources/Windows/FileManager/HVFTWindowController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"

#include <cmath>

const YClassName HVFTWindowController::kClassName = "HVFTWindowController";

namespace {

const char* const kFTWindowTag = "FTWindow";
constexpr double kFTMargin = 8;

int64_t integer(const YDictionary* row, const char* key, int64_t fallback = 0)
{
    YSmartPtr<YNumber> number = row ? row->numberForKey(YStr(key).get()) : nullptr;
    return number ? number->longLongValue() : fallback;
}

uint64_t unsignedOf(const YDictionary* row, const char* key)
{
    YSmartPtr<YNumber> number = row ? row->numberForKey(YStr(key).get()) : nullptr;
    return number ? number->unsignedLongLongValue() : 0;
}

bool isTransmitter(const YDictionary* row) { return row && row->boolForKey(YStr("isTransmitter").get()); }

std::string text(const YDictionary* row, const char* key)
{
    YSmartPtr<YString> value = row ? row->stringForKey(YStr(key).get()) : nullptr;
    return value ? value->UTF8String() : "";
}

YSmartPtr<HVImage> desktopFileIcon(const YString* path)
{
    if (!path || path->length() == 0) return nullptr;
    YSmartPtr<YFileIconExtractor> extractor =
        YCast<YFileIconExtractor>(YClassFactory::sharedFactory()->createInstance(true, YFileIconExtractor::kClassName, 0));
    if (!extractor) return nullptr;
    extractor->setIconSize(32, 32);
    YSmartPtr<HVImage> image = HVServerListImages::imageWithData(extractor->iconDataForFile(path).get());
    if (image) image->setSize(YSize{32, 32});
    return image;
}

bool sameSession(const YDictionary* a, const YDictionary* b)
{
    return integer(a, "managerID", -1) == integer(b, "managerID", -2) && integer(a, "sessionID", -1) == integer(b, "sessionID", -2);
}

// A text line of a row's cell.
YSmartPtr<HVTextField> line(HVView* parent, YRect frame, double fontSize)
{
    YSmartPtr<HVTextField> field = YMake<HVTextField>(frame);
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    HVTextStyle style = field->textStyle();
    style.fontSize = fontSize;
    style.truncatesTail = true;
    field->setTextStyle(style);
    parent->addSubview(field.get());
    return field;
}

} // namespace

YSmartPtr<HVImage> (*HVFTWindowController::fileIcon)(const YString* path) = &desktopFileIcon;

HVFTWindowController::HVFTWindowController(HVFileTransferSupervisor* supervisor) : supervisor_(supervisor)
{
    documentIcon_ = HVIconCanvas::image("FTDocument", 32, false, [](const HVIconCanvas& canvas) {
        canvas.fill(6, 2, 20, 28, 0x8a8a8aff);
        canvas.fill(7, 3, 18, 26, 0xf4f4f4ff);
    });
    applicationIcon_ = HVIconCanvas::image("FTApplication", 32, false, [](const HVIconCanvas& canvas) {
        canvas.circle(16, 16, 13, true, 0x3a78c9ff);
        canvas.fill(10, 10, 12, 12, 0xf4f4f4ff);
    });
    loadWindow();
    update();
}

HVFTWindowController::~HVFTWindowController()
{
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

void* HVFTWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVFTWindowController::loadWindow()
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, kContentWidth, kContentHeight});
    window_->setTitle(YLocalizedString("File Transfers", "[Mac] FT Window - title").get());
    YSmartPtr<HVView> content = YMake<HVView>(YRect{0, 0, kContentWidth, kContentHeight});
    window_->setContentView(content.get());
    table_ = YMake<HVTableView>(YRect{0, 40, kContentWidth, kContentHeight - 40});
    table_->setRowHeight(kRowHeight);
    for (auto [identifier, width] : {std::pair{"Icon", 40.0}, {"Text", 360.0}, {"Stop", 36.0}, {"Reveal", 36.0}}) {
        YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YStr(identifier).get());
        column->setWidth(width);
        table_->addTableColumn(column.get());
    }
    table_->setDataSource(this);
    table_->setDelegate(this);
    content->addSubview(table_.get());
    clear_ = YMake<HVButton>(YRect{kContentWidth - 90 - kFTMargin, kFTMargin, 90, 24});
    clear_->setTitle(YLocalizedString("Clear", "[Mac] FT Window - button").get());
    clear_->setAction([this](HVControl*) { clearAction(); });
    content->addSubview(clear_.get());
    download_ = YMake<HVButton>(YRect{kContentWidth - 90 - kFTMargin - 110 - kFTMargin, kFTMargin, 110, 24});
    download_->setTitle(YLocalizedString("Download...", "[Mac] FT Window - button").get());
    download_->setAction([this](HVControl*) { downloadAction(); });
    content->addSubview(download_.get());
    statusLabel_ = line(content.get(), YRect{kFTMargin, kFTMargin + 2, 240, 20}, 12);
    emptyLabel_ = line(content.get(), YRect{4 * kFTMargin, kContentHeight / 2 - 30, kContentWidth - 8 * kFTMargin, 90}, 13);
    HVTextStyle style = emptyLabel_->textStyle();
    style.wraps = true;
    style.truncatesTail = false;
    style.alignment = HVTextAlignment::center;
    emptyLabel_->setTextStyle(style);
    emptyLabel_->setStringValue(
        YLocalizedString("No file transfers yet. Files dragged onto the screen of an Apple computer's viewer, or out "
                         "of it, are copied and listed here. The files of a VESK computer are copied in its File "
                         "Manager: choose File Transfer in its viewer or in the computer list.",
                         "[Mac] FT Window - empty list")
            .get());
}

void HVFTWindowController::showWindow()
{
    if (!window_) return;
    if (!window_->isVisible()) window_->center();
    window_->makeKeyAndOrderFront();
}

// --- Rows.

void HVFTWindowController::update()
{
    YMutableArray* sessions = supervisor_ ? supervisor_->sessions() : nullptr;
    // Rows of sessions no longer listed go.
    for (uint64_t i = transfers_->count(); i > 0; --i) {
        auto* row = YCastPtr<YDictionary>(transfers_->objectAtIndex(i - 1));
        bool listed = false;
        for (uint64_t s = 0; sessions && s < sessions->count() && !listed; ++s)
            listed = sameSession(row, YCastPtr<YDictionary>(sessions->objectAtIndex(s)));
        if (!listed) transfers_->removeObjectAtIndex(i - 1);
    }
    for (uint64_t s = 0; sessions && s < sessions->count(); ++s) {
        auto* session = YCastPtr<YDictionary>(sessions->objectAtIndex(s));
        if (!session) continue;
        YMutableDictionary* found = nullptr;
        for (uint64_t i = 0; i < transfers_->count() && !found; ++i)
            if (sameSession(YCastPtr<YDictionary>(transfers_->objectAtIndex(i)), session))
                found = YCastPtr<YMutableDictionary>(transfers_->objectAtIndex(i));
        if (found) {
            YSmartPtr<YArray> keys = session->allKeys();
            for (uint64_t k = 0; k < keys->count(); ++k)
                found->setObjectForKey(session->objectForKey(keys->objectAtIndex(k)).get(), keys->objectAtIndex(k));
            // A finished receive shows the icon of the file it made.
            if (!isTransmitter(found) && integer(found, "state") == kHVFTSessionFinished)
                if (YSmartPtr<HVImage> icon = fileIcon(found->stringForKey(YStr("revealPath").get()).get()))
                    found->setObjectForKey(icon.get(), YStr("icon").get());
            continue;
        }
        YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionaryWithDictionary(session);
        row->setObjectForKey(YMake<HVFTProgressBar>(YRect{0, 0, 200, 6}).get(), YStr("progressBar").get());
        YSmartPtr<HVImage> icon =
            isTransmitter(row.get()) ? fileIcon(row->stringForKey(YStr("revealPath").get()).get()) : documentIcon_;
        if (icon) row->setObjectForKey(icon.get(), YStr("icon").get());
        transfers_->addObject(row.get());
    }
    table_->reloadData();
    emptyLabel_->setHidden(transfers_->count() > 0);
    statusLabel_->setStringValue(
        YString::stringWithFormat(YLocalizedString("Transfers: %d", "[Mac] FT Window - status")->UTF8String(),
                                  int(transfers_->count()))
            .get());
}

YDictionary* HVFTWindowController::rowAt(int64_t row) const
{
    if (row < 0 || static_cast<uint64_t>(row) >= transfers_->count()) return nullptr;
    return YCastPtr<YDictionary>(transfers_->objectAtIndex(static_cast<uint64_t>(row)));
}

HVImage* HVFTWindowController::iconOfRow(int64_t row) const
{
    YDictionary* entry = rowAt(row);
    if (!entry) return nullptr;
    auto* icon = YCastPtr<HVImage>(entry->objectForKey(YStr("icon").get()).get());
    return icon ? icon : applicationIcon_.get();
}

HVFTProgressBar* HVFTWindowController::progressBarOfRow(int64_t row) const
{
    YDictionary* entry = rowAt(row);
    if (!entry) return nullptr;
    const double value = progressValueForSession(entry);
    if (value != -1 && !(value >= 0)) return nullptr;
    auto* bar = YCastPtr<HVFTProgressBar>(entry->objectForKey(YStr("progressBar").get()).get());
    if (!bar) return nullptr;
    bar->setIndeterminate(value == -1);
    if (value >= 0) bar->setDoubleValue(value);
    return bar;
}

// --- Texts.

YSmartPtr<YString> HVFTWindowController::sizeStringForSize(uint64_t size)
{
    if (size < 1048576) return YString::stringWithFormat("%.1f %s", double(size) / 1024, "KB");
    if (size >= 1073741824) return YString::stringWithFormat("%.2f %s", double(size) / 1073741824.0, "GB");
    return YString::stringWithFormat("%.1f %s", double(size) / 1048576.0, "MB");
}

YSmartPtr<YString> HVFTWindowController::statusStringForErrorCode(uint16_t code, bool transmitter)
{
    const char* const context = "[Mac] FT Window - status";
    switch (code) {
    case 0: return YLocalizedString(transmitter ? "Sent" : "Received", context);
    case 1: return YLocalizedString("File transfer not allowed", context);
    case 2: return YLocalizedString("Item not available", context);
    case 3: return YLocalizedString("Unable to write to destination", context);
    case 4: return YLocalizedString("Disk full", context);
    case 1000: return YLocalizedString("Access denied", context);
    default: return YLocalizedString("File transfer failed", context);
    }
}

YSmartPtr<YString> HVFTWindowController::statusTextForSession(const YDictionary* row)
{
    const char* const context = "[Mac] FT Window - status";
    const uint16_t code = static_cast<uint16_t>(unsignedOf(row, "errorCode"));
    switch (integer(row, "state", -1)) {
    case kHVFTSessionStarting: return YLocalizedString("Starting...", context);
    case kHVFTSessionCalculatingSize: return YLocalizedString("Calculating size...", context);
    case kHVFTSessionTransferring: {
        std::string format = YLocalizedString("%@ of %@", context)->UTF8String();
        const std::string sent = sizeStringForSize(unsignedOf(row, "bytesSent"))->UTF8String();
        const std::string total = sizeStringForSize(unsignedOf(row, "transmissionSize"))->UTF8String();
        for (const std::string& part : {sent, total})
            if (size_t at = format.find("%@"); at != std::string::npos) format.replace(at, 2, part);
        return YStr(format.c_str());
    }
    case kHVFTSessionStopped:
        return code == 0 ? YLocalizedString("Canceled", context) : statusStringForErrorCode(code, isTransmitter(row));
    case kHVFTSessionFinished: return statusStringForErrorCode(code, isTransmitter(row));
    default: return YString::string();
    }
}

YSmartPtr<YString> HVFTWindowController::transferTextForSession(const YDictionary* row)
{
    std::string format = YLocalizedString(isTransmitter(row) ? "%@ to %@" : "%@ from %@", "[Mac] FT Window - transfer")->UTF8String();
    for (const std::string& part : {text(row, "name"), text(row, "serverName")})
        if (size_t at = format.find("%@"); at != std::string::npos) format.replace(at, 2, part);
    return YStr(format.c_str());
}

double HVFTWindowController::progressValueForSession(const YDictionary* row)
{
    switch (integer(row, "state", -1)) {
    case kHVFTSessionStarting:
    case kHVFTSessionCalculatingSize: return -1;
    case kHVFTSessionTransferring: {
        const uint64_t total = unsignedOf(row, "transmissionSize");
        // An empty copy is done as soon as it starts sending.
        return total ? double(unsignedOf(row, "bytesSent")) / double(total) : 1.0;
    }
    default: return -2;
    }
}

bool HVFTWindowController::isStopEnabled(const YDictionary* row)
{
    const int64_t state = integer(row, "state", -1);
    return state != kHVFTSessionStopped && state != kHVFTSessionFinished;
}

bool HVFTWindowController::isRevealEnabled(const YDictionary* row)
{
    return isTransmitter(row) || integer(row, "state", -1) == kHVFTSessionFinished;
}

// --- Table.

int64_t HVFTWindowController::numberOfRowsInTableView(HVTableView*) { return static_cast<int64_t>(transfers_->count()); }

YSmartPtr<HVView> HVFTWindowController::tableViewViewForTableColumnRow(HVTableView*, HVTableColumn* column, int64_t row)
{
    YDictionary* entry = rowAt(row);
    if (!entry || !column) return nullptr;
    const std::string identifier = column->identifier()->UTF8String();
    if (identifier == "Icon") {
        YSmartPtr<HVPictureView> picture = YMake<HVPictureView>(YRect{4, 8, 32, 32});
        picture->setImage(iconOfRow(row));
        return picture;
    }
    if (identifier == "Text") {
        YSmartPtr<HVView> cell = YMake<HVView>(YRect{0, 0, column->width(), kRowHeight});
        line(cell.get(), YRect{2, kRowHeight - 20, column->width() - 4, 18}, 13)
            ->setStringValue(transferTextForSession(entry).get());
        line(cell.get(), YRect{2, 2, column->width() - 4, 16}, 11)->setStringValue(statusTextForSession(entry).get());
        // The row keeps its bar's value; each cell view shows it in a bar of its own, as cell
        // views come and go with scrolling.
        if (HVFTProgressBar* model = progressBarOfRow(row)) {
            YSmartPtr<HVFTProgressBar> bar = YMake<HVFTProgressBar>(YRect{2, 20, column->width() - 8, 6});
            bar->setIndeterminate(model->isIndeterminate());
            bar->setDoubleValue(model->doubleValue());
            cell->addSubview(bar.get());
        }
        return cell;
    }
    const bool stop = identifier == "Stop";
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{2, 12, 30, 24});
    const bool enabled = stop ? isStopEnabled(entry) : isRevealEnabled(entry);
    button->setTitle(YStr(enabled ? (stop ? "\xE2\x9C\x95" : "\xE2\x86\x97") : "").get());
    button->setToolTip(YLocalizedString(stop ? "Stop" : "Reveal", "[Mac] FT Window - button tooltip").get());
    button->setEnabled(enabled);
    button->setAction([this, row, stop](HVControl*) {
        table_->selectRowIndexes({row}, false);
        stop ? stopAction(row) : revealAction(row);
    });
    return button;
}

// --- Actions.

void HVFTWindowController::clearAction()
{
    YLogAction(kFTWindowTag, this, "clear.");
    if (supervisor_) supervisor_->clear();
}

void HVFTWindowController::downloadAction()
{
    YLogAction(kFTWindowTag, this, "download.");
    YSmartPtr<HVViewerWithActions> viewer = HVActionsController::focusedViewer();
    if (viewer && viewer->canDownloadDraggedFiles()) {
        viewer->performAction(YStr("draggedFilesDownload").get(), nullptr);
        return;
    }
    const char* context = "[Mac] FT Window - download";
    HVAlert::beginAlertSheet(
        YLocalizedString("There are no dragged files to download.", context).get(),
        YLocalizedString("Drag files out of the screen of an Apple computer's viewer first; files that found no place to "
                         "go can then be downloaded into a folder you choose.",
                         context)
            .get(),
        YStr("OK").get(), nullptr, nullptr, window_.get(), [](int64_t) {});
}

void HVFTWindowController::stopAction(int64_t row)
{
    YLogAction(kFTWindowTag, this, "stop, index %d.", int(row));
    if (supervisor_) supervisor_->stop(row);
}

void HVFTWindowController::revealAction(int64_t row)
{
    YLogAction(kFTWindowTag, this, "reveal, index %d.", int(row));
    if (supervisor_) supervisor_->reveal(row);
}
