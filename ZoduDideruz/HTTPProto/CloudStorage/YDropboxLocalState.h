#pragma once
// The local changes that still have to reach the cloud: paths written and paths removed, oldest
// first, each at most once, and the one of each kind whose request is under way. They survive
// restarts as a binary property list: a dictionary whose "modified" and "deleted" arrays hold the
// path in flight (when there is one) first, then the list.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

class YDropboxLocalState : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YDropboxLocalState();
    void* cast(YClassName name) const override;

    YSmartPtr<YData> exportData() const;
    // Empties both lists, then takes the arrays of a dictionary root (anything else leaves them
    // empty); the paths in flight stay as they are.
    void importData(const YData* data);

    YMutableArray* modified() const { return modified_.get(); }
    YMutableArray* deleted() const { return deleted_.get(); }
    YSmartPtr<YString> uploadInFlight() const { return uploadInFlight_; }
    YSmartPtr<YString> deleteInFlight() const { return deleteInFlight_; }
    void setUploadInFlight(const YString* path) { uploadInFlight_ = const_cast<YString*>(path); }
    void setDeleteInFlight(const YString* path) { deleteInFlight_ = const_cast<YString*>(path); }

    // Puts both paths in flight back at the front of their lists and forgets them.
    void restoreInFlight();

    // List edits: add when absent, remove every equal path, take the first (null when empty),
    // insert at the front.
    static void addPath(YMutableArray* list, const YString* path);
    static void removePath(YMutableArray* list, const YString* path);
    static YSmartPtr<YString> takeFirst(YMutableArray* list);
    static void insertFirst(YMutableArray* list, const YString* path);

private:
    static YSmartPtr<YMutableArray> withFirst(const YString* first, const YArray* list);
    static YSmartPtr<YMutableArray> stringsOf(const YObject* value);

    YSmartPtr<YMutableArray> modified_;
    YSmartPtr<YMutableArray> deleted_;
    YSmartPtr<YString> uploadInFlight_;
    YSmartPtr<YString> deleteInFlight_;
};
