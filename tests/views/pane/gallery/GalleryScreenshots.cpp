// Saves screenshots of a pane's gallery for scripts/screenshots:
//   gallery_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, puts the active pane on a folder of photos,
// switches it to the gallery with the status bar's button, turns the picture once (so the edit
// toolbar shows Reset and Save) and grabs the window (gallery-<suffix>.png); then it opens the crop
// sheet, narrows the crop and grabs it over the window (gallery-crop-<suffix>.png).
#include "app/CorvalentMainWindow.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "support/ScreenshotSupport.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/bars/PaneStatusBar.h"
#include "views/pane/gallery/GalleryCropSheet.h"
#include "views/pane/gallery/GalleryMainPreview.h"
#include "views/pane/gallery/GalleryView.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ScreenshotSupport;

namespace {

// A landscape of a few shapes, so that turns and crops are easy to see.
void paintPhoto(const QString &path, const QColor &sky, const QColor &ground)
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 1000);
    gradient.setColorAt(0, sky);
    gradient.setColorAt(1, QColor(255, 214, 153));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 243, 196));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(1150, 330), 110, 110);
    painter.setBrush(ground);
    painter.drawPolygon(
        QPolygon({ { 0, 1000 }, { 0, 720 }, { 420, 600 }, { 900, 760 }, { 1600, 580 }, { 1600, 1000 } }));
    painter.end();
    if (!image.save(path))
        fail(QStringLiteral("cannot write ") + path);
}

void save(QWidget &window, const QString &path)
{
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull() || !shot.save(path))
        fail(QStringLiteral("cannot save ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1300, 820));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow &window = running.window();

    QTemporaryDir files;
    const QString photos = files.filePath(QStringLiteral("Holiday"));
    QDir().mkpath(photos);
    paintPhoto(photos + QStringLiteral("/beach.png"), QColor(29, 78, 137), QColor(32, 48, 64));
    paintPhoto(photos + QStringLiteral("/dunes.jpg"), QColor(120, 60, 140), QColor(160, 110, 60));
    paintPhoto(photos + QStringLiteral("/forest.jpg"), QColor(40, 120, 90), QColor(20, 70, 30));
    paintPhoto(photos + QStringLiteral("/harbour.png"), QColor(60, 90, 160), QColor(90, 90, 100));
    QFile notes(photos + QStringLiteral("/notes.txt"));
    if (!notes.open(QIODevice::WriteOnly) || notes.write("packing list\n") < 0)
        fail(QStringLiteral("cannot write the notes"));
    notes.close();

    PaneViewModel &pane = *TabsModel::shared().activePane();
    pane.navigate(QUrl::fromLocalFile(photos));
    waitFor([&] { return pane.items().size() == 5; }, QStringLiteral("the listing"));
    FilePaneView *view = nullptr;
    for (FilePaneView *candidate : window.findChildren<FilePaneView *>()) {
        if (&candidate->vm() == &pane && !candidate->commandBarOnly() && candidate->isVisible())
            view = candidate;
    }
    if (!view)
        fail(QStringLiteral("the pane's view"));
    view->statusBar()->galleryButton()->click();
    waitFor([&] { return view->gallery() && view->gallery()->isVisible(); }, QStringLiteral("the gallery"));
    GalleryMainPreview &preview = *view->gallery()->preview();
    waitFor([&] { return preview.showsToolbar(); }, QStringLiteral("the picture"));
    preview.toolbarButton(GalleryMainPreview::tr("Rotate right"))->click();
    preview.toolbarButton(GalleryMainPreview::tr("Rotate left"))->click();
    preview.toolbarButton(GalleryMainPreview::tr("Flip horizontally"))->click();
    settle(1500);
    save(window, out + QStringLiteral("/gallery-") + suffix + QStringLiteral(".png"));

    preview.toolbarButton(GalleryMainPreview::tr("Crop"))->click();
    waitFor([&] { return preview.cropSheet() && preview.cropSheet()->isVisible(); }, QStringLiteral("the crop sheet"));
    GalleryCropSheet &sheet = *preview.cropSheet();
    sheet.sliders().at(2)->setValue(620);
    sheet.sliders().at(3)->setValue(700);
    sheet.sliders().at(0)->setValue(200);
    sheet.sliders().at(1)->setValue(150);
    settle(1000);
    const QRect area = window.frameGeometry().united(sheet.frameGeometry());
    grab(window, area, out + QStringLiteral("/gallery-crop-") + suffix + QStringLiteral(".png"));
    return 0;
}
