/*
 * Filters key events for one window ahead of its controls. A filter on the window itself follows
 * Show and Hide and adds or removes a second one on the application, which sees the keys. A key
 * can come twice, as a ShortcutOverride and then as a KeyPress; both go through handle(), first as
 * a question and then to act, so the two passes must reach the same answer.
 */
#include "views/window/KeyMonitor.h"

#include "commands/Commands.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/KeyPress.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/window/ContentView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A control that takes typed text: keys meant for the panes leave it alone.
bool isTextInput(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    // A read-only text view still counts when its text can be selected by keyboard, so that Ctrl+A
    // and the like stay with it.
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly() || (text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    return qobject_cast<const QPlainTextEdit *>(widget) != nullptr;
}

} // namespace

KeyMonitor::KeyMonitor(QWidget &window, TabsModel &tabs, KeyboardShortcutManager &shortcuts)
    : QObject(&window)
    , m_window(&window)
    , m_tabs(tabs)
    , m_shortcuts(shortcuts)
{
    window.installEventFilter(this);
    // A window already on screen sends no Show event for the filter to catch.
    if (window.isVisible())
        install();
}

KeyMonitor::~KeyMonitor()
{
    remove();
}

void KeyMonitor::install()
{
    // While installed, the window's Hide reaches eventFilter through both the application and the
    // window filter; the flag makes the second call do nothing.
    if (m_installed)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void KeyMonitor::remove()
{
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
}

bool KeyMonitor::isOwnKeyEvent(QObject *receiver) const
{
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    // Receivers that aren't widgets, such as the QWindow a key passes through first, fail the cast
    // and are left alone.
    return widget && m_window && widget->window() == m_window->window();
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_window)
            install();
        break;
    case QEvent::Hide:
        if (watched == m_window)
            remove();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!isOwnKeyEvent(watched))
            break;
        const std::optional<KeyPress> press = KeyPress::fromEvent(*static_cast<QKeyEvent *>(event));
        if (!press)
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claiming the override keeps the menus' shortcuts from taking the key first.
            if (handle(*press, false)) {
                event->accept();
                return true;
            }
            break;
        }
        if (handle(*press, true))
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool KeyMonitor::handle(const KeyPress &press, bool perform)
{
    // Ctrl+K opens the command palette, also from a text field.
    auto *content = qobject_cast<ContentView *>(m_window.data());
    // Tested before the focus is looked at, which is why it works in text fields.
    if (content && press.isCommandAlone() && press.keyCode == KeyCodes::k) {
        if (perform)
            content->openCommandPalette();
        return true;
    }
    PaneViewModel *pane = m_tabs.activePane();
    const bool textFocused = isTextInput(QApplication::focusWidget());

    // Window-level actions work in text fields too, but never take what the field types:
    // a letter, with Shift or not, goes into the field.
    if (!(textFocused && press.typesText)) {
        // With `perform` false the match functions are asked instead of the handling ones, so
        // answering an override runs no action.
        if (perform ? m_shortcuts.handleGlobalKeyEvent(press) : m_shortcuts.matchGlobalKeyEvent(press).has_value())
            return true;
    }
    const bool selectAll = press.isCommandAlone() && press.keyCode == KeyCodes::a;
    // Stands before the text-focus test, so Ctrl+A closes the info panel and selects in the pane
    // even while a text field has the focus.
    if (selectAll && pane && pane->showInfoPanel()) {
        if (perform) {
            pane->setShowInfoPanel(false);
            pane->selectAll();
        }
        return true;
    }
    if (textFocused)
        return false;
    if (selectAll) {
        if (perform && pane)
            pane->selectAll();
        return pane != nullptr;
    }
    // Space, whatever the modifiers, previews the selection; with nothing selected it goes on.
    if (press.keyCode == KeyCodes::space) {
        if (!pane || !pane->hasSelection())
            return false;
        // The override is claimed as soon as something is selected; on the press itself the
        // command's result decides whether the key is taken.
        return !perform || Commands::run(CommandID::quickLook, { m_tabs });
    }
    return perform ? m_shortcuts.handleKeyEvent(press) : m_shortcuts.matchKeyEvent(press).has_value();
}

#include "moc_KeyMonitor.cpp"
