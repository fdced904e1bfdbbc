/*
 * Offers a searchable list of commands: the SFTP tools from a fixed table, followed by the
 * keyboard shortcut actions. commands() builds the list, the constructor makes one row for each
 * entry, and each edit of the search field shows or hides those rows through filtered(). A click
 * on a row or Enter in the field passes the command to m_onSelect, which must be callable; the
 * dialog does not close itself on a choice. m_commands and m_rows run in parallel, index for
 * index, and neither changes after construction.
 */
#include "views/window/CommandPaletteView.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/SheetParts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace {

using Kind = CommandPaletteCommand::Kind;

// One tool's fixed data. Title and subtitle are source strings, marked for translation in the
// context "CommandPaletteView" and translated only when asked for; the accessors must use that
// same context or the lookup falls back to the source text.
struct ToolTexts {
    Kind kind;
    const char *id;
    const char *title;
    const char *subtitle;
    const char *systemImage;
    const char *keywords;
};

// Keywords are never shown nor translated.
constexpr ToolTexts tools[] = {
    { Kind::sftpUpload, "sftpUpload", QT_TRANSLATE_NOOP("CommandPaletteView", "Upload Files to SFTP"),
        QT_TRANSLATE_NOOP(
            "CommandPaletteView", "Choose files or folders and apply one conflict rule to the whole upload"),
        "arrow.up.doc", "upload files sftp server replace rename skip" },
    { Kind::sftpSync, "sftpSync", QT_TRANSLATE_NOOP("CommandPaletteView", "Compare & Sync Folder"),
        QT_TRANSLATE_NOOP("CommandPaletteView", "Compare this SFTP folder with a local folder before syncing"),
        "arrow.triangle.2.circlepath.circle.fill", "compare sync folder sftp download upload" },
    { Kind::phpPasswordHash, "phpPasswordHash", QT_TRANSLATE_NOOP("CommandPaletteView", "Generate PHP Password Hash"),
        QT_TRANSLATE_NOOP("CommandPaletteView", "Use the connected server when PHP is not installed on this computer"),
        "key.viewfinder", "php password hash password_hash server sftp" },
    { Kind::remoteTerminal, "remoteTerminal", QT_TRANSLATE_NOOP("CommandPaletteView", "Open SSH Terminal"),
        QT_TRANSLATE_NOOP("CommandPaletteView", "Open an interactive shell in the current SFTP folder"), "terminal",
        "ssh terminal shell server sftp" },
};

// Linear search in the table. A kind without an entry reaches Q_UNREACHABLE, which is undefined
// behaviour in a release build, so callers handle Kind::shortcut first and a new tool kind needs
// its own row in `tools`.
const ToolTexts &toolTexts(Kind kind)
{
    for (const ToolTexts &tool : tools) {
        if (tool.kind == kind)
            return tool;
    }
    Q_UNREACHABLE();
}

