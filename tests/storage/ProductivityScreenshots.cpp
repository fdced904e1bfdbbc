// Saves screenshots of the productivity tools from the running application, for
// scripts/screenshots:
//   productivity_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, shows two folders of its own in the panes of a
// dual-pane tab and opens the tools through the command table: the compare tool with a path of
// each status, the duplicate finder with two groups, and two saved workspaces
// (productivity-compare-, productivity-duplicates-, productivity-workspaces-<suffix>.png); then the
// storage utilities on a folder of its own, its overview and an archive with an unsafe member
// (storage-analyzer-, storage-archive-<suffix>.png).
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "storage/ArchiveInspectorModel.h"
#include "storage/DuplicateFinderModel.h"
#include "storage/FolderCompareModel.h"
#include "storage/ProductivityToolsWindow.h"
#include "storage/StorageAnalyzerModel.h"
#include "storage/StorageUtilitiesWindow.h"
#include "storage/WorkspacePane.h"
#include "storage/WorkspaceStore.h"
#include "support/ScreenshotSupport.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>

using namespace ScreenshotSupport;

namespace {

// Writes first and dates afterwards, since writing sets the time to now. Returns the path it was
// given.
QString stampedFile(const QString &path, const QByteArray &contents, qint64 seconds)
{
    writeFile(path, contents);
    const timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        fail(QStringLiteral("cannot date ") + path);
    return path;
}

// A ZIP of the entries given (a name ending in "/" is a folder), written by Python's zipfile, which
// stores a name that climbs out as it is given.
void writeZip(const QString &path, const QList<std::pair<const char *, QByteArray>> &entries)
{
    // With -c, Python's sys.argv[0] is "-c" itself, so the archive path is argv[1]. Names then
    // stand at 2, 4, 6 and data at 3, 5, 7, which the two slices pair up again.
    QStringList arguments { QStringLiteral("-c"),
        QStringLiteral("import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
                       "    for name, data in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                       "        archive.writestr(name, data)\n"),
        path };
    // The contents travel as command line arguments, so they must be UTF-8 text without zero bytes
    // and short enough for a command line. An empty content still takes its own place, which keeps
    // the pairs in step.
    for (const auto &[name, data] : entries)
        arguments << QString::fromUtf8(name) << QString::fromUtf8(data);
    // Waits for Python to end. The result is also non-zero when python3 cannot be started or
    // crashes.
    if (QProcess::execute(QStringLiteral("python3"), arguments) != 0)
        fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first, as the window, the output folder and the name suffix used below all belong to
    // it.
    RunningApp running(argc, argv, QSize(1300, 860));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    TabsModel &tabs = TabsModel::shared();

    QTemporaryDir folder;
    const QString left = folder.filePath(QStringLiteral("Projects"));
    const QString right = folder.filePath(QStringLiteral("Backup"));
    // A fixed moment in UTC, so the files carry the same times on every run.
    const qint64 noon = QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    // The same bytes and times on both sides, so that these files compare as identical.
    for (const QString &side : { left, right }) {
        stampedFile(side + QStringLiteral("/README.md"), "# Projects\n", noon);
        stampedFile(side + QStringLiteral("/site/index.html"), "<html></html>\n", noon);
        stampedFile(side + QStringLiteral("/site/style.css"), "body { margin: 0 }\n", noon);
    }
    // Size and time both differ from the copy on the right: 18,000 bytes against 16,500, and two
    // hours later. This is the pair with the status different.
    stampedFile(left + QStringLiteral("/budget-2025.xlsx"), QByteArray(18000, 'b'), noon + 7200);
    stampedFile(right + QStringLiteral("/budget-2025.xlsx"), QByteArray(16500, 'b'), noon);
    // Missing on the right inside a folder both sides have, whereas Photos below is missing as a
    // whole folder.
    stampedFile(left + QStringLiteral("/site/logo.svg"), "<svg/>\n", noon);
    for (const char *name : { "Photos/2025/beach.jpg", "Photos/2025/harbour.jpg", "Photos/2025/sunset.jpg" })
        stampedFile(left + QLatin1Char('/') + QLatin1String(name), QByteArray(42000, 'p'), noon);
    stampedFile(right + QStringLiteral("/notes/meeting.txt"), "agenda\n", noon);
    stampedFile(right + QStringLiteral("/old-plan.pdf"), QByteArray(9000, 'o'), noon);

    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    tab.setActivePane(0);
    tab.leftPane()->navigate(QUrl::fromLocalFile(left));
    tab.rightPane()->navigate(QUrl::fromLocalFile(right));
    // Left shows README.md, site, budget-2025.xlsx and Photos; right has notes and old-plan.pdf
    // instead of Photos, which makes five. A new entry at the top of either folder must change
    // these counts, or the wait cannot succeed. Nothing below gives the comparison its folders, so
    // the panes have to show theirs before the tools open.
    waitFor([&] { return tab.leftPane()->items().size() == 4 && tab.rightPane()->items().size() == 5; },
        QStringLiteral("the two folders"));

    Commands::run(CommandID::productivityTools, { tabs });
    ProductivityToolsWindow *tools = nullptr;
    // Looks the window up again on each check and stores it in `tools`; isVisible() is reached
    // only once there is one.
    waitFor([&] { return (tools = window->findChild<ProductivityToolsWindow *>()) && tools->isVisible(); },
        QStringLiteral("the productivity tools"));
    // Identical paths are hidden by default, and the picture is meant to show them too.
    tools->comparison().setShowsIdentical(true);
    tools->comparison().startComparison();
    waitFor([&] { return !tools->comparison().isComparing(); }, QStringLiteral("the comparison"));
    // The end of the comparison does not mean success, so an error stops here with its text
    // instead of ending up in a picture.
    if (tools->comparison().errorMessage())
        fail(*tools->comparison().errorMessage());
    // The model may be done before the window has drawn the result, so each grab has a settle()
    // before it.
    settle();
    grab(*tools, out + QStringLiteral("/productivity-compare-") + suffix + QStringLiteral(".png"));

    // Two groups: the pictures copied twice over and a report saved twice.
    const QString photos = folder.filePath(QStringLiteral("Pictures"));
    // Three files of the same 2,400,000 bytes form the first group; the two reports below form the
    // second.
    for (const char *name : { "Holiday/IMG_0001.jpg", "Holiday/copy of IMG_0001.jpg", "Imports/IMG_0001.jpg" })
        writeFile(photos + QLatin1Char('/') + QLatin1String(name), QByteArray(2'400'000, 'i'));
    for (const char *name : { "Report.pdf", "Downloads/Report (1).pdf" })
        writeFile(photos + QLatin1Char('/') + QLatin1String(name), QByteArray(310'000, 'r'));
    // As large as the pictures above but filled with another byte, so only its contents keep it
    // out of their group.
    writeFile(photos + QStringLiteral("/Holiday/IMG_0002.jpg"), QByteArray(2'400'000, 'j'));
    tools->setTool(ProductivityToolsWindow::Tool::duplicates);
    tools->duplicates().setFolderURL(QUrl::fromLocalFile(photos));
    tools->duplicates().startScan();
    waitFor([&] { return !tools->duplicates().isScanning(); }, QStringLiteral("the duplicate scan"));
    if (tools->duplicates().errorMessage())
        fail(*tools->duplicates().errorMessage());
    settle();
    grab(*tools, out + QStringLiteral("/productivity-duplicates-") + suffix + QStringLiteral(".png"));

    // Saved while the tab still has two panes. The next one is saved with a single pane, so the
    // two workspaces differ, and the dual pane is then put back.
    WorkspaceStore::shared().saveCurrent(QStringLiteral("Website release"));
    tab.setDualPane(false);
    WorkspaceStore::shared().saveCurrent(QStringLiteral("Projects only"));
    tab.setDualPane(true);
    tools->setTool(ProductivityToolsWindow::Tool::workspaces);
    // Only typed into the field and not saved, so the picture shows a name being entered beside
    // the two saved workspaces.
    tools->workspacePane()->nameField()->setText(QStringLiteral("Photo sorting"));
    settle();
    grab(*tools, out + QStringLiteral("/productivity-workspaces-") + suffix + QStringLiteral(".png"));
    // The productivity tools are closed before the storage utilities open.
    tools->reject();

    // A scanned folder with a few folders and files, and an archive whose member climbs out.
    const QString scanned = folder.filePath(QStringLiteral("Scanned"));
    // The sizes are uneven on purpose of the picture: the two videos make 5,000,000 of 6,604,000
    // bytes, about three quarters, and readme.md only 2,000.
    for (const auto &[name, size] :
        { std::pair { "Videos/holiday.mp4", 3'200'000 }, std::pair { "Videos/concert.mp4", 1'800'000 },
            std::pair { "Documents/thesis.pdf", 640'000 }, std::pair { "Documents/notes.txt", 12'000 },
            std::pair { "Music/album.flac", 950'000 }, std::pair { "readme.md", 2'000 } })
        writeFile(scanned + QLatin1Char('/') + QLatin1String(name), QByteArray(size, 's'));
    const QString archive = folder.filePath(QStringLiteral("release.zip"));
    // The last name leads out of the folder the archive would be unpacked into, which gives the
    // inspector its unsafe member; the other three are ordinary.
    writeZip(archive,
        { { "release/", {} }, { "release/readme.txt", "read me" }, { "release/app.bin", QByteArray(4000, 'a') },
            { "../escape.sh", "#!/bin/sh" } });
    StorageUtilitiesWindow *storage = StorageUtilitiesWindow::present(
        window, QUrl::fromLocalFile(scanned), QUrl::fromLocalFile(archive), tabs.activePane());
    storage->resize(1100, 760);
    storage->setMode(StorageUtilitiesWindow::Mode::storage);
    // No scan is started by a call here: the mode is set and the result awaited. Asking for a
    // result as well as for the end keeps an empty window out of the picture.
    waitFor([&] { return storage->storageModel().result() && !storage->storageModel().isScanning(); },
        QStringLiteral("the storage scan"));
    settle();
    grab(*storage, out + QStringLiteral("/storage-analyzer-") + suffix + QStringLiteral(".png"));
    storage->setMode(StorageUtilitiesWindow::Mode::archive);
    // The archive has to be inspected by an explicit call after its mode is set.
    storage->archiveModel().inspect();
    // Both conditions are needed, since an inspection that ended without a result leaves nothing
    // to show.
    waitFor([&] { return !storage->archiveModel().isInspecting() && storage->archiveModel().inspection(); },
        QStringLiteral("the archive inspection"));
    settle();
    grab(*storage, out + QStringLiteral("/storage-archive-") + suffix + QStringLiteral(".png"));
    storage->reject();
    return 0;
}
