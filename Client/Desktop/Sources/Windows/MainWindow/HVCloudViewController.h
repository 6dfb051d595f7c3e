#pragma once
// The cloud pane: the cloud's web pages open in the user's browser, and the pane shows what is
// going on. It shows one of two parts at a time: a spinner while the cloud is busy, or the status
// part, a text above a Reload button. A page handed to it opens in the browser and leaves the
// status part saying so, with Reload opening the page again; a status given by the owner keeps
// Reload too, which then asks the owner to try again. Addresses are logged by scheme, host and
// path only: their queries carry session ids and sign-in nonces. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <functional>

class HVCloudViewController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum class Part { none, spinner, status };

    HVCloudViewController();
    ~HVCloudViewController() override;
    void* cast(YClassName name) const override;

    // The pane's view, built on first use with no part shown.
    HVView* view();
    // Opens the page in the browser and shows the status part saying so.
    void startWebView(const YString* address);
    // The page again, or without one the owner's handler.
    void reloadAction();
    void setReloadHandler(std::function<void()> handler) { m_reloadHandler = std::move(handler); }
    // Whether a page may be opened again (a sign-in page may not once its sign-in ended): Reload
    // on a page it refuses goes to the owner's handler instead.
    void setPageCheck(std::function<bool(const YString*)> check) { m_pageCheck = std::move(check); }
    void showSpinner();
    void showStatusString(const YString* text);
    // The address last opened, or null.
    YString* webViewURL() const { return m_url; }
    Part shownPart() const { return m_part; }

    HVProgressIndicator* spinner() const { return m_spinner; }
    HVView* statusContainerView() const { return m_statusContainerView; }
    HVTextField* statusLabel() const { return m_statusLabel; }
    HVButton* reloadButton() const { return m_reloadButton; }

    // "scheme://host[:port]/path" of an address, for the log.
    static YSmartPtr<YString> loggableAddress(const YString* address);

private:
    void loadView();
    void openInBrowser(const YString* address);

    YSmartPtr<HVView> m_view;
    YSmartPtr<HVProgressIndicator> m_spinner;
    YSmartPtr<HVView> m_statusContainerView;
    YSmartPtr<HVTextField> m_statusLabel;
    YSmartPtr<HVButton> m_reloadButton;
    YSmartPtr<YString> m_url;
    Part m_part = Part::none;
    std::function<void()> m_reloadHandler;
    std::function<bool(const YString*)> m_pageCheck;
};
