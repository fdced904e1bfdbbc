/*
 * Switches the shared theme while windows are open and collects the contrast shortfalls seen
 * before, between and after the switches. A switch counts as done once the short one-shot
 * animations under the top-level windows have stopped, so that colours are not measured halfway
 * through a fade.
 */
#include "support/ThemeSwitch.h"

#include "app/ThemeManager.h"
#include "support/TestSupport.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

void switchTheme(AppTheme theme)
{
    ThemeManager::shared().setTheme(theme);
    // The palette reaches the widgets through posted events; a window background then fades. Busy
    // indicators run on and are not waited for.
    QApplication::sendPostedEvents();
    // Posted events are delivered before this wait, since it would otherwise find no fade running
    // yet and end at once.
    const bool settled = waitUntil([] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>()) {
                // Only a single run of at most 2000 ms counts as a fade. Endless animations report
                // a loop count or total duration of -1 and would keep the wait going until its
                // limit.
                if (animation->state() == QAbstractAnimation::Running && animation->loopCount() == 1
                    && animation->totalDuration() >= 0 && animation->totalDuration() <= 2000)
                    return false;
            }
        }
        return true;
    });
    // Lists what still runs for the failure message, busy indicators included, as the filter above
    // is not applied here.
    QString running;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>()) {
            if (animation->state() == QAbstractAnimation::Running)
                running += QStringLiteral(" %1 of %2 (%3 ms, %4 loops)")
                               .arg(QLatin1String(animation->metaObject()->className()),
                                   QLatin1String(animation->parent()->metaObject()->className()))
                               .arg(animation->totalDuration())
                               .arg(animation->loopCount());
        }
    }
    EXPECT_TRUE(settled) << "a fade to the new theme did not end:" << running.toStdString();
}

QList<ContrastShortfall> shortfallsAcrossThemeSwitch(QWidget &window, const ShowsFiles &showsFiles)
{
    // The theme set may be neither Light nor Dark, so the start is taken from how it looks now;
    // the loop then sets that one explicitly if it differs.
    const AppTheme first = ThemeManager::shared().isDark() ? AppTheme::Dark : AppTheme::Light;
    const AppTheme other = first == AppTheme::Dark ? AppTheme::Light : AppTheme::Dark;
    const std::pair<AppTheme, const char *> steps[]
        = { { first, "" }, { other, " after a switch" }, { first, " after a switch back" } };
    QList<ContrastShortfall> all;
    for (const auto &[theme, when] : steps) {
        if (ThemeManager::shared().theme() != theme)
            switchTheme(theme);
        // Each shortfall is a copy, labelled with its step before it is kept, so the same spot can
        // appear up to three times.
        for (ContrastShortfall shortfall : contrastShortfalls(window, showsFiles)) {
            shortfall.theme = AppThemes::rawValue(theme) + QLatin1String(when);
            all.append(shortfall);
        }
    }
    return all;
}
