/*
 * Keeps two ordered lists of paths, written and removed, and turns them into a binary property
 * list and back. A path being sent lives outside its list in an in-flight field; exporting writes
 * it in front of that list, so the saved state still holds work that was interrupted. Importing
 * goes through the same duplicate check as adding, so each path is unique after a load. The list
 * helpers are static and work on whichever list the caller passes.
 */
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalState.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

const YClassName YDropboxLocalState::kClassName = "YDropboxLocalState";

YDropboxLocalState::YDropboxLocalState() : modified_(YMutableArray::array()), deleted_(YMutableArray::array()) {}

void* YDropboxLocalState::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Builds a new array, so exporting leaves the live lists alone. It does not look for duplicates:
// with "a" in flight and the list b, a it gives a, b, a, which stringsOf reduces to a, b on
// import.
YSmartPtr<YMutableArray> YDropboxLocalState::withFirst(const YString* first, const YArray* list)
{
    YSmartPtr<YMutableArray> copy = YMutableArray::array();
    if (first) copy->addObject(const_cast<YString*>(first));
    copy->addObjectsFromArray(list);
    return copy;
}

YSmartPtr<YData> YDropboxLocalState::exportData() const
{
    YSmartPtr<YMutableDictionary> root = YMutableDictionary::dictionary();
    root->setObjectForKey(withFirst(uploadInFlight_, modified_), YString::stringWithUTF8String("modified"));
    root->setObjectForKey(withFirst(deleteInFlight_, deleted_), YString::stringWithUTF8String("deleted"));
    YLog("YDropboxLocalState", this, kYLogLevelDebug, "Exported state");
    return YPropertyListWriter::binaryDataWithObject(root);
}

// Only the strings of an array: a path of another type is no path.
YSmartPtr<YMutableArray> YDropboxLocalState::stringsOf(const YObject* value)
{
    YSmartPtr<YMutableArray> strings = YMutableArray::array();
    YSmartPtr<YArray> array = YCast<YArray>(value);
    // The null test on the array covers a missing key and a value of another type; both give an
    // empty list. An entry that is not a string is skipped without ending the loop.
    for (uint64_t i = 0; array && i < array->count(); ++i)
        if (YSmartPtr<YString> path = array->stringAtIndex(i)) addPath(strings, path);
    return strings;
}

void YDropboxLocalState::importData(const YData* data)
{
    // Emptied before anything is parsed, so the early return below leaves empty lists and not
    // those of the previous state.
    modified_->removeAllObjects();
    deleted_->removeAllObjects();
    YSmartPtr<YObject> root = data ? YPropertyList::objectWithBinaryData(data) : nullptr;
    YSmartPtr<YDictionary> dictionary = YCast<YDictionary>(root.get());
    if (!dictionary) return;
    // The array objects themselves are replaced here, so a pointer obtained from modified() or
    // deleted() before an import must be fetched again.
    modified_ = stringsOf(dictionary->objectForKey(YString::stringWithUTF8String("modified")));
    deleted_ = stringsOf(dictionary->objectForKey(YString::stringWithUTF8String("deleted")));
}

void YDropboxLocalState::restoreInFlight()
{
    if (uploadInFlight_) insertFirst(modified_, uploadInFlight_);
    if (deleteInFlight_) insertFirst(deleted_, deleteInFlight_);
    uploadInFlight_ = nullptr;
    deleteInFlight_ = nullptr;
}

void YDropboxLocalState::addPath(YMutableArray* list, const YString* path)
{
    // A path already listed keeps its older place; adding b to b, c leaves b, c.
    if (path && !list->containsObject(path)) list->addObject(const_cast<YString*>(path));
}

void YDropboxLocalState::removePath(YMutableArray* list, const YString* path)
{
    if (path) list->removeObject(path);
}

YSmartPtr<YString> YDropboxLocalState::takeFirst(YMutableArray* list)
{
    if (list->count() == 0) return nullptr;
    // Holds its own reference before the removal, which may release the one the list had.
    YSmartPtr<YString> first = list->stringAtIndex(0);
    list->removeObjectAtIndex(0);
    return first;
}

void YDropboxLocalState::insertFirst(YMutableArray* list, const YString* path)
{
    // Removing first turns the insertion into a move, which keeps the path unique: c into b, c
    // gives c, b. The path must not be null, as restoreInFlight checks before calling.
    removePath(list, path);
    list->insertObjectAtIndex(const_cast<YString*>(path), 0);
}
