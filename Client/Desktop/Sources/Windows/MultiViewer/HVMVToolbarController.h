#pragma once
// The multi-viewer window's toolbar: page navigation with the slideshow, connecting the selected
// computer in a viewer (observe, control, curtain), removing it, the item size, the picture
// quality and the options sheet. Each control (or its menu form where the toolbar shows text only)
// turns the user's click into an action code or a value for the bridge; the window controller
// passes the multi-viewer's state back in through the setters, which change a control only when
// the state changed. Items are made from the toolbar's identifiers as the toolbar needs them and
// take the current state when they are added. The controls show the template images of the
// resources, inked again when the appearance changes. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVSlider.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"

#include <cstdint>
#include <string>
#include <vector>

class HVMVCocoaViewer;
class HVMVToolbarPalette;

// The toolbar of the multi-viewer window: the controller manages the enabling of every control,
// so validating the visible items only tells the viewers' views that the toolbar changed.
class HVMVToolbar : public HVToolbar {
    Y_DECLARE_CLASS_NAME()
public:
    using HVToolbar::HVToolbar;
    void* cast(YClassName name) const override;
    // Posts "HVToolbarInvalidated".
    void validateVisibleItems();
};

class HVMVToolbarController : public HVResponder, public HVToolbarDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kNavigation = "HVMultiViewerToolbarSlideshowControl";
    static constexpr const char* kConnect = "HVMultiViewerToolbarConnectControl";
    static constexpr const char* kRemove = "HVMultiViewerToolbarRemoveControl";
    static constexpr const char* kItemWidth = "HVMultiViewerToolbarItemWidthSlider";
    static constexpr const char* kQuality = "HVMultiViewerToolbarQualityControl";
    static constexpr const char* kOptions = "HVMultiViewerToolbarOptionsControl";

    // The viewer is not retained: it owns the window controller that owns this.
    explicit HVMVToolbarController(HVMVCocoaViewer* viewer);
    ~HVMVToolbarController() override;
    void* cast(YClassName name) const override;
    HVMVToolbar* toolbar() const { return toolbar_.get(); }
    void setViewer(HVMVCocoaViewer* viewer) { viewer_ = viewer; }

    // --- The toolbar's delegate.
    std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar* toolbar) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar* toolbar) override;
    YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar* toolbar, const std::string& identifier,
                                                          bool willBeInsertedIntoToolbar) override;
    // The item is in the toolbar now (its control shows the current state) or no longer.
    void toolbarWillAddItem(HVToolbarItem* item);
    void toolbarDidRemoveItem(HVToolbarItem* item);
    void toolbarDidRemoveItem(HVToolbar*, HVToolbarItem* item) override { toolbarDidRemoveItem(item); }
    // The customisation palette, as a sheet over the window that shows the toolbar.
    void toolbarRunCustomizationPalette(HVToolbar* toolbar) override;
    // What the palette offers: the spaces and the items other than connect and remove, which
    // come back with the default set only.
    static std::vector<std::string> paletteItemIdentifiers();
    // Made on first use; null before.
    HVMVToolbarPalette* palette() const { return palette_.get(); }

    // --- State from the window controller; an unchanged value changes nothing.
    void setSlideshowEnabled(bool enabled);
    void setSlideshowPlaying(bool playing);
    void setObserveEnabled(bool observe, bool control, bool curtain);
    void setRemoveEnabled(bool enabled);
    void setItemWidth(double width);
    void setQuality(int32_t quality);

    // --- The menu forms' items send "toolbarMenuAction:" to this controller.
    bool performAction(std::string_view selector, YObject* sender) override;
    // How often a control was brought up to date, for the tests.
    int64_t updates() const { return updates_; }

    HVSegmentedControl* slideshowControl() const { return slideshowControl_.get(); }
    HVSegmentedControl* connectControl() const { return connectControl_.get(); }
    HVSegmentedControl* removeControl() const { return removeControl_.get(); }
    HVSegmentedControl* qualityControl() const { return qualityControl_.get(); }
    HVSegmentedControl* optionsControl() const { return optionsControl_.get(); }
    HVSlider* itemWidthSlider() const { return itemWidthSlider_.get(); }
    HVPictureView* itemWidthSmallIcon() const { return itemWidthSmallIcon_.get(); }
    HVPictureView* itemWidthLargeIcon() const { return itemWidthLargeIcon_.get(); }
    HVToolbarItem* prototype(const std::string& identifier) const;

private:
    void createItemPrototypes();
    YSmartPtr<HVSegmentedControl> segmented(int64_t count, HVSegmentSwitchTracking tracking, const std::vector<const char*>& images);
    // Every control's template images, inked for the appearance now.
    void showImages();
    YSmartPtr<HVMenuItem> menuForm(const char* label, const std::vector<const char*>& titles);
    void addPrototype(const char* identifier, const char* label, const char* toolTip, HVView* view, HVMenuItem* menu);
    HVToolbarItem* inToolbar(const char* identifier) const;

    void slideshowControlAction(int64_t segment);
    void connectControlAction(int64_t segment);
    void itemWidthSliderAction();
    void itemWidthMenuAction(int64_t tag);
    void qualityControlAction(int64_t level, bool fromMenu);

    void updateSlideshowControl();
    void updateConnectControl();
    void updateRemoveControl();
    void updateQualityMenu();
    // The menu form's items: with this controller as target when enabled, none otherwise.
    void targetMenu(const char* identifier, const std::vector<bool>& enabled);

    HVMVCocoaViewer* viewer_;
    YSmartPtr<HVMVToolbar> toolbar_;
    std::vector<YSmartPtr<HVToolbarItem>> prototypes_;
    std::vector<HVToolbarItem*> added_;
    YSmartPtr<HVSegmentedControl> slideshowControl_;
    YSmartPtr<HVSegmentedControl> connectControl_;
    YSmartPtr<HVSegmentedControl> removeControl_;
    YSmartPtr<HVSegmentedControl> qualityControl_;
    YSmartPtr<HVSegmentedControl> optionsControl_;
    YSmartPtr<HVView> itemWidthSliderView_;
    YSmartPtr<HVSlider> itemWidthSlider_;
    YSmartPtr<HVPictureView> itemWidthSmallIcon_;
    YSmartPtr<HVPictureView> itemWidthLargeIcon_;
    YSmartPtr<HVMVToolbarPalette> palette_;
    int64_t appearanceObserver_ = 0;
    bool slideshowEnabled_ = false;
    bool slideshowPlaying_ = false;
    bool observeEnabled_ = false;
    bool controlEnabled_ = false;
    bool curtainEnabled_ = false;
    bool removeEnabled_ = false;
    int64_t updates_ = 0;
};
