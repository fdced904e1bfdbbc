/*
 * Paints a card with a symbol, a text and one button whose look and action depend on the recovery
 * state. Changes to the session notice, the pending operation or its prompt all lead to refresh,
 * which sets up the widgets again and then reports a change of visibility. The banner does not
 * show or hide itself: it emits shouldShowChanged and leaves that to its owner. A button press
 * only changes the recovery state.
 */
#include "views/window/RestoreNotice.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "core/RecoveryManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

RestoreNotice::RestoreNotice(RecoveryManager &recovery, ThemeManager &theme, QWidget *parent)
    : QWidget(parent)
    , m_recovery(recovery)
    , m_theme(theme)
    , m_symbol(new QLabel(this))
    , m_text(new QLabel(this))
    , m_button(new QPushButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    m_symbol->setFixedSize(18, 18);
    m_text->setTextFormat(Qt::PlainText);
    QFont font = m_text->font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text);
    layout->addStretch(1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &RestoreNotice::buttonClicked);
    connect(&m_recovery, &RecoveryManager::showSessionRecoveredNoticeChanged, this, &RestoreNotice::refresh);
    OperationRecovery &operations = m_recovery.operations();
    connect(&operations, &OperationRecovery::pendingOperationChanged, this, &RestoreNotice::refresh);
    connect(&operations, &OperationRecovery::showOperationRecoveryPromptChanged, this, &RestoreNotice::refresh);
    // The colours are read while painting, so a repaint is enough here.
    connect(&m_theme, &ThemeManager::darkChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

// Takes plain values, so the rule can be checked without a recovery manager. A pending operation
// whose prompt is open gives false, unless the session notice is also up: (true, true, true) still
// gives true.
bool RestoreNotice::shouldShow(bool sessionNotice, bool pendingOperation, bool promptShowing)
{
    return sessionNotice || (pendingOperation && !promptShowing);
}

bool RestoreNotice::shouldShow() const
{
    const OperationRecovery &operations = m_recovery.operations();
    return shouldShow(m_recovery.showSessionRecoveredNotice(), operations.hasPendingOperation(),
        operations.showOperationRecoveryPrompt());
}

bool RestoreNotice::showsPendingOperation() const
{
    return m_recovery.operations().hasPendingOperation();
}

QString RestoreNotice::text() const
{
    return m_text->text();
}

void RestoreNotice::buttonClicked()
{
    // The state is read at the time of the press, with the same test refresh uses to choose the
    // button's look. With both notices up, the first press opens the prompt and the session notice
    // stays set.
    if (showsPendingOperation())
        m_recovery.operations().setShowOperationRecoveryPrompt(true);
    else
        m_recovery.setShowSessionRecoveredNotice(false);
}

void RestoreNotice::refresh()
{
    if (showsPendingOperation()) {
        ThemedTints::symbol(
            *m_symbol, QStringLiteral("exclamationmark.arrow.triangle.2.circlepath"), 18, ColorPalette::amber);
        m_text->setText(tr("An interrupted file operation needs attention"));
        m_button->setText(tr("Review"));
        // One button serves both looks, so each branch must set the text, icon, flatness, default
        // state and tooltip; anything left out would carry over from the other branch.
        m_button->setIcon(QIcon());
        m_button->setFlat(false);
        m_button->setDefault(true);
        m_button->setToolTip(QString());
    } else {
        ThemedTints::symbol(*m_symbol, QStringLiteral("arrow.clockwise.circle.fill"), 18, ColorPalette::green);
        m_text->setText(tr("Previous Corvalent session restored"));
        m_button->setText(QString());
        m_button->setIconSize(QSize(10, 10));
        ThemedTints::symbol(*m_button, QStringLiteral("xmark"), QPalette::WindowText);
        m_button->setFlat(true);
        m_button->setDefault(false);
        m_button->setToolTip(tr("Dismiss"));
    }
    // Emitted only when the answer flips, so a switch of text while the banner stays up is silent.
    // The constructor's own refresh runs before an owner can connect, so the owner has to read
    // shouldShow once after construction.
    const bool shown = shouldShow();
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT shouldShowChanged();
    }
}

void RestoreNotice::paintEvent(QPaintEvent *)
{
    const bool dark = m_theme.isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset by half a pixel so that the one-pixel border lies fully inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = Materials::regular(dark);
    fill.setAlphaF(0.96f); // the notice must stay readable over any pane content
    painter.fillPath(card, fill);
    painter.setPen(QPen(Materials::primary(dark, 0.14), 1));
    painter.drawPath(card);
}

#include "moc_RestoreNotice.cpp"