// A whole-row button: the command's symbol, its title and, below, its subtitle on one line.
class CommandRow : public QAbstractButton {
public:
    CommandRow(const CommandPaletteCommand &command, QWidget *parent)
        : QAbstractButton(parent)
        , m_title(command.title())
        , m_subtitle(command.subtitle())
        , m_symbol(command.systemImage())
        , m_titleFont(TextStyles::font(TextStyle::body, QFont::Medium))
        , m_subtitleFont(TextStyles::font(TextStyle::caption))
    {
        setText(m_title);
        setAccessibleName(m_title);
        setAccessibleDescription(m_subtitle);
        setCursor(Qt::PointingHandCursor);
        // Clicking a row leaves the keyboard focus in the search field, so typing can go on.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Mirrors the layout in paintEvent(): title line, a gap of 2, subtitle line, and 6 pixels
        // above and below, which make the 12. Since the height policy is Fixed, a change in one
        // place without the other cuts the text. The width of 300 is just a hint, as rows expand.
        return QSize(300, QFontMetrics(m_titleFont).height() + 2 + QFontMetrics(m_subtitleFont).height() + 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            // The highlight is the text colour at low opacity, 5 % on hover and 10 % when pressed,
            // so it shows on light and dark themes alike.
            QColor hover = palette().color(QPalette::WindowText);
            hover.setAlphaF(isDown() ? 0.1f : 0.05f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        constexpr int symbolWidth = 24;
        constexpr int symbolSize = 16;
        const int left = 8;
        painter.drawPixmap(left + (symbolWidth - symbolSize) / 2, (height() - symbolSize) / 2,
            Symbols::pixmap(m_symbol, symbolSize,
                ReadableColors::onSurfaces(ColorPalette::indigo, palette(), ReadableColors::symbolContrast),
                devicePixelRatioF()));
        // The text starts at 8 + 24 + 12 = 44 pixels, whatever the symbol looks like, so titles
        // line up across rows. The symbol itself starts at 8 + (24 - 16) / 2 = 12.
        const int textLeft = left + symbolWidth + 12;
        const QRect textArea = rect().adjusted(textLeft, 6, -8, -6);
        const QFontMetrics titleMetrics(m_titleFont);
        painter.setFont(m_titleFont);
        painter.setPen(palette().color(QPalette::WindowText));
        // Both lines are elided to the row's width instead of wrapping. Without
        // Qt::TextShowMnemonic an ampersand is drawn as it is, which "Compare & Sync Folder"
        // needs.
        painter.drawText(QRect(textArea.left(), textArea.top(), textArea.width(), titleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(m_title, Qt::ElideRight, textArea.width()));
        const QFontMetrics subtitleMetrics(m_subtitleFont);
        painter.setFont(m_subtitleFont);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(textArea.left(), textArea.top() + titleMetrics.height() + 2, textArea.width(),
                             subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textArea.width()));
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The highlight depends on underMouse(), so entering and leaving must each ask for a
        // repaint; otherwise it would appear or vanish only at the next unrelated one.
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QString m_title;
    QString m_subtitle;
    QString m_symbol;
    QFont m_titleFont;
    QFont m_subtitleFont;
};

} // namespace

QString CommandPaletteCommand::id() const
{
    // The prefix keeps the ids of shortcut actions apart from those of the tools.
    if (kind == Kind::shortcut)
        return QStringLiteral("shortcut-") + ShortcutActions::rawValue(action);
    return QLatin1String(toolTexts(kind).id);
}

QString CommandPaletteCommand::title() const
{
    if (kind == Kind::shortcut)
        return ShortcutActions::title(action);
    return QCoreApplication::translate("CommandPaletteView", toolTexts(kind).title);
}

QString CommandPaletteCommand::subtitle() const
{
    if (kind == Kind::shortcut)
        return ShortcutActions::detail(action);
    return QCoreApplication::translate("CommandPaletteView", toolTexts(kind).subtitle);
}

QString CommandPaletteCommand::systemImage() const
{
    if (kind == Kind::shortcut)
        return ShortcutActions::systemImage(action);
    return QLatin1String(toolTexts(kind).systemImage);
}

QString CommandPaletteCommand::keywords() const
{
    // A shortcut action is found by its raw value alone. As filtered() looks only at keywords, a
    // title or subtitle the user sees is not searched, in any language.
    if (kind == Kind::shortcut)
        return ShortcutActions::rawValue(action);
    return QLatin1String(toolTexts(kind).keywords);
}

// Tools come first, in table order, and only for an SFTP window where `toolExists` confirms the
// kind; an empty function means no tools. The shortcut actions follow in every case. The order
// matters beyond looks, since submit() takes the first match.
QList<CommandPaletteCommand> CommandPaletteView::commands(
    bool isSFTP, const std::function<bool(Command::Kind)> &toolExists)
{
    QList<Command> list;
    if (isSFTP) {
        for (const ToolTexts &tool : tools) {
            if (toolExists && toolExists(tool.kind))
                list << Command::tool(tool.kind);
        }
    }
    for (ShortcutAction action : ShortcutActions::allCases)
        list << Command::shortcut(action);
    return list;
}

// Lower-cases the text and drops all white space, for query and keywords alike. "SSH Term" becomes
// "sshterm" and is found in "sshterminalshellserversftp", so spacing is irrelevant and a match may
// run across words. Word order still counts: "terminal ssh" does not find that tool.
QString CommandPaletteView::normalized(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text.toLower()) {
        if (!c.isSpace())
            result += c;
    }
    return result;
}

QList<CommandPaletteCommand> CommandPaletteView::filtered(const QList<Command> &commands, const QString &query)
{
    const QString needle = normalized(query);
    // A query of nothing but spaces also ends up empty here and shows the full list.
    if (needle.isEmpty())
        return commands;
    QList<Command> kept;
    for (const Command &command : commands) {
        if (normalized(command.keywords()).contains(needle))
            kept << command;
    }
    return kept;
}

CommandPaletteView::CommandPaletteView(
    QList<Command> commands, std::function<void(const Command &)> onSelect, QWidget *parent)
    : QDialog(parent)
    , m_commands(std::move(commands))
    , m_onSelect(std::move(onSelect))
    , m_search(new QLineEdit(this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("commandPalette"));
    setWindowTitle(tr("Command Palette"));
    setFixedSize(620, 470);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);
    const QFont title3 = TextStyles::font(TextStyle::title3, QFont::DemiBold);
    const int symbolSize = QFontMetrics(title3).height();
    auto *symbol = new QLabel(this);
    ThemedTints::symbol(*symbol, QStringLiteral("command"), symbolSize, ColorPalette::indigo);
    header->addWidget(symbol);
    m_search->setObjectName(QStringLiteral("commandPaletteSearch"));
    m_search->setPlaceholderText(tr("Type a command…"));
    m_search->setFrame(false);
    m_search->setFont(TextStyles::font(TextStyle::title3));
    header->addWidget(m_search, 1);
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(symbolSize, symbolSize));
    ThemedTints::symbol(*m_close, QStringLiteral("xmark.circle.fill"), QPalette::PlaceholderText);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(SheetParts::divider(this));

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->setSpacing(0);
    for (const Command &command : std::as_const(m_commands)) {
        auto *row = new CommandRow(command, m_list);
        // The command is captured by value, as the loop's reference must not be relied on when the
        // click comes.
        connect(row, &QAbstractButton::clicked, this, [this, command] { m_onSelect(command); });
        rows->addWidget(row);
        // Rows are appended in the order of m_commands; queryChanged() and rowButton() use the
        // same index for both lists.
        m_rows << row;
    }
    rows->addStretch(1);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    m_emptyState = new QWidget(this);
    m_emptyState->setMinimumHeight(250);
    m_emptyState->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->addStretch(1);
    auto *emptySymbol = new QLabel(m_emptyState);
    ThemedTints::symbol(*emptySymbol, QStringLiteral("magnifyingglass"), 36, QPalette::PlaceholderText);
    emptySymbol->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptySymbol);
    auto *emptyTitle
        = SheetParts::label(tr("No matching command"), TextStyle::title3, QFont::DemiBold, false, m_emptyState);
    emptyTitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle);
    empty->addStretch(1);
    // Scroll area and empty state share the space below the divider. queryChanged() keeps exactly
    // one of them visible, and a hidden widget takes no room in the layout.
    column->addWidget(m_emptyState, 1);

    connect(m_search, &QLineEdit::textChanged, this, &CommandPaletteView::queryChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &CommandPaletteView::submit);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // Sets the first state, with an empty query; it needs the rows, the scroll area and the empty
    // state to exist.
    queryChanged();
}

