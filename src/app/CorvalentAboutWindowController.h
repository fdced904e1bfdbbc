#pragma once

#include <QObject>
#include <QPointer>

#include "app/CorvalentAboutView.h"
class LanguageManager;

// Keeps at most one About window: `show` raises the open one, or builds a fresh one when there is
// none. A closed window is destroyed, so the next `show` starts anew (copy state and all).
class CorvalentAboutWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 580;
    static constexpr int contentHeight = 650;

    explicit CorvalentAboutWindowController(LanguageManager &languageManager, QObject *parent = nullptr);

    static CorvalentAboutWindowController &shared();

    void show();
    void closeWindow();
    CorvalentAboutView *window() const { return m_window; }

private:
    LanguageManager &m_languageManager;
    QPointer<CorvalentAboutView> m_window;
};
