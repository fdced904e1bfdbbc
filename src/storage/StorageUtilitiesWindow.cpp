/*
 * A dialog that holds two tools, a disk-space scan and an archive inspection, as pages of one
 * stack under a mode picker. Both models are created with the window and work whichever page is
 * visible; showEvent starts what has no result yet. Mode changes pass through showMode, which also
 * adjusts the height, and the errors of both models meet in one alert. Actions on scanned items go
 * back to the pane that opened the window.
 */
#include "storage/StorageUtilitiesWindow.h"

#include "core/FileItem.h"
#include "pane/PaneViewModel.h"
#include "platform/DetachedTask.h"
#include "storage/ArchiveInspectorModel.h"
#include "storage/ArchiveInspectorPane.h"
#include "storage/StorageAnalyzerModel.h"
#include "storage/StorageAnalyzerPane.h"
#include "storage/StorageViewParts.h"
#include "views/common/ModalSheet.h"
#include "views/panels/AlertBox.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Used only for the size hint; later adjustments change the height and keep the width.
constexpr int idealWidth = 1020;
constexpr int storageHeight = 720;
constexpr int inspectionHeight = 680;
constexpr int noInspectionHeight = 460;

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<FileItem()> readItem(QString path)
{
    // The path is captured by value, since the function runs after readItem has returned.
    return [path] { return FileItem::local(path); };
}

// A file of a scan opened as the pane opens its own items: a risky one asks first.
QCoro::Task<> openThroughPane(QPointer<PaneViewModel> pane, QUrl file)
{
    const FileItem item = co_await awaitDetached(readItem(file.toLocalFile()));
    if (pane)
        pane->open(item);
}

} // namespace

StorageUtilitiesWindow::StorageUtilitiesWindow(
    const QUrl &folder, const QUrl &archive, PaneViewModel *pane, QWidget *parent)
    : QDialog(parent)
    , m_storageModel(new StorageAnalyzerModel(folder, this))
    , m_archiveModel(new ArchiveInspectorModel(archive, this))
    , m_pane(pane)
    , m_mode(archive.isEmpty() ? Mode::storage : Mode::archive)
{
    setMinimumSize(900, 420);
    const StorageViewParts::ToolWindowFrame frame = StorageViewParts::toolWindowFrame(*this, tr("Storage Utilities"),
        QStringLiteral("externaldrive.badge.magnifyingglass"),
        { { tr("Disk Space"), QStringLiteral("internaldrive") },
            { tr("Archive Inspector"), QStringLiteral("doc.zipper") } },
        360);
    // A Mode value is also the index of its button and of its page, so the segments above and the
    // addWidget calls below must keep the same order.
    for (int index = 0; index < 2; ++index)
        m_modeButtons[index] = frame.segments.at(index);
    connect(frame.picker, &QButtonGroup::idClicked, this, [this](int id) { setMode(Mode(id)); });
    m_close = frame.close;

    // Filled by position: reveal, showFolder, openFile. The flag of showInFileManager tells the
    // first two apart: false selects the item in its folder, true shows the folder itself.
    const StorageItemActions actions {
        [this](const QUrl &item) {
            if (m_pane)
                m_pane->showInFileManager(item, false);
        },
        [this](const QUrl &item) {
            if (m_pane)
                m_pane->showInFileManager(item, true);
        },
        [this](const QUrl &file) { openThroughPane(m_pane, file); },
    };
    m_storagePane = new StorageAnalyzerPane(*m_storageModel, actions, frame.backdrop);
    m_archivePane = new ArchiveInspectorPane(*m_archiveModel, frame.backdrop);
    m_panes = new QStackedWidget(frame.backdrop);
    m_panes->addWidget(m_storagePane);
    m_panes->addWidget(m_archivePane);
    frame.content->addWidget(m_panes, 1);

    connect(m_storageModel, &StorageAnalyzerModel::errorMessageChanged, this, &StorageUtilitiesWindow::showError);
    connect(m_archiveModel, &ArchiveInspectorModel::errorMessageChanged, this, &StorageUtilitiesWindow::showError);
    connect(
        m_archiveModel, &ArchiveInspectorModel::inspectionChanged, this, &StorageUtilitiesWindow::followIdealHeight);
    // Has to come last, as it uses the buttons, the stack and the archive model.
    showMode();
}

StorageUtilitiesWindow::~StorageUtilitiesWindow() = default;

StorageUtilitiesWindow *StorageUtilitiesWindow::present(
    QWidget *parent, const QUrl &folder, const QUrl &archive, PaneViewModel *pane)
{
    auto *window = new StorageUtilitiesWindow(folder, archive, pane, parent);
    // The hint follows the starting mode: 1020 by 720 for the disk space, 1020 by 460 for an
    // archive not yet inspected.
    ModalSheet::open(*window, window->sizeHint());
    return window;
}

QPushButton *StorageUtilitiesWindow::modeButton(Mode mode) const
{
    return m_modeButtons[int(mode)];
}

// Choosing the current mode again is not ignored: it brings a window resized by hand back to its
// ideal height.
void StorageUtilitiesWindow::setMode(Mode mode)
{
    m_mode = mode;
    showMode();
}

void StorageUtilitiesWindow::showMode()
{
    // Checking a button in code does not emit idClicked, so this does not lead back into setMode.
    m_modeButtons[int(m_mode)]->setChecked(true);
    m_panes->setCurrentIndex(int(m_mode));
    followIdealHeight();
}

int StorageUtilitiesWindow::idealHeight() const
{
    if (m_mode == Mode::storage)
        return storageHeight;
    return m_archiveModel->inspection() ? inspectionHeight : noInspectionHeight;
}

QSize StorageUtilitiesWindow::sizeHint() const
{
    return { idealWidth, idealHeight() };
}

void StorageUtilitiesWindow::followIdealHeight()
{
    // Before the window is visible its size comes from sizeHint, so there is nothing to adjust
    // yet.
    if (isVisible() && height() != idealHeight())
        resize(width(), idealHeight());
}

// Each time it comes on screen: a folder without a result is scanned, an archive without an
// inspection inspected, whichever tool is shown.
void StorageUtilitiesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The checks keep a second show from restarting running work or discarding a result. A scan
    // that ended without a result is tried again the next time.
    if (!m_storageModel->result() && !m_storageModel->isScanning())
        m_storageModel->startScan();
    if (!m_archiveModel->archiveURL().isEmpty() && !m_archiveModel->inspection() && !m_archiveModel->isInspecting())
        m_archiveModel->inspect();
}

void StorageUtilitiesWindow::showError()
{
    // The scan's message takes precedence; the archive's is shown only while the scan has none.
    const QString message
        = !m_storageModel->errorMessage().isEmpty() ? m_storageModel->errorMessage() : m_archiveModel->errorMessage();
    if (message.isEmpty()) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // One alert at a time: a new message replaces the text of the open one.
    if (m_alert) {
        AlertBox::setMessage(m_alert, message);
        return;
    }
    m_alert
        = AlertBox::open(this, tr("Storage Utilities"), message, { { tr("OK"), QMessageBox::RejectRole } }, { 0, 0 });
    // However it goes, both messages go with it.
    connect(m_alert, &QDialog::finished, this, [this] {
        // Cleared before the messages, because emptying them can run showError again, which would
        // otherwise act on the dialog that is just finishing.
        m_alert.clear();
        m_storageModel->setErrorMessage({});
        m_archiveModel->setErrorMessage({});
    });
}
