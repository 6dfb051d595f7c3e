#pragma once
// The transfers window: one row per file copy the transfer supervisor knows, with the file's
// icon, "<name> to <computer>" or "<name> from <computer>", a progress bar while it runs, its
// status line, and Stop and Reveal buttons; Clear removes the ended copies and the label under
// the list counts the rows; Download... fetches the remote files last dragged out of the focused
// viewer's Apple screen into a folder the user picks (those that found no place to go). Rows follow the supervisor's list: they keep their places and new
// copies are appended. Main thread only.

#include "Client/Desktop/Sources/Windows/FileManager/HVFTProgressBar.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <cstdint>

class HVFileTransferSupervisor;
class YDictionary;

class HVFTWindowController : public YObject, public HVTableViewDataSource, public HVTableViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kContentWidth = 480;
    static constexpr double kContentHeight = 360;
    static constexpr double kRowHeight = 48;

    // The supervisor is not retained: it owns this window.
    explicit HVFTWindowController(HVFileTransferSupervisor* supervisor);
    ~HVFTWindowController() override;
    void* cast(YClassName name) const override;

    // Brings the rows in line with the supervisor's sessions and counts them.
    void update();
    void showWindow();
    void detach() { supervisor_ = nullptr; }

    HVUIWindow* window() const { return window_.get(); }
    HVTableView* tableView() const { return table_.get(); }
    HVTextField* statusLabel() const { return statusLabel_.get(); }
    // Over the empty list: how copies come to be listed here.
    HVTextField* emptyLabel() const { return emptyLabel_.get(); }
    HVButton* clearButton() const { return clear_.get(); }
    HVButton* downloadButton() const { return download_.get(); }
    YMutableArray* transfers() const { return transfers_.get(); }

    // What a row shows.
    static YSmartPtr<YString> sizeStringForSize(uint64_t size);
    static YSmartPtr<YString> statusStringForErrorCode(uint16_t code, bool isTransmitter);
    static YSmartPtr<YString> statusTextForSession(const YDictionary* row);
    static YSmartPtr<YString> transferTextForSession(const YDictionary* row);
    // -1 an indeterminate bar, -2 no bar, else the fraction done.
    static double progressValueForSession(const YDictionary* row);
    static bool isStopEnabled(const YDictionary* row);
    static bool isRevealEnabled(const YDictionary* row);
    // The row's icon: its own, else the application's.
    HVImage* iconOfRow(int64_t row) const;
    // The bar a row shows, null when it shows none.
    HVFTProgressBar* progressBarOfRow(int64_t row) const;

    void clearAction();
    void downloadAction();
    void stopAction(int64_t row);
    void revealAction(int64_t row);

    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;

    // The desktop's icon of a local file, null when it has none; replaceable for tests.
    static YSmartPtr<HVImage> (*fileIcon)(const YString* path);

private:
    void loadWindow();
    YDictionary* rowAt(int64_t row) const;

    HVFileTransferSupervisor* supervisor_;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<HVTableView> table_;
    YSmartPtr<HVButton> clear_;
    YSmartPtr<HVButton> download_;
    YSmartPtr<HVTextField> statusLabel_;
    YSmartPtr<HVTextField> emptyLabel_;
    YSmartPtr<YMutableArray> transfers_ = YMutableArray::array();
    YSmartPtr<HVImage> documentIcon_;
    YSmartPtr<HVImage> applicationIcon_;
};
