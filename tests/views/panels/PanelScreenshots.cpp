// Saves screenshots of a pane's details column and batch rename sheet for scripts/screenshots:
//   panel_screenshots <output folder>
// A window with one pane on a folder of real files, its details column shown: a text file with
// its inline preview (info-panel-text.png), a folder after "Calculate Folder Size"
// (info-panel-folder.png), a flagged script (info-panel-risky.png), a photo with its camera data
// (info-panel-photo.png); then three photos selected and the batch rename sheet replacing "IMG" by
// "Trip" (batch-rename.png).
#include "pane/PaneViewModel.h"
#include "support/PhotoFixtures.h"
#include "support/ScreenshotSupport.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/dialogs/BatchRenameSheet.h"
#include "views/pane/previews/FileInfoPanel.h"
#include "views/pane/previews/InlineFilePreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace ScreenshotSupport;

namespace {

// A harbour at dusk, 1200 × 800, with the camera data a phone would store.
void writePhoto(const QString &path)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 520);
    sky.setColorAt(0, QColor(38, 62, 120));
    sky.setColorAt(1, QColor(244, 160, 96));
    painter.fillRect(0, 0, 1200, 520, sky);
    QLinearGradient sea(0, 520, 0, 800);
    sea.setColorAt(0, QColor(40, 96, 128));
    sea.setColorAt(1, QColor(12, 40, 64));
    painter.fillRect(0, 520, 1200, 280, sea);
    painter.setBrush(QColor(255, 214, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(820, 470), 70, 70);
    painter.end();
    if (!image.save(path, "jpg"))
        fail(QStringLiteral("cannot write ") + path);
    PhotoFixtures::writeExifTags(path, [](Exiv2::ExifData &exif) {
        exif["Exif.Image.Make"] = std::string("Acme");
        exif["Exif.Image.Model"] = std::string("Acme Z9");
        exif["Exif.Photo.LensModel"] = std::string("Acme 50mm f/1.8");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2023:07:14 18:05:09");
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        Exiv2::UShortValue speeds;
        speeds.read("200");
        exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &speeds);
    });
}

QUrl url(const QString &folder, const char *name)
{
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

int main(int argc, char **argv)
{
    PaneScene scene(argc, argv);
    const QString &out = scene.outputFolder();
    QTemporaryDir files;
    const QString trip = files.filePath(QStringLiteral("Trip"));
    for (const char *name : { "IMG_0042.JPG", "IMG_0043.JPG", "IMG_0044.JPG" })
        writeFile(trip + QLatin1Char('/') + QLatin1String(name), QByteArray(240000, 'j'));
    writeFile(trip + QStringLiteral("/itinerary.md"),
        "# Coast trip\n\n- Day 1: drive north, stop at the lighthouse\n- Day 2: harbour walk\n"
        "- Day 3: ferry to the island\n\nPack: charger, walking shoes, rain jacket.\n");
    writeFile(trip + QStringLiteral("/Receipts/hotel.pdf"), QByteArray(52000, 'r'));
    writeFile(trip + QStringLiteral("/Receipts/ferry.pdf"), QByteArray(18000, 'f'));
    writeFile(trip + QStringLiteral("/Receipts/.index"), QByteArray(9000, 'h'));
    writePhoto(trip + QStringLiteral("/harbour.jpg"));
    const QString script = writeFile(trip + QStringLiteral("/install.sh"), "#!/bin/sh\necho hello\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    // Downloaded, as a browser marks it: an executable script from the web is flagged.
    const QByteArray origin = "https://example.com/install.sh";
    if (::setxattr(QFile::encodeName(script).constData(), "user.xdg.origin.url", origin.constData(), origin.size(), 0)
        != 0)
        fail(QStringLiteral("cannot mark the script as downloaded"));

    PaneViewModel &pane = scene.pane();
    pane.navigate(QUrl::fromLocalFile(trip));
    waitFor([&] { return pane.items().size() == 7; }, QStringLiteral("the listing"));
    pane.setShowInfoPanel(true);

    FilePaneView *view = &scene.show(QSize(980, 640));
    const QWidget &window = scene.window();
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

    pane.setSelection({ url(trip, "harbour.jpg") });
    waitFor([&] { return panel.photoMetadata().has_value(); }, QStringLiteral("the photo metadata"));
    settle(300);
    // The foot of the picture, then the rows down to the camera data.
    scroll->setValue(110);
    settle();
    grab(window, out + QStringLiteral("/info-panel-photo.png"));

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
