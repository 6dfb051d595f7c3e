#pragma once
// One pane of the file manager: its shares or the folder it shows, as sorted rows, with its back
// history (the empty string stands for the shares list), sort order and selection. Listings run
// as folder tasks on the pane's operation set; what changes is told to the listener.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXBrowseDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPaneRows.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXRenameTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <set>
#include <vector>

class HVFXPane;

class HVFXPaneListener {
public:
    // The rows changed: the indexes to select and whether to scroll to them.
    virtual void paneRowsChanged(HVFXPane* pane, const std::set<uint64_t>& selection, bool scroll) = 0;
    // What the window enables may have changed.
    virtual void paneControlsChanged(HVFXPane* pane) = 0;
    // A task of the pane is starting; the listener keeps it until it ends (the pane keeps only its
    // folder listing).
    virtual void paneStartedTask(HVFXPane* pane, HVFXTask* task) = 0;

protected:
    ~HVFXPaneListener() = default;
};

// Bits of a share's flags that the file manager sets or reads.
enum HVFXShareFlags : uint32_t {
    kHVFXShareReadable = 1,
    kHVFXShareWritable = 2,
    kHVFXShareVolume = 4,
    kHVFXShareHome = 16,
    kHVFXShareDesktop = 32,
    kHVFXShareDocuments = 64,
    kHVFXShareDownloads = 128,
    kHVFXShareMusic = 256,
    kHVFXSharePictures = 512,
    kHVFXShareMovies = 1024,
};

class HVFXPane : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // `side` ("local" or "remote") prefixes the log lines.
    HVFXPane(bool local, MHVPFileAsync* files, const YString* pathSeparator, HVFXPaneListener* listener);
    void* cast(YClassName name) const override;

    // A new shares list; shown at once (pushing as the push-pending flag says).
    void setShares(YArray* list);
    void showShares();
    // A folder listing that succeeded.
    void setListing(const YString* path, const YArray* entries);
    // Null for the shares list (from the current list).
    void navigate(const YString* path, bool push);
    void home();
    void back();
    void up();
    void down(uint64_t row);
    // Item 0 (the shares list) answers false: the caller lists the shares anew.
    bool selectPathItem(uint64_t item);
    // Lists the current folder again keeping the selection by name; false on the shares list.
    bool reload();
    void setSort(uint8_t key, uint8_t ascending);
    // Sorts the rows again keeping the selection by name; told without scrolling.
    void resort();
    // Lists the current folder again as it stands (nothing on the shares list).
    void relist();
    void setSelection(const std::set<uint64_t>& rowIndexes);
    void setShowHidden(bool show);
    void saveSelection();
    // Renames a row of the current folder; the same name, or a name that is not one plain
    // component, starts nothing and answers null.
    YSmartPtr<HVFXTask> renameRow(uint64_t row, const YString* newName);
    // The sum of the sizes of the selected rows that are not folders.
    uint64_t selectedFileBytes() const;

    YSmartPtr<YArray> pathItems() const;
    // The full path of a row of the current folder; null on the shares list.
    YSmartPtr<YString> rowPath(uint64_t row) const;
    // Whether the row's full path is that path (false on the shares list), without making the
    // path of a row whose name cannot end it: for walks over every row of a large folder.
    bool rowHasPath(uint64_t row, const YString* path) const;
    bool isInFolder() const { return currentFolder.get() != nullptr; }
    bool isSelectionOneFolder() const;

    bool isLocal;
    MHVPFileAsync* fileManager; // not retained: the controller owns the managers
    YSmartPtr<YArray> shares;
    YSmartPtr<YString> separator;
    uint64_t currentShare = 0;
    YSmartPtr<YString> currentFolder;
    bool busy = false;
    YSmartPtr<HVFXPaneRows> rows = YMake<HVFXPaneRows>();
    uint8_t sortKey = 1;
    uint8_t sortAscending = 1;
    YSmartPtr<YMutableArray> history = YMutableArray::array();
    bool pushPending = false;
    std::set<uint64_t> selection;
    YSmartPtr<YArray> savedSelection = YArray::array();
    YSmartPtr<YString> selectAfterPath;
    bool showHidden = false;
    // The folder listing in flight, kept until it ends.
    YSmartPtr<HVFXTask> listingTask;

private:
    const char* side() const { return isLocal ? "local" : "remote"; }
    void pushIfPending();
    void sortRows();
    // The rows whose key (share path or full path) is the select-after path, else the saved names.
    std::set<uint64_t> selectionAfterListing(bool sharesList);
    void listFolder(const YString* path);
    void listed(HVFXTask* task);
    void renamed(HVFXTask* task);
    // The folders behind the path items after the first, in "/" form, with their texts.
    void pathItemTargets(std::vector<YSmartPtr<YString>>& texts, std::vector<YSmartPtr<YString>>& paths) const;

    HVFXPaneListener* listener_;
};

// Null up to 1 MiB; above, "This will transfer large amount of data (%s)." with the amount.
YSmartPtr<YString> HVFXLargeTransferWarning(uint64_t bytes);

// The row orders: folder rows by name or size, share rows volumes first then by native path.
bool HVFXFolderRowBefore(const YDictionary* a, const YDictionary* b, bool bySize, bool ascending);
bool HVFXShareRowBefore(const YDictionary* a, const YDictionary* b, bool ascending);
