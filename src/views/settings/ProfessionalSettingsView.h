#pragma once

#include "views/settings/SettingsPage.h"

#include <QDialog>

#include <optional>

class AppearanceSettings;
class AutoUpdateManager;
class BackgroundManager;
class ContentView;
class KeyboardShortcutManager;
class LanguageManager;
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class ThemeManager;

// The models the settings window edits; `shared()` gives the process-wide ones.
struct SettingsServices {
    ThemeManager &theme;
    LanguageManager &language;
    BackgroundManager &background;
    KeyboardShortcutManager &shortcuts;
    AutoUpdateManager &updates;
    AppearanceSettings &settings;

    static SettingsServices shared();
};

// The settings window: a sheet of the main window with the page list on the left and the selected
// page on the right, under its title, above a bottom bar with "Done". It keeps nothing of its own:
// every control writes its setting or calls its manager at once, so closing it in any way loses
// nothing. A page is built when it is selected and rebuilt from the models on each change; every
// presentation starts on Appearance.
class ProfessionalSettingsView : public QDialog {
    Q_OBJECT
public:
    explicit ProfessionalSettingsView(const SettingsServices &services, QWidget *parent = nullptr);

    // Presents this window in the main window's settings slot; call once at start.
    static void registerWithWindow();

    // The build's version, "0.2" when the build names none.
    static QString appVersion(const std::optional<QString> &shortVersion);

    SettingsPage page() const { return m_page; }
    void setPage(SettingsPage page);
    QWidget *pageContent() const { return m_content; }
    QAbstractButton *pageButton(SettingsPage page) const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *versionLabel() const { return m_version; }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *resetBackgroundButton() const { return m_resetBackground; }

private:
    QWidget *makePageList();
    QWidget *makeDetail();
    QWidget *makePage(SettingsPage page);
    void refreshBottomBar();

    SettingsServices m_services;
    SettingsPage m_page = SettingsPage::appearance;
    QList<QAbstractButton *> m_pageButtons;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_version = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_resetBackground = nullptr;
    QPushButton *m_done = nullptr;
};
