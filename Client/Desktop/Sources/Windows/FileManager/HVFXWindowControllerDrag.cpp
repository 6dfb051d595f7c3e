// Drag and drop between the file manager's tables and from the desktop: local rows go to the
// remote table as "hv/localpaths", remote rows to the local table as "hv/remotepaths", each a
// binary property list of the dragged row indexes and taken only from this window's own other
// table; desktop files (file URLs) are taken by the remote table only.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVDroppedFiles.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <optional>

namespace {

const char* const kDragTag = "FXWindow";

// The type names the table the rows come from, not the one they go to. The writer passes its own
// pane's side and droppedRows passes the source's, so both must go through this function to agree
// on the string.
const char* dragTypeOf(bool local) { return local ? HVFXWindowController::kLocalPathsType : HVFXWindowController::kRemotePathsType; }

} // namespace

// Rows are written as signed 64-bit numbers in the order given, without a range check; that check
// is made in unarchiveRows, against the source table as it is at the drop.
YSmartPtr<YData> HVFXWindowController::archiveRows(const std::vector<int64_t>& rows)
{
    YSmartPtr<YMutableArray> indexes = YMutableArray::array();
    for (int64_t row : rows) indexes->addObject(YNumber::numberWithLongLong(row).get());
    return YPropertyListWriter::binaryDataWithObject(indexes.get());
}

// All or nothing: one element that is not a number or not a row of the table rejects the whole
// list. With a rowCount of 5, [1, 3, 3] gives {1, 3} and [1, 5] gives nullopt. An empty array
// gives an empty set, which callers must keep apart from nullopt.
std::optional<std::set<uint64_t>> HVFXWindowController::unarchiveRows(const YData* data, uint64_t rowCount)
{
    if (!data) return std::nullopt;
    YSmartPtr<YObject> root = YPropertyList::objectWithBinaryData(data);
    auto* indexes = root ? YCastPtr<YArray>(root.get()) : nullptr;
    if (!indexes) return std::nullopt;
    std::set<uint64_t> rows;
    for (uint64_t i = 0; i < indexes->count(); ++i) {
        auto* number = YCastPtr<YNumber>(indexes->objectAtIndex(i));
        if (!number || number->longLongValue() < 0 || static_cast<uint64_t>(number->longLongValue()) >= rowCount)
            return std::nullopt;
        rows.insert(static_cast<uint64_t>(number->longLongValue()));
    }
    return rows;
}

bool HVFXWindowController::tableViewWriteRowsWithIndexesToPasteboard(HVTableView* tableView, const std::vector<int64_t>& rows,
                                                                     HVDragPasteboard* pasteboard)
{
    Pane* pane = paneOf(tableView);
    if (!fx_ || !pane || !pasteboard || rows.empty()) return false;
    // Each direction has its own permission: rows of the local table need canSendToRemote, rows of
    // the remote one canReceiveFromRemote.
    if (!(pane->local ? fx_->canSendToRemote() : fx_->canReceiveFromRemote())) return false;
    YSmartPtr<YData> data = archiveRows(rows);
    if (!data) return false;
    YSmartPtr<YString> type = YStr(dragTypeOf(pane->local));
    pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
    return pasteboard->setData(data.get(), type.get());
}

// The rows of the other table this drop carries, when it comes from that table of this window.
std::optional<std::set<uint64_t>> HVFXWindowController::droppedRows(const Pane& target, const HVDraggingInfo& info)
{
    // The source is taken to be the pane opposite the target. Local rows dropped back on the local
    // table are therefore looked up under the remote type, are not found, and end as nullopt
    // without a log line.
    const Pane& source = target.local ? remote_ : local_;
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    YSmartPtr<YString> type = YStr(dragTypeOf(source.local));
    if (!pasteboard || !pasteboard->hasType(type.get())) return std::nullopt;
    // Every window of this class uses the same two type names, so the type alone does not tell
    // whose rows these are. Row indexes mean something only in the table they were taken from,
    // hence the pointer comparison.
    if (info.draggingSource() != source.table.get()) {
        YLog(kDragTag, this, kYLogLevelWarn, "dragged rows not from this window refused.");
        return std::nullopt;
    }
    HVFXPaneRows* rows = rowsOf(source);
    // A source pane without rows counts as 0 rows, so any index in the list is refused.
    std::optional<std::set<uint64_t>> dropped = unarchiveRows(pasteboard->dataForType(type.get()).get(), rows ? rows->count() : 0);
    if (!dropped) YLog(kDragTag, this, kYLogLevelWarn, "dragged rows that are not rows of the table refused.");
    return dropped;
}

uint64_t HVFXWindowController::tableViewValidateDrop(HVTableView* tableView, const HVDraggingInfo& info, int64_t row,
                                                     HVTableViewDropOperation operation)
{
    Pane* pane = paneOf(tableView);
    if (!fx_ || !pane) return kHVDragOperationNone;
    // A drop between rows names no row, so it becomes -1, the table as a whole: row 3 with "above"
    // gives -1, otherwise it stays 3. tableViewAcceptDrop must derive the target the same way, or
    // a drop would land elsewhere than was validated.
    const int64_t target = operation == HVTableViewDropOperation::above ? -1 : row;
    if (pane->local) {
        if (!fx_->canReceiveFromRemote() || !droppedRows(*pane, info)) return kHVDragOperationNone;
        if (target < 0) return kHVDragOperationMove;
        // A drop on a local row is accepted only when that row is a folder; a missing entry is
        // refused as well.
        YDictionary* entry = rowOf(*pane, target);
        return entry && entry->boolForKey(YStr("isDir").get()) ? kHVDragOperationMove : kHVDragOperationNone;
    }
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    const bool files = pasteboard && pasteboard->hasType(YStr(HVClipboard::kFileURLType).get());
    // Files are tested first, so droppedRows, which may log a refusal, runs only when the
    // pasteboard has no file URLs.
    if (!files && !droppedRows(*pane, info)) return kHVDragOperationNone;
    return fx_->canDropOnRemote(target) ? kHVDragOperationMove : kHVDragOperationNone;
}

bool HVFXWindowController::tableViewAcceptDrop(HVTableView* tableView, const HVDraggingInfo& info, int64_t row,
                                               HVTableViewDropOperation operation)
{
    Pane* pane = paneOf(tableView);
    if (!fx_ || !pane) return false;
    const int64_t target = operation == HVTableViewDropOperation::above ? -1 : row;
    // The test is on the optional, not on the set: an empty set still enters the branch and is
    // accepted with nothing sent. Refused rows fall through to the file check below.
    if (std::optional<std::set<uint64_t>> rows = droppedRows(*pane, info)) {
        if (rows->empty()) return true;
        // The calls are named after the side the rows come from: a drop on the local table sends
        // the remote pane's rows, and the other way round.
        if (pane->local) fx_->remoteSend(*rows, target);
        else fx_->localSend(*rows, target);
        return true;
    }
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    YSmartPtr<YString> fileType = YStr(HVClipboard::kFileURLType);
    if (pane->local || !pasteboard || !pasteboard->hasType(fileType.get())) return false;
    HVDroppedFiles::Result files = HVDroppedFiles::pathsFromURIList(pasteboard->dataForType(fileType.get()).get());
    // Refused names are only logged; the paths that remain are still sent.
    if (files.refused > 0) YLog(kDragTag, this, kYLogLevelWarn, "%d dropped file names left out.", int(files.refused));
    // An empty list is taken and sends nothing.
    if (files.paths && files.paths->count() > 0) fx_->localSendPaths(files.paths.get(), target);
    return true;
}
