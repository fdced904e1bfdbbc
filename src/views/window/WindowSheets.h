#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class ContentView;
class QDialog;
class QWidget;

// The main window's sheets, in the order they are attached to the window; when several are asked
// for at once, the earlier one comes first.
enum class WindowSheet {
    connect,
    settings,
    operationCenter,
    commandPalette,
    sftpUpload,
    sftpSync,
    phpPasswordHash,
    remoteTerminal,
    processViewer,
    networkBrowser,
};

// Presents the window's sheets one at a time. Each sheet has a flag: setting it asks for the
// sheet, clearing it closes the sheet, and the sheet's closing in any way clears it. A sheet asked
// for while another sheet or one of the window's alerts is on screen waits, its flag set, and is
// presented once nothing is; so a sheet that another opens (the palette's commands) comes after the
// first one has gone.
//
// Each sheet is a window-modal dialog built by its presenter when it is presented and deleted
// once it has closed. The window gives the presenters of its own sheets; a tool's sheet (settings,
// the SFTP tools, the process viewer, the network browser) registers its presenter once at start
// with `registerPresenter`. A sheet without a presenter is never presented and keeps its flag.
class WindowSheets : public QObject {
    Q_OBJECT
public:
    // Builds the sheet's dialog, parented to `parent` (the window), not yet opened.
    using Presenter = std::function<QDialog *(ContentView &window, QWidget *parent)>;

    static void registerPresenter(WindowSheet sheet, Presenter presenter);
    static void clearPresenter(WindowSheet sheet);

    // `mayPresent` says whether nothing else (an alert) is on screen.
    WindowSheets(ContentView &window, std::function<bool()> mayPresent);
    ~WindowSheets() override;

    // The window's own sheets; wins over a registered presenter.
    void setPresenter(WindowSheet sheet, Presenter presenter);
    // Whether the sheet can be presented in this window: it has a presenter.
    bool isAvailable(WindowSheet sheet) const;

    bool isShown(WindowSheet sheet) const { return m_shown[index(sheet)]; }
    void setShown(WindowSheet sheet, bool shown);

    std::optional<WindowSheet> presentedSheet() const;
    QDialog *presented() const;

    // Presents the first sheet asked for when nothing is on screen; the window calls it when one of
    // its alerts has gone.
    void presentNext();

Q_SIGNALS:
    void shownChanged(WindowSheet sheet);
    // A sheet came on screen or went.
    void presentedChanged();

private:
    static constexpr int count = int(WindowSheet::networkBrowser) + 1;
    static int index(WindowSheet sheet) { return int(sheet); }
    Presenter presenter(WindowSheet sheet) const;
    void present(WindowSheet sheet);
    void closed();

    ContentView &m_window;
    std::function<bool()> m_mayPresent;
    std::array<bool, count> m_shown {};
    std::array<Presenter, count> m_own {};
    QPointer<QDialog> m_presented;
    WindowSheet m_presentedSheet = WindowSheet::connect;
};
