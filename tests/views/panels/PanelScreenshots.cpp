// Saves screenshots of a pane's details column and batch rename sheet for scripts/screenshots:
//   panel_screenshots <output folder>
// A window with one pane on a folder of real files, its details column shown: a text file with
// its inline preview (info-panel-text.png), a folder after "Calculate Folder Size"
// (info-panel-folder.png), a flagged script (info-panel-risky.png); then three photos selected and
// the batch rename sheet replacing "IMG" by "Trip" (batch-rename.png).
#include "core/ExplorerTab.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "support/ScreenshotSupport.h"
#include "views/pane/BatchRenameSheet.h"
#include "views/pane/FileInfoPanel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/InlineFilePreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace ScreenshotSupport;

namespace {

QString write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        fail(QStringLiteral("cannot write ") + path);
    return path;
}

QUrl url(const QString &folder, const char *name)
{
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: panel_screenshots <output folder>"));
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir files;
    const QString trip = files.filePath(QStringLiteral("Trip"));
    for (const char *name : { "IMG_0042.JPG", "IMG_0043.JPG", "IMG_0044.JPG" })
        write(trip + QLatin1Char('/') + QLatin1String(name), QByteArray(240000, 'j'));
    write(trip + QStringLiteral("/itinerary.md"),
        "# Coast trip\n\n- Day 1: drive north, stop at the lighthouse\n- Day 2: harbour walk\n"
        "- Day 3: ferry to the island\n\nPack: charger, walking shoes, rain jacket.\n");
    write(trip + QStringLiteral("/Receipts/hotel.pdf"), QByteArray(52000, 'r'));
    write(trip + QStringLiteral("/Receipts/ferry.pdf"), QByteArray(18000, 'f'));
    write(trip + QStringLiteral("/Receipts/.index"), QByteArray(9000, 'h'));
    const QString script = write(trip + QStringLiteral("/install.sh"), "#!/bin/sh\necho hello\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    // Downloaded, as a browser marks it: an executable script from the web is flagged.
    const QByteArray origin = "https://example.com/install.sh";
    if (::setxattr(QFile::encodeName(script).constData(), "user.xdg.origin.url", origin.constData(), origin.size(), 0)
        != 0)
        fail(QStringLiteral("cannot mark the script as downloaded"));

    QTemporaryDir appFolder;
    RecoveryManager recovery(appFolder.path());
    RecentLocationsStore recents;
    UndoCenter undo;
    TabsModel tabs(recovery, recents, undo, [](const QString &) {});
    PaneViewModel &pane = *tabs.selectedTab()->leftPane();
    pane.navigate(QUrl::fromLocalFile(trip));
    waitFor([&] { return pane.items().size() == 6; }, QStringLiteral("the listing"));
    pane.setShowInfoPanel(true);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvalent pane"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new FilePaneView(pane, true, true, false, false, {}, &window, &tabs);
    layout->addWidget(view);
    window.resize(980, 640);
    window.move(40, 40);
    window.show();
    FileInfoPanel &panel = *view->infoPanel();

    pane.setSelection({ url(trip, "itinerary.md") });
    waitFor([&] { return panel.inlinePreview()->text().has_value() && panel.creationDate().has_value(); },
        QStringLiteral("the text preview"));
    settle();
    grab(window, out + QStringLiteral("/info-panel-text.png"));

    pane.setSelection({ url(trip, "Receipts") });
    waitFor([&] { return panel.folderSizeButton() != nullptr; }, QStringLiteral("the folder face"));
    panel.folderSizeButton()->click();
    waitFor([&] { return panel.folderSummary().has_value(); }, QStringLiteral("the folder size"));
    settle(200);
    // The folder's rows are at the foot of the column.
    QScrollBar *scroll = panel.findChild<QScrollArea *>()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle();
    grab(window, out + QStringLiteral("/info-panel-folder.png"));

    pane.setSelection({ url(trip, "install.sh") });
    settle();
    grab(window, out + QStringLiteral("/info-panel-risky.png"));

    pane.setSelection({ url(trip, "IMG_0042.JPG"), url(trip, "IMG_0043.JPG"), url(trip, "IMG_0044.JPG") });
    settle(200);
    view->beginBatchRename();
    BatchRenameSheet *sheet = view->batchRenameSheet();
    if (!sheet)
        fail(QStringLiteral("the batch rename sheet did not open"));
    sheet->findField()->setText(QStringLiteral("IMG"));
    sheet->replaceField()->setText(QStringLiteral("Trip"));
    settle();
    grab(*sheet, out + QStringLiteral("/batch-rename.png"));
    sheet->reject();
    return 0;
}
