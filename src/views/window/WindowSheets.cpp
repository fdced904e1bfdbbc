/*
 * Keeps one flag per sheet and puts at most one sheet's dialog on screen. A raised flag leads
 * through `presentNext` to `present`, which builds and opens the dialog. However that dialog goes,
 * `closed` clears its flag and calls `presentNext` again, so the waiting sheets follow in enum
 * order. Presenters come from the window's own table first, then from a table shared by the whole
 * process.
 */
#include "views/window/WindowSheets.h"

#include "views/common/ModalSheet.h"
#include "views/window/ContentView.h"

#include <QDialog>

namespace {

std::array<WindowSheets::Presenter, int(WindowSheet::networkBrowser) + 1> &registeredPresenters()
{
    // Built on the first call, so a presenter can be registered even during static initialization.
    static std::array<WindowSheets::Presenter, int(WindowSheet::networkBrowser) + 1> presenters;
    return presenters;
}

} // namespace

void WindowSheets::registerPresenter(WindowSheet sheet, Presenter presenter)
{
    registeredPresenters()[index(sheet)] = std::move(presenter);
}

void WindowSheets::clearPresenter(WindowSheet sheet)
{
    registeredPresenters()[index(sheet)] = {};
}

WindowSheets::WindowSheets(ContentView &window, std::function<bool()> mayPresent)
    : QObject(&window)
    , m_window(window)
    , m_mayPresent(std::move(mayPresent))
{
}

WindowSheets::~WindowSheets()
{
    if (m_presented) {
        // Cut off first, or the dialog's deletion would call `closed` on an object already gone.
        m_presented->disconnect(this);
        m_presented->deleteLater();
    }
}

void WindowSheets::setPresenter(WindowSheet sheet, Presenter presenter)
{
    m_own[index(sheet)] = std::move(presenter);
}

WindowSheets::Presenter WindowSheets::presenter(WindowSheet sheet) const
{
    return m_own[index(sheet)] ? m_own[index(sheet)] : registeredPresenters()[index(sheet)];
}

bool WindowSheets::isAvailable(WindowSheet sheet) const
{
    return bool(presenter(sheet));
}

std::optional<WindowSheet> WindowSheets::presentedSheet() const
{
    return m_presented ? std::optional(m_presentedSheet) : std::nullopt;
}

QDialog *WindowSheets::presented() const
{
    return m_presented;
}

void WindowSheets::setShown(WindowSheet sheet, bool shown)
{
    if (isShown(sheet) == shown)
        return;
    // Written before the signal and before `reject`, so `closed` finds the flag down and does not
    // announce the change twice.
    m_shown[index(sheet)] = shown;
    Q_EMIT shownChanged(sheet);
    if (shown)
        presentNext();
    else if (m_presented && m_presentedSheet == sheet)
        m_presented->reject(); // its closing clears nothing more: the flag is already down
}

void WindowSheets::presentNext()
{
    if (m_presented || (m_mayPresent && !m_mayPresent()))
        return;
    for (int i = 0; i < count; ++i) {
        const auto sheet = WindowSheet(i);
        if (m_shown[i] && presenter(sheet)) {
            present(sheet);
            return;
        }
    }
}

void WindowSheets::present(WindowSheet sheet)
{
    QDialog *dialog = presenter(sheet)(m_window, m_window.window());
    if (!dialog)
        return;
    m_presented = dialog;
    m_presentedSheet = sheet;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Without this the later deletion would run `closed` again and clear whichever sheet had
        // followed.
        dialog->disconnect(this);
        closed();
    });
    // Deleted without closing (its parent went first).
    connect(dialog, &QObject::destroyed, this, &WindowSheets::closed);
    ModalSheet::open(*dialog);
    Q_EMIT presentedChanged();
}

void WindowSheets::closed()
{
    // Copied because a slot of the signals below may present another sheet and overwrite the
    // member.
    const WindowSheet sheet = m_presentedSheet;
    m_presented = nullptr;
    if (isShown(sheet)) {
        m_shown[index(sheet)] = false;
        Q_EMIT shownChanged(sheet);
    }
    Q_EMIT presentedChanged();
    presentNext();
}

#include "moc_WindowSheets.cpp"
