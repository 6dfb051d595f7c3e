#pragma once
// What the server list shows when the chosen scanner has nothing to list: one centred block of
// explanatory text at most 400 points wide, with links and bold words from a small mark-up
// ("<h=URL>text</h>", "<b>text</b>"), over the "welcome_splash" picture in the bottom-right
// corner. The text comes from the scanner's form: two fixed texts for the empty "All Computers"
// group (signed in to the cloud account or not), else the form's message. Help links open pages
// of the online help; other links open in the browser.

#include "Client/Desktop/Sources/Windows/MainWindow/HVAttributedText.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTextViewWithoutQuickLook.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVNetScannerForm;
class HVPictureView;

class HVServersPlaceholderAndCloudCredentialsView : public HVView, public HVTextViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVServersPlaceholderAndCloudCredentialsView();
    void* cast(YClassName name) const override;

    // Keeps both and rebuilds the view.
    void setHeaderStringAndScannerForm(const YString* header, HVNetScannerForm* form);
    void cleanup();
    HVNetScannerForm* scannerForm() const { return m_scannerForm; }
    HVPictureView* backgroundImageView() const { return m_backgroundImageView; }
    HVTextViewWithoutQuickLook* messageView() const { return m_messageView; }
    // The block holding the message view, made anew by every rebuild.
    HVView* container() const { return m_container; }

    // The text of the current form, styled.
    HVAttributedText stringForMessageView() const;
    // The colour and font of the whole text, then the bold and the link mark-up.
    static HVAttributedText setupAttributedString(const std::string& text);
    bool textViewClickedOnLink(HVTextViewWithoutQuickLook* view, const std::string& link, size_t index) override;

    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    void setupForSimpleMessage();
    void clearSubviews();
    void setupLayoutForSimpleMessage();
    static void applyTextAttributes(HVAttributedText& text);
    static void applyBoldTextAttributes(HVAttributedText& text);
    static void applyLinkTextAttributes(HVAttributedText& text);

    YSmartPtr<HVNetScannerForm> m_scannerForm;
    YSmartPtr<YString> m_headerString;
    YSmartPtr<HVPictureView> m_backgroundImageView;
    YSmartPtr<HVTextViewWithoutQuickLook> m_messageView;
    YSmartPtr<HVView> m_container;
    YSize m_messageSize;
};
