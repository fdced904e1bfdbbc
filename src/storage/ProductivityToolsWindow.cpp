/*
 * Builds a window whose three tools are pages of one stack, chosen by the segmented picker in its
 * frame. Button, page and Tool value share one index, so a click goes through setTool, which keeps
 * them in step. The compare and duplicate models are children of the window, and each is handed to
 * its pane. Their error signals both end in showError, which keeps at most one alert open and
 * clears both models when it closes.
 */
#include "storage/ProductivityToolsWindow.h"

#include "pane/PaneViewModel.h"
#include "storage/DuplicateFinderModel.h"
#include "storage/DuplicateFinderPane.h"
#include "storage/FolderCompareModel.h"
#include "storage/FolderComparePane.h"
#include "storage/StorageViewParts.h"
#include "storage/WorkspacePane.h"
#include "storage/WorkspaceStore.h"
#include "views/common/ModalSheet.h"
#include "views/panels/AlertBox.h"

#include <QButtonGroup>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ProductivityToolsWindow::ProductivityToolsWindow(const QUrl &left, const QUrl &right, PaneViewModel *pane,
    WorkspaceStore &workspaces, QWidget *parent, FolderCompareServices compareServices)
    : QDialog(parent)
    , m_comparison(new FolderCompareModel(left, right, std::move(compareServices), this))
    , m_duplicates(new DuplicateFinderModel(left, this))
    , m_pane(pane)
{
    setMinimumSize(900, 620);
    const StorageViewParts::ToolWindowFrame frame
        = StorageViewParts::toolWindowFrame(*this, tr("Productivity Tools"), QStringLiteral("wand.and.stars"),
            { { tr("Compare & Sync"), QStringLiteral("arrow.left.arrow.right") },
                { tr("Duplicates"), QStringLiteral("square.on.square") },
                { tr("Workspaces"), QStringLiteral("rectangle.3.group") } },
            460);
    // The segments come in the order of the titles above, which has to match Tool: compare 0,
    // duplicates 1, workspaces 2.
    for (int index = 0; index < 3; ++index)
        m_toolButtons[index] = frame.segments.at(index);
    connect(frame.picker, &QButtonGroup::idClicked, this, [this](int id) { setTool(Tool(id)); });
    m_close = frame.close;

    m_comparePane = new FolderComparePane(*m_comparison, frame.backdrop);
    m_duplicatePane = new DuplicateFinderPane(
        *m_duplicates,
        [this](const QUrl &file) {
            // The pane is watched by a QPointer, so revealing does nothing once it is gone.
            if (m_pane)
                m_pane->showInFileManager(file, false);
        },
        frame.backdrop);
    m_workspacePane = new WorkspacePane(workspaces, frame.backdrop);
    m_panes = new QStackedWidget(frame.backdrop);
    // Pages are added in Tool order too, since setTool uses the value as the page index.
    m_panes->addWidget(m_comparePane);
    m_panes->addWidget(m_duplicatePane);
    m_panes->addWidget(m_workspacePane);
    frame.content->addWidget(m_panes, 1);

    connect(m_comparison, &FolderCompareModel::errorMessageChanged, this, &ProductivityToolsWindow::showError);
    connect(m_duplicates, &DuplicateFinderModel::errorMessageChanged, this, &ProductivityToolsWindow::showError);
    // Last, because setTool needs the buttons and the stack in place.
    setTool(Tool::compare);
}

ProductivityToolsWindow::~ProductivityToolsWindow() = default;

ProductivityToolsWindow *ProductivityToolsWindow::present(
    QWidget *parent, const QUrl &left, const QUrl &right, PaneViewModel *pane, FolderCompareServices compareServices)
{
    auto *window
        = new ProductivityToolsWindow(left, right, pane, WorkspaceStore::shared(), parent, std::move(compareServices));
    ModalSheet::open(*window, window->sizeHint());
    return window;
}

QPushButton *ProductivityToolsWindow::toolButton(Tool tool) const
{
    return m_toolButtons[int(tool)];
}

void ProductivityToolsWindow::setTool(Tool tool)
{
    m_tool = tool;
    // Checking a button in code does not emit idClicked, so this does not call back into setTool.
    m_toolButtons[int(tool)]->setChecked(true);
    m_panes->setCurrentIndex(int(tool));
}

QMessageBox *ProductivityToolsWindow::alert() const
{
    return m_alert;
}

QSize ProductivityToolsWindow::sizeHint() const
{
    return { 1050, 720 };
}

void ProductivityToolsWindow::showError()
{
    if (m_clearing)
        return;
    const QString message = m_comparison->errorMessage() ? *m_comparison->errorMessage()
                                                         : m_duplicates->errorMessage().value_or(QString());
    // Neither model has a message left, so an alert still open has nothing to say.
    if (!m_comparison->errorMessage() && !m_duplicates->errorMessage()) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // An open alert takes the new text instead of a second one being stacked on it.
    if (m_alert) {
        AlertBox::setMessage(m_alert, message);
        return;
    }
    m_alert
        = AlertBox::open(this, tr("Productivity Tools"), message, { { tr("OK"), QMessageBox::RejectRole } }, { 0, 0 });
    // However it goes, both messages go with it.
    connect(m_alert, &QDialog::finished, this, [this] {
        // Forgotten first, so that the next failure opens a fresh alert.
        m_alert.clear();
        // The first message cleared must not bring the second up in an alert of its own.
        m_clearing = true;
        m_comparison->clearErrorMessage();
        m_duplicates->clearErrorMessage();
        m_clearing = false;
    });
}
