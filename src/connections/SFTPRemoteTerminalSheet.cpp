/*
 * Shows a remote shell in a dialog with a status header, a read-only transcript and a command bar.
 * The widgets pass edits and clicks to m_terminal, and its signals call the refresh methods, which
 * redraw from it. The shell is started by the first show and stopped when the dialog finishes. The
 * transcript is updated piecemeal where possible: m_shown records which lines the text widget
 * holds, and must match its text after every refresh.
 */
#include "connections/SFTPRemoteTerminalSheet.h"

#include "app/ColorPalette.h"
#include "app/PaletteFollower.h"
#include "app/ReadableColors.h"
#include "app/ThemedTints.h"
#include "connections/SFTPTerminalViewModel.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/common/ModalSheet.h"
#include "views/window/ContentView.h"
#include "views/window/SheetParts.h"
#include "views/window/WindowSheets.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont monospaced(qreal pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

QPixmap dot(const QColor &color, qreal ratio)
{
    // The dot is 8 by 8 logical pixels: at ratio 2 the pixmap has 16 by 16 real ones, and because
    // the ratio is set before painting, the ellipse is still drawn in 0 to 8. The fill is needed
    // because a new pixmap's content is undefined.
    QPixmap pixmap(QSize(8, 8) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

} // namespace

SFTPRemoteTerminalSheet::SFTPRemoteTerminalSheet(
    const QUrl &location, QWidget *parent, SFTPConnectionManager *connections)
    : QDialog(parent)
    , m_location(location)
    , m_terminal(new SFTPTerminalViewModel(connections, this))
{
    setWindowTitle(tr("SSH Terminal"));
    setMinimumSize(760, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(10);
    auto *icon = new QLabel(this);
    ThemedTints::symbol(*icon, QStringLiteral("terminal.fill"), 18, ColorPalette::green);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = new QLabel(tr("SSH Terminal"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    titles->addWidget(title);
    auto *target = new QLabel(targetText(location), this);
    target->setObjectName(QStringLiteral("terminalTarget"));
    // The text comes from the address, so the label must not be left to detect markup in it.
    target->setTextFormat(Qt::PlainText);
    target->setFont(monospaced(QFontInfo(font()).pointSizeF() * 0.85));
    target->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(target);
    header->addLayout(titles);
    header->addStretch();
    m_stateDot = new QLabel(this);
    header->addWidget(m_stateDot);
    m_stateText = new QLabel(this);
    m_stateText->setObjectName(QStringLiteral("terminalState"));
    header->addWidget(m_stateText);
    auto *close = new QPushButton(tr("Close"), this);
    // Buttons in a dialog are auto-default, so without this Enter could press Close; Run is the
    // default button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(SheetParts::divider(this));

    m_transcript = new QPlainTextEdit(this);
    m_transcript->setObjectName(QStringLiteral("terminalTranscript"));
    m_transcript->setReadOnly(true);
    m_transcript->setUndoRedoEnabled(false); // what arrives is inserted, and would pile up as undo steps
    m_transcript->setFrameShape(QFrame::NoFrame);
    m_transcript->setFont(monospaced(12.5));
    m_transcript->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_transcript->document()->setDocumentMargin(12);
    // Base and Text are fixed together, light on dark, so the text stays readable whatever the
    // desktop theme is.
    QPalette colours = m_transcript->palette();
    colours.setColor(QPalette::Base, QColor::fromRgbF(0.035f, 0.055f, 0.045f));
    colours.setColor(QPalette::Text, QColor::fromRgbF(0.83f, 0.94f, 0.84f));
    m_transcript->setPalette(colours);
    layout->addWidget(m_transcript, 1);
    layout->addWidget(SheetParts::divider(this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->setSpacing(8);
    auto *prompt = new QLabel(QStringLiteral("$"), this);
    QFont promptFont = monospaced(0);
    promptFont.setBold(true);
    prompt->setFont(promptFont);
    ThemedTints::text(*prompt, ColorPalette::green);
    bar->addWidget(prompt);
    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("terminalCommand"));
    m_command->setPlaceholderText(tr("Enter SSH command"));
    m_command->setFont(monospaced(0));
    bar->addWidget(m_command, 1);
    m_omitToggle = new QToolButton(this);
    m_omitToggle->setAutoRaise(true);
    m_omitToggle->setToolTip(
        tr("Do not save this command in history. The remote shell may still echo it in the transcript."));
    bar->addWidget(m_omitToggle);
    m_historyButton = new QToolButton(this);
    m_historyButton->setAutoRaise(true);
    m_historyButton->setToolTip(tr("Command history"));
    ThemedTints::symbol(*m_historyButton, QStringLiteral("clock.arrow.circlepath"), QPalette::ButtonText);
    m_historyButton->setPopupMode(QToolButton::InstantPopup);
    m_historyButton->setMenu(new QMenu(m_historyButton));
    bar->addWidget(m_historyButton);
    m_interrupt = new QPushButton(tr("Ctrl-C"), this);
    m_interrupt->setAutoDefault(false);
    bar->addWidget(m_interrupt);
    auto *clear = new QPushButton(tr("Clear"), this);
    clear->setAutoDefault(false);
    bar->addWidget(clear);
    m_run = new QPushButton(tr("Run"), this);
    m_run->setDefault(true);
    bar->addWidget(m_run);
    layout->addLayout(bar);
    // A click on the bar's buttons leaves the typing in the command field; Tab still reaches them.
    for (QPushButton *button : { m_interrupt, clear, m_run })
        button->setFocusPolicy(Qt::TabFocus);

    // textEdited fires for the user's edits only, so the setText() below does not send the same
    // text back to the model.
    connect(m_command, &QLineEdit::textEdited, m_terminal, &SFTPTerminalViewModel::setInput);
    connect(m_command, &QLineEdit::returnPressed, m_terminal, &SFTPTerminalViewModel::runCommand);
    connect(m_run, &QPushButton::clicked, m_terminal, &SFTPTerminalViewModel::runCommand);
    connect(m_interrupt, &QPushButton::clicked, m_terminal, &SFTPTerminalViewModel::sendInterrupt);
    connect(clear, &QPushButton::clicked, m_terminal, &SFTPTerminalViewModel::clear);
    // The button is not checkable: the model keeps the flag, a click inverts it there, and the
    // icon follows from the change signal.
    connect(m_omitToggle, &QToolButton::clicked, m_terminal,
        [this] { m_terminal->setOmitsInputFromHistory(!m_terminal->omitsInputFromHistory()); });
    connect(m_terminal, &SFTPTerminalViewModel::inputChanged, this, [this] {
        // setText() moves the caret to the end, so it is skipped when the text already matches, as
        // it does while the user types in the middle of a command.
        if (m_command->text() != m_terminal->input())
            m_command->setText(m_terminal->input());
        refreshState();
    });
    connect(m_terminal, &SFTPTerminalViewModel::transcriptChanged, this, &SFTPRemoteTerminalSheet::refreshTranscript);
    connect(m_terminal, &SFTPTerminalViewModel::isConnectedChanged, this, &SFTPRemoteTerminalSheet::refreshState);
    connect(
        m_terminal, &SFTPTerminalViewModel::omitsInputFromHistoryChanged, this, &SFTPRemoteTerminalSheet::refreshState);
    connect(m_terminal, &SFTPTerminalViewModel::historyChanged, this, &SFTPRemoteTerminalSheet::refreshHistoryMenu);
    refreshTranscript();
    refreshState();
    refreshHistoryMenu();
}

SFTPRemoteTerminalSheet::~SFTPRemoteTerminalSheet() = default;

SFTPRemoteTerminalSheet *SFTPRemoteTerminalSheet::present(
    QWidget *window, const QUrl &location, SFTPConnectionManager *connections)
{
    auto *sheet = new SFTPRemoteTerminalSheet(location, window, connections);
    ModalSheet::open(*sheet);
    return sheet;
}

void SFTPRemoteTerminalSheet::registerWithWindow()
{
    WindowSheets::registerPresenter(WindowSheet::remoteTerminal, [](ContentView &window, QWidget *parent) -> QDialog * {
        PaneViewModel *pane = window.tabsModel().activePane();
        // Without an active pane the location is an empty URL, whose target line reads
        // "user@server".
        return new SFTPRemoteTerminalSheet(pane ? pane->currentURL() : QUrl(), parent);
    });
}

QString SFTPRemoteTerminalSheet::targetText(const QUrl &location)
{
    QString text = (location.userName().isEmpty() ? QStringLiteral("user") : location.userName()) + QLatin1Char('@')
        + (location.host().isEmpty() ? QStringLiteral("server") : location.host());
    if (location.port() != -1)
        text += QLatin1Char(':') + QString::number(location.port());
    return text + QStringLiteral("  ") + location.path(QUrl::FullyDecoded);
}

void SFTPRemoteTerminalSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets this event each time it is shown again, while the shell must start once.
    // Starting here and not in the constructor means that a sheet which is built but not shown
    // opens no shell.
    if (m_started)
        return;
    m_started = true;
    m_terminal->start(m_location);
    m_command->setFocus();
}

void SFTPRemoteTerminalSheet::done(int result)
{
    // QDialog routes accept(), reject() and closing through done(), so Close, Escape and the
    // window's close button all stop the shell here.
    m_terminal->stop();
    QDialog::done(result);
}

void SFTPRemoteTerminalSheet::refreshTranscript()
{
    const QList<TerminalLine> &lines = m_terminal->lines();
    // Line ids only grow, and lines leave from the front only; after Clear every id is new.
    if (lines.isEmpty() || !m_shown || lines.first().id < m_shown->firstID || lines.first().id > m_shown->lastID
        || lines.last().id < m_shown->lastID) {
        showWholeTranscript();
        return;
    }
    // Only what changed is laid out: a busy shell's output would otherwise lay out the whole
    // transcript for every batch, and a selection in it would go.
    QTextCursor cursor(m_transcript->document());
    cursor.beginEditBlock();
    if (const int dropped = lines.first().id - m_shown->firstID; dropped > 0) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, dropped);
        cursor.removeSelectedText();
    }
    const qsizetype lastShown = m_shown->lastID - lines.first().id;
    const QString &grown = lines.at(lastShown).text;
    cursor.movePosition(QTextCursor::End);
    // The last line can still grow: "ab" becoming "abc" appends just "c", and an unchanged line
    // appends nothing. If its start was rewritten, the whole last block is replaced.
    if (grown.startsWith(m_shown->lastText)) {
        cursor.insertText(grown.mid(m_shown->lastText.size()));
    } else {
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(grown);
    }
    // The break goes before each new line, not after it, so the last block remains the last line
    // and can be extended next time.
    for (qsizetype index = lastShown + 1; index < lines.size(); ++index)
        cursor.insertText(QLatin1Char('\n') + lines.at(index).text);
    cursor.endEditBlock();
    m_shown = ShownLines { lines.first().id, lines.last().id, lines.last().text };
    m_transcript->verticalScrollBar()->setValue(m_transcript->verticalScrollBar()->maximum());
}

void SFTPRemoteTerminalSheet::showWholeTranscript()
{
    const QList<TerminalLine> &lines = m_terminal->lines();
    if (lines.isEmpty()) {
        // With no record of shown lines the next refresh writes everything anew, which removes the
        // placeholder text instead of appending to it.
        m_shown.reset();
        m_transcript->setPlainText(tr("Starting shell…"));
        return;
    }
    QStringList texts;
    texts.reserve(lines.size());
    for (const TerminalLine &line : lines)
        texts << line.text;
    // Joining with single breaks gives one block per line, the layout refreshTranscript() counts
    // on.
    m_transcript->setPlainText(texts.join(QLatin1Char('\n')));
    m_shown = ShownLines { lines.first().id, lines.last().id, lines.last().text };
    m_transcript->verticalScrollBar()->setValue(m_transcript->verticalScrollBar()->maximum());
}

void SFTPRemoteTerminalSheet::refreshState()
{
    const bool connected = m_terminal->isConnected();
    // The state's dot reads beside its word as a symbol does.
    followPalette(*m_stateDot, "dot", [this, connected] {
        m_stateDot->setPixmap(dot(ReadableColors::onSurfaces(connected ? ColorPalette::green : ColorPalette::rose,
                                      m_stateDot->palette(), ReadableColors::symbolContrast),
            devicePixelRatioF()));
    });
    m_stateText->setText(connected ? tr("Connected") : tr("Disconnected"));
    m_interrupt->setEnabled(connected);
    // Depends on the input too, which is why the inputChanged handler calls this method as well as
    // the connection signal.
    m_run->setEnabled(connected && !m_terminal->input().isEmpty());
    ThemedTints::symbol(*m_omitToggle,
        m_terminal->omitsInputFromHistory() ? QStringLiteral("clock.badge.xmark") : QStringLiteral("clock"),
        QPalette::ButtonText);
}

void SFTPRemoteTerminalSheet::refreshHistoryMenu()
{
    QMenu *menu = m_historyButton->menu();
    menu->clear();
    if (m_terminal->history().isEmpty()) {
        menu->addAction(tr("No command history"))->setEnabled(false);
        return;
    }
    for (const QString &command : m_terminal->history()) {
        // A menu reads "&" as the mark of a shortcut letter, so it is doubled: "a && b" is passed
        // as "a &&&& b" and shows as typed. The replacement alters a copy; the command itself
        // stays unchanged for the click.
        QString title = command;
        QAction *entry = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Choosing an entry only fills the input through the model; it does not run the command.
        connect(entry, &QAction::triggered, m_terminal, [this, command] { m_terminal->setInput(command); });
    }
}
