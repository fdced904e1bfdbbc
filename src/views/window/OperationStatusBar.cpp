#include "views/window/OperationStatusBar.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "core/ProgressCenter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace {

constexpr int indicatorWidth = 150;
const QColor systemOrange(255, 149, 0);

QLabel *captionLabel(QWidget *parent, bool monospacedDigits, bool secondary)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = monospacedDigits ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
    font.setPointSizeF(label->font().pointSizeF() * 0.85);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void showOptional(QLabel *label, const std::optional<QString> &text, bool allowed = true)
{
    label->setVisible(allowed && text.has_value());
    label->setText(text.value_or(QString()));
}

QToolButton *borderlessButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    return button;
}

} // namespace

OperationStatusBar::OperationStatusBar(ProgressCenter &progress, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_bar(new QProgressBar(this))
    , m_spinner(new QProgressBar(this))
    , m_symbol(new QLabel(this))
    , m_title(captionLabel(this, false, false))
    , m_count(captionLabel(this, true, true))
    , m_detail(captionLabel(this, false, true))
    , m_bytes(captionLabel(this, true, true))
    , m_rate(captionLabel(this, true, true))
    , m_remaining(captionLabel(this, false, true))
    , m_failed(captionLabel(this, false, false))
    , m_cancel(borderlessButton(this))
    , m_undo(borderlessButton(this))
    , m_dismiss(borderlessButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(indicatorWidth);
    // A busy bar stands in for the spinner: Qt Widgets has no small spinner of its own.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(indicatorWidth / 3, 8);
    m_symbol->setFixedSize(16, 16);
    ThemedTints::text(*m_failed, systemOrange);
    // A long name shrinks its label down to this width before it widens the window; the layout
    // takes an explicit minimum below the size hint only with a policy that may shrink.
    m_detail->setMinimumWidth(40);
    m_cancel->setText(tr("Cancel"));
    QFont undoFont = m_undo->font();
    undoFont.setWeight(QFont::DemiBold);
    m_undo->setFont(undoFont);
    m_undo->setText(tr("Undo"));
    m_dismiss->setIconSize(QSize(10, 10));
    m_dismiss->setToolTip(tr("Dismiss"));
    m_dismiss->setAccessibleName(tr("Dismiss"));

    layout->addWidget(m_bar);
    auto *spinnerFrame = new QWidget(this);
    spinnerFrame->setFixedWidth(indicatorWidth);
    auto *spinnerLayout = new QHBoxLayout(spinnerFrame);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(spinnerFrame);
    layout->addWidget(m_symbol);
    for (QLabel *label : { m_title, m_count, m_detail, m_bytes, m_rate, m_remaining, m_failed })
        layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(m_cancel);
    layout->addWidget(m_undo);
    layout->addWidget(m_dismiss);

    connect(m_cancel, &QToolButton::clicked, &m_progress, qOverload<>(&ProgressCenter::requestCancellation));
    connect(m_undo, &QToolButton::clicked, this, &OperationStatusBar::undo);
    connect(m_dismiss, &QToolButton::clicked, &m_progress, &ProgressCenter::dismissCompletion);
    connect(&m_progress, &ProgressCenter::changed, this, &OperationStatusBar::refresh);
    refresh();
}

QString OperationStatusBar::titleText() const
{
    return m_title->text();
}

QStringList OperationStatusBar::secondaryTexts() const
{
    QStringList texts;
    for (QLabel *label : { m_count, m_detail, m_bytes, m_rate, m_remaining }) {
        if (label->isVisibleTo(this))
            texts << label->text();
    }
    return texts;
}

QString OperationStatusBar::failedText() const
{
    return m_failed->isVisibleTo(this) ? m_failed->text() : QString();
}

QSize OperationStatusBar::sizeHint() const
{
    return { QWidget::sizeHint().width(), steadyHeight() };
}

QSize OperationStatusBar::minimumSizeHint() const
{
    return { QWidget::minimumSizeHint().width(), steadyHeight() };
}

// As tall as the tallest part could make the strip, shown or not: the figures that come and go
// while an operation runs (in a monospaced font a pixel taller) would otherwise change its height,
// and with it the window's layout, so that both panes are laid out and painted again.
int OperationStatusBar::steadyHeight() const
{
    int tallest = 0;
    for (const QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        tallest = qMax(tallest, part->sizeHint().height());
    for (const QLabel *label : { m_title, m_count, m_detail, m_bytes, m_rate, m_remaining, m_failed })
        tallest = qMax(tallest, QFontMetrics(label->font()).height());
    const QMargins margins = layout()->contentsMargins();
    return tallest + margins.top() + margins.bottom();
}

void OperationStatusBar::undo()
{
    // Only a successful undo takes the result away (the progress centre does, once the step's work
    // is done, and only while the result is still about that operation); a failed one leaves it.
    m_progress.undoCompletion();
}

void OperationStatusBar::refresh()
{
    const bool running = m_progress.isRunning();
    const std::optional<double> fraction = m_progress.fraction();
    const int failed = m_progress.failedCount();
    if (running)
        m_indicator = fraction && *fraction > 0 ? Indicator::Bar : Indicator::Spinner;
    else
        m_indicator = failed != 0 ? Indicator::Warning : Indicator::Check;
    m_bar->setVisible(m_indicator == Indicator::Bar);
    m_bar->setValue(fraction ? int(*fraction * 1000) : 0);
    m_spinner->parentWidget()->setVisible(m_indicator == Indicator::Spinner);
    m_symbol->setVisible(!running);
    // The symbols belong to a finished operation only: no SVG is rendered for each progress step.
    if (!running) {
        if (failed != 0)
            ThemedTints::symbol(*m_symbol, QStringLiteral("exclamationmark.triangle.fill"), 16, systemOrange);
        else
            ThemedTints::symbol(*m_symbol, QStringLiteral("checkmark.circle.fill"), 16, ColorPalette::green);
        ThemedTints::symbol(*m_dismiss, QStringLiteral("xmark"), QPalette::WindowText);
    }

    m_title->setText(m_progress.label().value_or(m_progress.completionMessage().value_or(QString())));
    showOptional(m_count, m_progress.countText());
    showOptional(m_detail, m_progress.detail());
    // Byte figures, rate and remaining time belong to a running operation only.
    showOptional(m_bytes, m_progress.byteProgressText(), running);
    showOptional(m_rate, m_progress.transferRateText(), running);
    showOptional(m_remaining, m_progress.remainingTimeText(), running);
    m_failed->setVisible(!running && failed >= 1);
    m_failed->setText(tr("%n failed", nullptr, failed));

    m_cancel->setVisible(running);
    m_undo->setVisible(!running && m_progress.canUndoCompletion());
    m_dismiss->setVisible(!running);
}

#include "moc_OperationStatusBar.cpp"
