#include "platform/DesktopIconTheme.h"

#include <QIcon>
#include <QStandardPaths>

namespace DesktopIconTheme {

void ensureSearched()
{
    static bool ensured = false;
    if (std::exchange(ensured, true))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const auto add = [&paths](const QString &path) {
        if (!paths.contains(path))
            paths << path;
    };
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(data + QStringLiteral("/icons"));
    add(QStringLiteral("/usr/share/pixmaps"));
    QIcon::setThemeSearchPaths(paths);
    // Qt looks in the fallback only after a named theme, so without one "hicolor" is the theme.
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QIcon::fallbackThemeName());
}

} // namespace DesktopIconTheme
