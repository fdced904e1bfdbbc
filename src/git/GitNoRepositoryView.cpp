/*
 * Lays out a centred column with a title, the folder's path, two buttons and a progress row. The
 * buttons only call the functions passed in, while the model's working state decides whether they
 * are enabled and whether the progress row shows. The path is broken to fit a measured width, so
 * it is set again at every resize.
 */
#include "git/GitNoRepositoryView.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"
#include "platform/NativeNames.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int noRepositorySymbolSize = 42;
constexpr int noRepositorySpacing = 16;
} // namespace

// Both functions are copied into the click handlers and called without a check, so neither may be
// empty: calling an empty std::function throws.
GitNoRepositoryView::GitNoRepositoryView(GitToolsModel &model, std::function<void()> confirmInitialize,
    std::function<void()> showCloneSheet, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(30, 30, 30, 30);
    stack->setSpacing(noRepositorySpacing);
    stack->addStretch(1);
    stack->addWidget(
        GitViewParts::symbol(QStringLiteral("arrow.triangle.branch"), noRepositorySymbolSize, ColorPalette::cyan, this),
        0, Qt::AlignHCenter);
    m_title
        = SheetParts::label(tr("No Git repository at this location"), TextStyle::title3, QFont::DemiBold, false, this);
    m_title->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_title);
    m_path = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, this);
    m_path->setAlignment(Qt::AlignCenter);
    // Without this the label would claim the width of its text, and the view could not become
    // narrower than the path as last broken.
    m_path->setMinimumWidth(1);
    stack->addWidget(m_path);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_initialize = GitViewParts::prominentButton(tr("Initialize Repository"), this);
    m_clone = GitViewParts::button(tr("Clone Repository…"), this);
    connect(m_initialize, &QPushButton::clicked, this, [confirmInitialize] { confirmInitialize(); });
    connect(m_clone, &QPushButton::clicked, this, [showCloneSheet] { showCloneSheet(); });
    buttons->addWidget(m_initialize);
    buttons->addWidget(m_clone);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    m_working = new QWidget(this);
    auto *working = new QHBoxLayout(m_working);
    working->setContentsMargins(0, 0, 0, 0);
    working->addStretch(1);
    QProgressBar *bar = GitViewParts::busyIndicator(m_working);
    bar->setFixedWidth(120);
    working->addWidget(bar);
    working->addWidget(SheetParts::label(tr("Working…"), TextStyle::caption, QFont::Normal, true, m_working));
    working->addStretch(1);
    stack->addWidget(m_working);
    stack->addStretch(1);

    connect(&m_model, &GitToolsModel::isWorkingChanged, this, &GitNoRepositoryView::updateControls);
    updateControls();
    // Measured at a provisional width; resizeEvent() repeats it once the layout gives the real
    // one.
    showPath();
}

// Both buttons are locked while the model works, so neither action can be asked for in the middle
// of a reload.
void GitNoRepositoryView::updateControls()
{
    const bool working = m_model.isWorking();
    m_initialize->setEnabled(!working);
    m_clone->setEnabled(!working);
    m_working->setVisible(working);
}

void GitNoRepositoryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showPath();
}

// The full path, never translated; at most two lines.
void GitNoRepositoryView::showPath()
{
    const QString path = NativeNames::displayed(m_model.location().toLocalFile());
    // The 60 is the layout's left and right margins of 30, which contentsRect() does not leave
    // out. A view 400 wide gives 340; one 120 wide would give 60 and is raised to 80.
    const int width = std::max(contentsRect().width() - 60, 80);
    m_path->setText(GitViewParts::twoLines(path, m_path->fontMetrics(), width));
    // The label may not hold the whole path, so the tooltip carries it unbroken.
    m_path->setToolTip(plainToolTip(path));
}

#include "moc_GitNoRepositoryView.cpp"
