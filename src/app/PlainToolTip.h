#pragma once

#include <QString>

// A tooltip for text from disks, servers or users (names, paths, progress labels). Qt draws a
// tooltip that looks like markup as rich text, so a folder named "<b>x</b>" or "<img src=…>" would
// be formatted or fetch a picture; the text returned always reads as the characters given.
QString plainToolTip(const QString &text);