void CommandPaletteView::registerToolbarButton()
{
    // tr() is evaluated at this call, so translators have to be installed before it for the texts
    // to be translated. The key appears twice, in the tooltip and as the key sequence, and both
    // must change together. The callback captures nothing and works on the window it is given.
    MainWindowToolbar::registerTool({ tr("Command Palette"), QStringLiteral("command"), tr("Command Palette (Ctrl+K)"),
        QKeySequence(Qt::CTRL | Qt::Key_K), [](ContentView &window) { window.openCommandPalette(); } });
}

void CommandPaletteView::queryChanged()
{
    // Rows are hidden and shown, never rebuilt, so their order stays that of m_commands. Each row
    // is matched by comparing commands, which means equal commands would share one visibility.
    const QList<Command> shown = filtered(m_commands, m_search->text());
    for (int i = 0; i < m_commands.size(); ++i)
        m_rows[i]->setVisible(shown.contains(m_commands[i]));
    m_scroll->setVisible(!shown.isEmpty());
    m_emptyState->setVisible(shown.isEmpty());
}

void CommandPaletteView::submit()
{
    // Filters again from the current text instead of reading row visibility, and takes the first
    // match, the topmost visible row. With no match Enter does nothing; with an empty query it
    // runs the first command of the list.
    const QList<Command> shown = filtered(m_commands, m_search->text());
    if (!shown.isEmpty())
        m_onSelect(shown.constFirst());
}

QList<CommandPaletteCommand> CommandPaletteView::shownCommands() const
{
    return filtered(m_commands, m_search->text());
}

QAbstractButton *CommandPaletteView::rowButton(const Command &command) const
{
    // Gives the first row with an equal command, or null when the palette was not built with it. A
    // row hidden by the filter is returned too.
    const qsizetype index = m_commands.indexOf(command);
    return index < 0 ? nullptr : m_rows[index];
}

bool CommandPaletteView::showsEmptyState() const
{
    // isHidden() reports the widget's own flag. isVisible() would be false for as long as the
    // dialog itself is not shown, even with no match.
    return !m_emptyState->isHidden();
}

void CommandPaletteView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set on each showing, so that typing reaches the search field at once, also when the dialog
    // is shown again.
    m_search->setFocus();
}

#include "moc_CommandPaletteView.cpp"
