/*
 * Runs the sheet in which a private key is pasted, dropped or read from a file. Text that passes
 * the key check moves into m_key, and the view then shows the key's fingerprint or a notice in its
 * place, so the view's text is the key only while m_key is null. New text has to clear m_key and
 * then go through validateKeyString, which tries to take the key and updates the verdict. The
 * caller gets the result from keyContent, and the sheet's end code tells OK (0) from Cancel (1).
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/SSH/YSSHCheckPrivateKeyText.h"
#include "ZoduDideruz/SSH/YSSHPrivateKeyFingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const YClassName HVSSHKeySheetController::kClassName = "HVSSHKeySheetController";

namespace {

constexpr const char* kHVSSHKeySheetTag = "SSHKeySheet";
constexpr double kHVSSHKeySheetWidth = 480;
constexpr double kHVSSHKeySheetHeight = 300;

YSmartPtr<HVTextField> HVSSHKeyLabel(YRect frame, double fontSize)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(frame);
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = fontSize;
    label->setTextStyle(style);
    return label;
}

// True for whatever exists and is not a folder. stat follows symbolic links, so a link to a key
// file counts, while a broken link does not.
bool HVSSHKeyIsFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool HVSSHKeyIsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file's bytes, at most the limit; empty with the reason on failure.
bool HVSSHKeyReadFile(const std::string& path, std::string* bytes, std::string* reason)
{
    // The later checks use this descriptor and not the path, so they apply to the very file that
    // is read even if the path is replaced meanwhile.
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // A folder can be opened read-only without an error, so it has to be refused here. The size
    // check turns down a large file before any of it is read.
    bool ok = fstat(descriptor, &info) == 0;
    if (!ok) *reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode)) *reason = std::strerror(EISDIR), ok = false;
    else if (uint64_t(info.st_size) > HVSSHKeySheetController::kMaxKeyFileBytes)
        *reason = "The file is too large to be a private key.", ok = false;
    char buffer[16384];
    // The limit counts what the string already holds, so the caller passes an empty one. The loop
    // ends at the end of the file (0), at a read error or at the limit.
    while (ok) {
        ssize_t got = read(descriptor, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) *reason = std::strerror(errno), ok = false;
        if (got <= 0) break;
        // A file that grew past the limit while it was read is refused as well.
        if (bytes->size() + size_t(got) > HVSSHKeySheetController::kMaxKeyFileBytes)
            *reason = "The file is too large to be a private key.", ok = false;
        else
            bytes->append(buffer, size_t(got));
    }
    // Each path after a successful open comes through here, so the descriptor is closed exactly
    // once.
    close(descriptor);
    return ok;
}

} // namespace

HVSSHKeySheetController::HVSSHKeySheetController()
{
    // The window comes first, because awakeFromNib works on the controls that buildWindow creates.
    buildWindow();
    awakeFromNib();
}

HVSSHKeySheetController::~HVSSHKeySheetController()
{
    // The views may be held elsewhere and outlive the controller. Their plain pointers to it and
    // the button actions that capture it are cleared, so that a late event cannot reach a
    // destroyed object.
    m_textView->setDelegate(nullptr);
    m_textView->setController(nullptr);
    for (HVButton* button : {m_readFileButton.get(), m_okButton.get(), m_cancelButton.get()}) button->setAction(nullptr);
    // The panel may still be open, and its answer must not arrive after this point.
    if (m_openPanel) m_openPanel->didComplete.removeTarget(this);
}

void* HVSSHKeySheetController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Sets up the views and their callbacks but leaves the labels and button titles to localizeThis.
// The text view reports to this object both as its controller and as its delegate.
void HVSSHKeySheetController::buildWindow()
{
    // The title on top, the key text under it, the verdict and the buttons along the bottom.
    m_window = YMake<HVUIWindow>(YRect{0, 0, kHVSSHKeySheetWidth, kHVSSHKeySheetHeight});
    m_window->setTitle(YLocalizedString("SSH Private Key", "[Mac] SSH Key Sheet - window title").get());
    m_window->setContentView(YMake<HVView>(YRect{0, 0, kHVSSHKeySheetWidth, kHVSSHKeySheetHeight}).get());
    HVView* content = m_window->contentView();
    m_label = HVSSHKeyLabel(YRect{20, 266, 440, 18}, 12);
    m_textView = YMake<HVSSHKeyTextView>(YRect{20, 84, 440, 176});
    m_textView->setController(this);
    m_textView->setDelegate(this);
    m_infoLabel = HVSSHKeyLabel(YRect{20, 56, 440, 18}, 10);
    m_readFileButton = YMake<HVButton>(YRect{20, 16, 100, 28});
    m_cancelButton = YMake<HVButton>(YRect{256, 16, 100, 28});
    // OK ends at 460, flush with the right edge of the key text above it.
    m_okButton = YMake<HVButton>(YRect{360, 16, 100, 28});
    // Return presses OK and Escape presses Cancel.
    m_okButton->setKeyEquivalent(YStr("\r").get());
    m_cancelButton->setKeyEquivalent(YStr("\x1b").get());
    // The actions capture a plain this, which holds no reference to the controller; the destructor
    // has to clear them.
    m_readFileButton->setAction([this](HVControl*) { readFileAction(); });
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    for (HVView* view : std::initializer_list<HVView*>{m_label.get(), m_textView.get(), m_infoLabel.get(),
                                                       m_readFileButton.get(), m_cancelButton.get(), m_okButton.get()})
        content->addSubview(view);
}

void HVSSHKeySheetController::awakeFromNib()
{
    localizeThis();
    m_textView->registerForDraggedTypes(YArray::arrayWithObjects({YStr(HVClipboard::kFileURLType).get()}).get());
    // Monaco where it is installed, else the system's fixed-pitch font.
    m_textView->setFont("Monaco", 11);
    // With the view still empty this shows the request to paste, drop or import a key.
    validateKeyString();
}

void HVSSHKeySheetController::localizeThis()
{
    const char* label = "[Mac] SSH Key Sheet - label";
    const char* button = "[Mac] SSH Key Sheet - button";
    m_label->setStringValue(YLocalizedString("SSH Private Key", label).get());
    m_readFileButton->setTitle(YLocalizedString("Read File", button).get());
    m_okButton->setTitle(YLocalizedString("OK", button).get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", button).get());
}

// Takes a key out of the view if there is one, then sets the verdict. It can be called repeatedly:
// the fingerprint shown for a taken key is not key text, so m_key stays as it is.
void HVSSHKeySheetController::validateKeyString()
{
    takeKeyFromView();
    // Read after the take, which may have replaced the view's text.
    YString* text = m_textView->string();
    // m_key is tested first, because the fingerprint in the view would otherwise be judged as an
    // invalid key.
    const char* verdict = m_key                        ? "Valid key."
                          : !text || text->length() == 0 ? "Please paste, drop or import private key."
                                                         : "Invalid key.";
    m_infoLabel->setStringValue(YLocalizedString(verdict, "[Mac] SSH Key Sheet - label").get());
}

// Does nothing unless the view's whole text passes the check, for which 0 means accepted. A key
// already held in m_key is then left alone.
void HVSSHKeySheetController::takeKeyFromView()
{
    YString* text = m_textView->string();
    if (!text || YSSHCheckPrivateKeyText(text) != 0) return;
    // The key is copied before setString below replaces the text it comes from.
    m_key = HVCopyString(text);
    YSmartPtr<YString> fingerprint = YSSHPrivateKeyFingerprint(m_key.get());
    // A key without a readable fingerprint is still accepted and only shown with a notice. The
    // temporary localised string lives until setString returns, so passing its plain pointer is
    // valid.
    m_textView->setString(fingerprint ? fingerprint.get()
                                      : YLocalizedString("Private key. Its fingerprint cannot be read: the key is "
                                                         "encrypted or damaged.",
                                                         "[Mac] SSH Key Sheet - label")
                                            .get());
}

void HVSSHKeySheetController::textDidChange(HVTextView*)
{
    // The user's edit replaces the key the view named.
    m_key = nullptr;
    validateKeyString();
}

// True tells the text view that the command was handled here; for other selectors false leaves its
// usual behaviour in place.
bool HVSSHKeySheetController::textViewDoCommandBySelector(HVTextView*, std::string_view selector)
{
    if (selector != "insertTab:") return false;
    // The focus moves on to the next control instead of a tab going into the key.
    m_window->makeFirstResponder(m_readFileButton.get());
    return true;
}

// Gives the most specific place that exists: the id_rsa file, else the .ssh folder, else the home
// folder, or "/" when the home folder is unknown. The result can thus be a file or a folder, and
// readFileAction tells the two apart.
std::string HVSSHKeySheetController::defaultKeyPath()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    YSmartPtr<YString> home = directories ? directories->homeDirectory() : nullptr;
    std::string base = home ? home->UTF8String() : "/";
    if (HVSSHKeyIsFile(base + "/.ssh/id_rsa")) return base + "/.ssh/id_rsa";
    if (HVSSHKeyIsFolder(base + "/.ssh")) return base + "/.ssh";
    return base;
}

void HVSSHKeySheetController::readFileAction()
{
    YLogAction(kHVSSHKeySheetTag, this, "read file.");
    std::string path = defaultKeyPath();
    YLog(kHVSSHKeySheetTag, this, kYLogLevelDebug, "default path: [%s].", path.c_str());
    // m_openPanel is set from here until openPanelDidEnd, so a second press while the panel is
    // open does not start another.
    if (m_openPanel) return;
    m_openPanel = YOpenPanel::openPanel();
    if (!m_openPanel) return;
    m_openPanel->setChoosesDirectories(false);
    m_openPanel->setAllowsMultipleSelection(false);
    if (HVSSHKeyIsFolder(path)) {
        m_openPanel->setInitialDirectory(YStr(path.c_str()).get());
    } else {
        // "/home/u/.ssh/id_rsa" has its last slash at 12, which gives the folder "/home/u/.ssh"
        // and the name "id_rsa". A slash at 0 keeps one character, so that the folder is "/" and
        // not empty.
        size_t slash = path.rfind('/');
        m_openPanel->setInitialDirectory(YStr(path.substr(0, slash == 0 ? 1 : slash).c_str()).get());
        m_openPanel->setInitialFilename(YStr(path.substr(slash + 1).c_str()).get());
    }
    // Registered before begin, so that no answer can come before there is a listener.
    m_openPanel->didComplete.add(this, &HVSSHKeySheetController::openPanelDidEnd);
    m_openPanel->begin();
}

void HVSSHKeySheetController::openPanelDidEnd(YObject* chosen)
{
    // The panel is released whatever the answer, otherwise the next "Read File" would return
    // early.
    if (m_openPanel) m_openPanel->didComplete.removeTarget(this);
    m_openPanel = nullptr;
    auto* paths = YCastPtr<YArray>(chosen);
    // Anything but a non-empty array that starts with a string counts as a cancel, which leaves
    // the current key and text untouched.
    auto* first = paths && paths->count() ? YCastPtr<YString>(paths->objectAtIndex(0)) : nullptr;
    if (!first) {
        YLog(kHVSSHKeySheetTag, this, kYLogLevelDebug, "canceled.");
        return;
    }
    YLog(kHVSSHKeySheetTag, this, kYLogLevelDebug, "selected file: [%s].", first->UTF8String());
    readKeyFromFile(first->UTF8String());
}

// Replaces the text and the key by the file's content. Each failure returns before either is
// touched, so an unreadable file leaves the earlier key in place. True means that the text was
// loaded, not that it is a valid key.
bool HVSSHKeySheetController::readKeyFromFile(const std::string& path)
{
    std::string bytes, reason;
    if (!HVSSHKeyReadFile(path, &bytes, &reason)) {
        showReadError(path, reason);
        return false;
    }
    YSmartPtr<YString> text = YString::stringWithBytes(bytes.data(), bytes.size(), kYStringEncodingUTF8);
    // Binary files (NUL bytes, or bytes UTF-8 does not allow) are no key text.
    if (!text || bytes.find('\0') != std::string::npos) {
        showReadError(path, "The file is not UTF-8 text.");
        return false;
    }
    // Without this, a file that holds no key would still be called "Valid key." and keyContent
    // would return the previous one.
    m_key = nullptr;
    m_textView->setString(text.get());
    validateKeyString();
    return true;
}

void HVSSHKeySheetController::showReadError(const std::string& path, const std::string& reason)
{
    YLog(kHVSSHKeySheetTag, this, kYLogLevelDebug, "cannot read [%s]: %s", path.c_str(), reason.c_str());
    YSmartPtr<YString> title = YLocalizedString("The file could not be read.", "[Mac] SSH Key Sheet - alert");
    // The path goes in as an argument and not as part of the format, so a "%" in a file name is
    // harmless.
    YSmartPtr<YString> message = YString::stringWithFormat("%s\n%s", path.c_str(), reason.c_str());
    HVAlert::runAlertPanel(title.get(), message.get(), nullptr, nullptr, nullptr);
}

// Prefers m_key, since the view shows only the fingerprint once a key is taken. Without a key it
// gives the view's text as it stands, valid or not, and empty data rather than null when there is
// none.
YSmartPtr<YData> HVSSHKeySheetController::keyContent() const
{
    YString* text = m_key ? m_key.get() : m_textView->string();
    YSmartPtr<YData> data = text ? text->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
    return data ? data : YData::dataWithBytes("", 0);
}

void HVSSHKeySheetController::endSheet(int64_t code)
{
    // Ending the sheet may make the owner release the controller; this reference keeps it alive
    // until the method returns.
    YSmartPtr<HVSSHKeySheetController> keep(this);
    // Only a parent window receives the code; a window shown without one is just closed.
    if (HVUIWindow* parent = m_window->sheetParent())
        parent->endSheet(m_window.get(), code);
    else
        m_window->close();
}

void HVSSHKeySheetController::okAction()
{
    YLogAction(kHVSSHKeySheetTag, this, "ok.");
    endSheet(0);
}

void HVSSHKeySheetController::cancelAction()
{
    YLogAction(kHVSSHKeySheetTag, this, "cancel.");
    // Cancel leaves the text and m_key as they are, so the caller has to go by the code 1 and not
    // by an empty keyContent.
    endSheet(1);
}
