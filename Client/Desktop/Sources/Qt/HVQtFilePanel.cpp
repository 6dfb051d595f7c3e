#include "Client/Desktop/Sources/Qt/HVQtFilePanel.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtScreens.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeView>

const YClassName HVQtFilePanel::kClassName = "HVQtFilePanel";

namespace {

const YClassName kOpenPanelName = "HVQtOpenPanel";
const YClassName kSavePanelName = "HVQtSavePanel";

// Qt's dialog, where the open panel that chooses files and folders both takes the selected
// folder on confirming instead of going into it.
class FileDialog : public QFileDialog {
public:
    bool choosesFilesAndFolders = false;

protected:
    void accept() override
    {
        QStringList files = selectedFiles();
        if (choosesFilesAndFolders && files.size() == 1 && QFileInfo(files.front()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

YObject* makeOpenPanel()
{
    YSmartPtr<HVQtFilePanel> platform = YMake<HVQtFilePanel>(HVQtFilePanel::Kind::open);
    return new YOpenPanel(platform.get());
}

YObject* makeSavePanel()
{
    YSmartPtr<HVQtFilePanel> platform = YMake<HVQtFilePanel>(HVQtFilePanel::Kind::save);
    return new YSavePanel(platform.get());
}

// Where a panel starts without a folder of its own that exists: the user's pictures folder (XDG)
// when there is one, else home (never the program's working folder).
QString hvQtFilePanelStartFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

// Wide enough for the name, size, type and date columns of the list side by side.
constexpr int kHVQtFilePanelWidth = 860, kHVQtFilePanelHeight = 520;
// The places column beside the list, wide enough for a folder's name.
constexpr int kHVQtFilePanelPlacesWidth = 170;

// The list's size, type and date columns as wide as what they show, the name taking the rest,
// and the places column wide enough to read: Qt's dialog keeps its columns at fixed widths that
// cut the dates and names off.
void hvQtFilePanelShowColumnsWhole(QFileDialog* dialog)
{
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        for (int section = 0; section < header->count(); ++section)
            header->setSectionResizeMode(section, section == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    if (auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter")); splitter && splitter->count() == 2) {
        const int total = std::max(splitter->width(), dialog->width());
        splitter->setSizes({kHVQtFilePanelPlacesWidth, std::max(0, total - kHVQtFilePanelPlacesWidth)});
    }
}

} // namespace

void HVQtFilePanel::registerClasses()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(kOpenPanelName, YOpenPanel::kClassName, &makeOpenPanel, 1);
    factory->registerImplementation(kSavePanelName, YSavePanel::kClassName, &makeSavePanel, 1);
}

HVQtFilePanel::HVQtFilePanel(Kind kind) : kind_(kind), dialog_(new FileDialog)
{
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setAcceptMode(kind == Kind::save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog_->setViewMode(QFileDialog::Detail);
    dialog_->setDirectory(hvQtFilePanelStartFolder());
    // Within the screen, its frame included.
    const QScreen* screen = HVQtScreens::mainWindowScreen();
    const QSize room = screen ? screen->availableGeometry().size() - QSize(40, 80) : QSize(kHVQtFilePanelWidth, kHVQtFilePanelHeight);
    dialog_->resize(std::min(kHVQtFilePanelWidth, room.width()), std::min(kHVQtFilePanelHeight, room.height()));
    hvQtFilePanelShowColumnsWhole(dialog_);
    QObject::connect(dialog_, &QDialog::finished, [this](int result) { finished(result); });
    applyMode();
}

HVQtFilePanel::~HVQtFilePanel()
{
    if (dialog_) delete dialog_.data();
}

void* HVQtFilePanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YPlatformFilePanel::cast(name);
}

void HVQtFilePanel::setTitle(const YString* title) { dialog_->setWindowTitle(qString(title)); }

void HVQtFilePanel::setMessage(const YString* message)
{
    if (!message_) {
        // Below the dialog's own rows, across them.
        message_ = new QLabel(dialog_);
        message_->setWordWrap(true);
        message_->setObjectName(QStringLiteral("panelMessage"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout())) grid->addWidget(message_, grid->rowCount(), 0, 1, -1);
    }
    message_->setText(qString(message));
}

void HVQtFilePanel::setPrompt(const YString* prompt) { dialog_->setLabelText(QFileDialog::Accept, qString(prompt)); }

void HVQtFilePanel::setDirectory(const YString* path)
{
    // A folder that is not there (a desktop folder the session lacks) leaves the start folder.
    const QString folder = qString(path);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog_->setDirectory(folder);
}

void HVQtFilePanel::setNameFieldValue(const YString* name) { dialog_->selectFile(qString(name)); }

void HVQtFilePanel::setAllowedFileTypes(const YArray* extensions)
{
    extensions_.clear();
    for (uint64_t i = 0; extensions && i < extensions->count(); ++i)
        if (YSmartPtr<YString> extension = extensions->objectAtIndexAs<YString>(i)) extensions_ << qString(extension.get());
    applyFilters();
}

void HVQtFilePanel::setAllowsOtherFileTypes(bool allows)
{
    allowsOtherTypes_ = allows;
    applyFilters();
}

void HVQtFilePanel::applyFilters()
{
    QStringList patterns;
    for (const QString& extension : extensions_) patterns << QStringLiteral("*.") + extension;
    QStringList filters;
    if (!patterns.isEmpty()) filters << patterns.join(QLatin1Char(' '));
    // A save panel that allows other types lets the user pick them too; without types every
    // file shows.
    if (patterns.isEmpty() || (kind_ == Kind::save && allowsOtherTypes_)) filters << QStringLiteral("*");
    dialog_->setNameFilters(filters);
    // The name typed without an extension gets the first allowed one.
    dialog_->setDefaultSuffix(kind_ == Kind::save && !extensions_.isEmpty() ? extensions_.front() : QString());
}

void HVQtFilePanel::setCanChooseFiles(bool can)
{
    files_ = can;
    applyMode();
}

void HVQtFilePanel::setCanChooseDirectories(bool can)
{
    directories_ = can;
    applyMode();
}

void HVQtFilePanel::setAllowsMultipleSelection(bool allows)
{
    multiple_ = allows;
    applyMode();
}

void HVQtFilePanel::applyMode()
{
    auto* dialog = static_cast<FileDialog*>(dialog_.data());
    dialog->choosesFilesAndFolders = kind_ == Kind::open && files_ && directories_;
    if (kind_ == Kind::save) {
        dialog->setFileMode(QFileDialog::AnyFile);
        return;
    }
    bool foldersOnly = directories_ && !files_;
    dialog->setFileMode(foldersOnly ? QFileDialog::Directory : multiple_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::ShowDirsOnly, foldersOnly);
}

void HVQtFilePanel::setShowsHiddenFiles(bool shows)
{
    QDir::Filters filter = dialog_->filter();
    dialog_->setFilter(shows ? filter | QDir::Hidden : filter & ~QDir::Filters(QDir::Hidden));
}

void HVQtFilePanel::setCanCreateDirectories(bool can) { dialog_->setOption(QFileDialog::ReadOnly, !can); }

// Linux has no packages: a bundle is a folder already.
void HVQtFilePanel::setTreatsPackagesAsDirectories(bool) {}

void HVQtFilePanel::finished(int result)
{
    chosen_ = result == QDialog::Accepted ? dialog_->selectedFiles() : QStringList();
    YSmartPtr<Completion> completion = std::move(completion_);
    YSmartPtr<HVQtFilePanel> keep(this);
    if (completion) completion->perform(result == QDialog::Accepted ? kOKCode : kCancelCode);
}

int32_t HVQtFilePanel::runModal()
{
    YSmartPtr<HVQtFilePanel> keep(this);
    dialog_->setParent(nullptr, Qt::Dialog);
    dialog_->setWindowModality(Qt::ApplicationModal);
    HVQtScreens::placeOverMainWindow(dialog_);
    return dialog_->exec() == QDialog::Accepted ? kOKCode : kCancelCode;
}

void HVQtFilePanel::begin(bool asSheet, Completion* completion)
{
    completion_ = completion;
    HVUIWindow* main = asSheet ? HVApplication::shared()->mainWindow() : nullptr;
    QWidget* parent = main ? HVQtBackend::widgetOf(main) : nullptr;
    dialog_->setParent(parent, Qt::Dialog);
    dialog_->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    dialog_->show();
}

YSmartPtr<YArray> HVQtFilePanel::chosenPaths() const
{
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    for (const QString& path : chosen_) paths->addObject(yString(path).get());
    return paths;
}

QFileDialog* HVQtFilePanel::dialog() const { return dialog_; }
