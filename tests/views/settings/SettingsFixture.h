#pragma once

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "settings/AutoUpdateManager.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/settings/ProfessionalSettingsView.h"
#include "views/window/ContentView.h"
#include "views/window/WindowFixture.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>

// The window's models and the settings window's managers, over a private home.
struct SettingsFixture : WindowFixture {
    ~SettingsFixture() override { WindowSheets::clearPresenter(WindowSheet::settings); }

    SettingsServices services() { return { theme, language, background, shortcuts, updates, settings }; }

    std::unique_ptr<ContentView> makeWindow()
    {
        return std::make_unique<ContentView>(tabs, progress, recovery, background, theme, language, settings);
    }

    // Opens the settings sheet of `window` and returns it once it is on screen.
    static ProfessionalSettingsView *openSettings(ContentView &window)
    {
        window.openSettings();
        ProfessionalSettingsView *view = nullptr;
        waitUntil([&] {
            view = qobject_cast<ProfessionalSettingsView *>(window.sheets().presented());
            return view && view->isVisible();
        });
        return view;
    }

    // The texts of the plain labels under `widget` that are shown within it.
    static QStringList shownTexts(QWidget *widget)
    {
        QStringList texts;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (label->isVisibleTo(widget) && !label->text().isEmpty())
                texts.append(label->text());
        }
        return texts;
    }

    BackgroundManager background;
    LanguageManager language;
    KeyboardShortcutManager shortcuts { &tabs, &settings };
    AutoUpdateManager updates { QUrl() };
};
