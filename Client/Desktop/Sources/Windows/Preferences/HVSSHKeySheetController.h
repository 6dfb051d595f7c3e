#pragma once
// The sheet that takes the private key of an SSH tunnel host: the user pastes the key text, drops
// a key file on the text view or reads one through an open panel, and confirms (code 0) or
// cancels (code 1). A marker test shows whether the text looks like a private key, but OK stays
// enabled: the key, or else whatever text the view holds, goes back as UTF-8. A private key never
// stays on the screen: the sheet keeps it and the view names it by its type and SHA-256
// fingerprint instead, as `ssh-keygen -l` does; the user's next edit of the view drops it. A new
// sheet starts empty. Log tag "SSHKeySheet".

#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeyTextView.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YData.h"

#include <string>

class YOpenPanel;

class HVSSHKeySheetController : public YObject, public HVTextViewEditingDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // A key file is read only up to this size; larger files are refused with an alert.
    static constexpr uint64_t kMaxKeyFileBytes = 1024 * 1024;

    HVSSHKeySheetController();
    ~HVSSHKeySheetController() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    void validateKeyString();
    void readFileAction();
    // Loads the file's text into the view; an unreadable file, or one that is no UTF-8 text,
    // shows an alert and leaves the text as it was. True when the text was loaded.
    bool readKeyFromFile(const std::string& path);
    // The whole text as UTF-8.
    YSmartPtr<YData> keyContent() const;
    void okAction();
    void cancelAction();
    // Where Read File starts: ~/.ssh/id_rsa when it is a file, else ~/.ssh when it is a folder,
    // else the home folder.
    static std::string defaultKeyPath();
    // The open panel of the last Read File while it is open (null: none).
    YOpenPanel* openPanel() const { return m_openPanel.get(); }

    void textDidChange(HVTextView* view) override;
    bool textViewDoCommandBySelector(HVTextView* view, std::string_view selector) override;

    HVTextField* label() const { return m_label.get(); }
    HVSSHKeyTextView* textView() const { return m_textView.get(); }
    HVTextField* infoLabel() const { return m_infoLabel.get(); }
    HVButton* readFileButton() const { return m_readFileButton.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    void buildWindow();
    void awakeFromNib();
    void localizeThis();
    void endSheet(int64_t code);
    void openPanelDidEnd(YObject* chosen);
    void showReadError(const std::string& path, const std::string& reason);
    // A private key the view holds leaves it for m_key; the view shows its fingerprint.
    void takeKeyFromView();

    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_label;
    YSmartPtr<HVSSHKeyTextView> m_textView;
    YSmartPtr<HVTextField> m_infoLabel;
    YSmartPtr<HVButton> m_readFileButton, m_okButton, m_cancelButton;
    YSmartPtr<YOpenPanel> m_openPanel;
    // The key taken from the view (null: none).
    YSmartPtr<YString> m_key;
};
