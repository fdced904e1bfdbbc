#pragma once

#include "app/AppTheme.h"
#include "support/ContrastAudit.h"

class QWidget;

// Makes `theme` the shared theme in force, as the settings page does, and waits until every window
// has taken its palette and finished fading its background to it.
void switchTheme(AppTheme theme);

// The shortfalls of `window` in the theme in force, then after a live switch to the other one of
// light and dark, then after a switch back: each names the theme it was seen in.
QList<ContrastShortfall> shortfallsAcrossThemeSwitch(QWidget &window, const ShowsFiles &showsFiles = {});
