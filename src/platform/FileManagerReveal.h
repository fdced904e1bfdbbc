#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QUrl>

// Shows files in the desktop's file manager through org.freedesktop.FileManager1 on the session
// bus: ShowItems opens each item's folder with the item selected, ShowFolders opens folders, each
// given a startup id (StartupId) so that the window it opens comes to the front. The bus starts the
// provider when it is activatable; a bus without one answers at once with an error.
namespace FileManagerReveal {

// A program that is slow to start is given this long before the request counts as unanswered.
inline constexpr int callTimeoutMs = 10000;

// Asks the provider to show `urls` (ShowFolders when `asFolders`, else ShowItems); true when it
// accepted the request, false when there is no provider or it refused or did not answer.
QCoro::Task<bool> show(QList<QUrl> urls, bool asFolders);

// The bus `show` uses: the session bus unless a test gave its own private bus.
QDBusConnection bus();
void setBus(const QDBusConnection &bus);

} // namespace FileManagerReveal
