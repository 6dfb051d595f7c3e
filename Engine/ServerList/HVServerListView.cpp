#include "Engine/ServerList/HVServerListView.h"

#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVServerListView::kClassName = "HVServerListView";

namespace {

const char* const kHVServerListViewTag = "ServerListView";

} // namespace

HVServerListView::HVServerListView(HVServerList* list)
    : serverList_(list), scannerViews_(YMutableArray::array())
{
    if (serverList_) {
        // The list raises its scanner events on the main thread, where the model lives: the
        // views follow within the same call.
        serverList_->onScannersChanged.addSynchronous(this, &HVServerListView::scannersChanged);
        serverList_->onScannerUpdated.addSynchronous(this, &HVServerListView::scannerUpdated);
        serverList_->onScannerChanged.addSynchronous(this, &HVServerListView::scannerStarted);
        serverList_->onScannerFinished.addSynchronous(this, &HVServerListView::scannerFinished);
    }
    rebuildViews();
}

HVServerListView::~HVServerListView()
{
    if (!serverList_) return;
    serverList_->onScannersChanged.removeTarget(this);
    serverList_->onScannerUpdated.removeTarget(this);
    serverList_->onScannerChanged.removeTarget(this);
    serverList_->onScannerFinished.removeTarget(this);
}

void* HVServerListView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Views

void HVServerListView::addView(HVNetScanner* scanner)
{
    YSmartPtr<HVNetScannerView> view = YMake<HVNetScannerView>();
    view->setSortType(sortType_, descending_);
    view->setSearchString(search_);
    view->setScanner(scanner);
    scannerViews_->addObject(view);
}

void HVServerListView::rebuildViews()
{
    scannerViews_->removeAllObjects();
    if (!serverList_) return;
    for (YSmartPtr<HVNetScanner> scanner : YForEach<HVNetScanner>(serverList_->scanners()))
        if (scanner) addView(scanner);
    if (HVNetScanner* nearby = serverList_->nearbyScanner()) addView(nearby);
}

YSmartPtr<HVNetScannerView> HVServerListView::viewForScanner(const HVNetScanner* scanner) const
{
    if (!scanner) return nullptr;
    for (YSmartPtr<HVNetScannerView> view : YForEach<HVNetScannerView>(scannerViews_))
        if (view && view->scanner() && view->scanner()->isEqual(scanner)) return view;
    return nullptr;
}

void HVServerListView::setSortType(HVServerSortType type, bool descending)
{
    sortType_ = type;
    descending_ = descending;
    for (YSmartPtr<HVNetScannerView> view : YForEach<HVNetScannerView>(YMutableArray::arrayWithArray(scannerViews_)))
        if (view && view->setSortType(type, descending)) didUpdateScannerView.call(this, view);
}

void HVServerListView::setSearchString(const YString* text)
{
    search_ = const_cast<YString*>(text);
    YSmartPtr<YString> trimmed = text ? text->stringByTrimmingWhitespace() : nullptr;
    for (YSmartPtr<HVNetScannerView> view : YForEach<HVNetScannerView>(YMutableArray::arrayWithArray(scannerViews_))) {
        if (!view) continue;
        YSmartPtr<YString> current = view->searchString();
        if (current && trimmed && current->isEqualToString(trimmed)) continue;
        view->setSearchString(trimmed);
        didUpdateScannerView.call(this, view);
    }
}

// Events of the server list

YSmartPtr<HVNetScannerView> HVServerListView::viewForEvent(YObject* scanner) const
{
    YSmartPtr<HVNetScannerView> view = viewForScanner(YCastPtr<HVNetScanner>(scanner));
    if (!view) {
        YSmartPtr<YString> description = scanner ? scanner->description() : nullptr;
        YLog(kHVServerListViewTag, nullptr, kYLogLevelDebug, "View not found for scanner %s",
             description ? description->UTF8String() : "(null)");
    }
    return view;
}

void HVServerListView::scannersChanged(HVServerList*)
{
    rebuildViews();
    didUpdateScannerViews.call(this);
}

void HVServerListView::scannerUpdated(HVServerList*, YObject* scanner)
{
    YSmartPtr<HVNetScannerView> view = viewForEvent(scanner);
    if (!view) return;
    view->setScanner(view->scanner());
    didUpdateScannerView.call(this, view);
}

void HVServerListView::scannerStarted(HVServerList*, YObject* scanner)
{
    if (YSmartPtr<HVNetScannerView> view = viewForEvent(scanner)) didStartScannerView.call(this, view);
}

void HVServerListView::scannerFinished(HVServerList*, YObject* scanner)
{
    if (YSmartPtr<HVNetScannerView> view = viewForEvent(scanner)) didFinishScannerView.call(this, view);
}
