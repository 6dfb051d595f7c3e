#pragma once
// The model behind the main window: one scanner view per scanner of the server list (the
// sidebar's scanners in order, then the Nearby scanner), each carrying the model's order and
// search text. It turns the list's scanner events into events about views, so the user
// interface never maps scanners to views itself.
//
// The views are replaced wholesale whenever the list's scanners change; a caller that keeps one
// across that event holds a view that gets no further updates. Main thread only.

#include "Engine/ServerList/HVNetScannerView.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVNetScanner;
class HVServerList;

class HVServerListView : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Observes the list and builds the views; fires nothing.
    explicit HVServerListView(HVServerList* list);
    // Stops observing the list.
    ~HVServerListView() override;
    void* cast(YClassName name) const override;

    HVServerList* serverList() const { return serverList_; }
    YMutableArray* scannerViews() const { return scannerViews_; }
    HVServerSortType sortType() const { return sortType_; }
    bool isDescending() const { return descending_; }
    YSmartPtr<YString> searchString() const { return search_; }

    // Every view takes the order; those that had to re-sort are announced.
    void setSortType(HVServerSortType type, bool descending);
    // Every view whose search text differs from the trimmed text takes it and is announced.
    void setSearchString(const YString* text);
    // The first view whose scanner equals the scanner (same UID); null for none or null.
    YSmartPtr<HVNetScannerView> viewForScanner(const HVNetScanner* scanner) const;

    YCallback<HVServerListView*> didUpdateScannerViews;
    YCallback<HVServerListView*, HVNetScannerView*> didUpdateScannerView;
    YCallback<HVServerListView*, HVNetScannerView*> didStartScannerView;
    YCallback<HVServerListView*, HVNetScannerView*> didFinishScannerView;

private:
    void rebuildViews();
    void addView(HVNetScanner* scanner);
    YSmartPtr<HVNetScannerView> viewForEvent(YObject* scanner) const;
    void scannersChanged(HVServerList* list);
    void scannerUpdated(HVServerList* list, YObject* scanner);
    void scannerStarted(HVServerList* list, YObject* scanner);
    void scannerFinished(HVServerList* list, YObject* scanner);

    YSmartPtr<HVServerList> serverList_;
    HVServerSortType sortType_ = HVServerSortByName;
    bool descending_ = false;
    YSmartPtr<YString> search_;
    YSmartPtr<YMutableArray> scannerViews_;
};
