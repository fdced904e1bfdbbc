#include "views/pane/gallery/GalleryView.h"

#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/bars/PaneStatusBar.h"

#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/gallery/GalleryImageCache.h"
#include "pane/gallery/GalleryImageEditor.h"
#include "views/pane/gallery/GalleryCropSheet.h"
#include "views/pane/gallery/GalleryFilmstrip.h"
#include "views/pane/gallery/GalleryMainPreview.h"
#include "views/pane/previews/FileInfoPanel.h"
#include "views/window/SidebarView.h"

#include "pane/gallery/GalleryFixtures.h"
#include "support/FileDialogDriver.h"
#include "support/HeifFixtures.h"
#include "support/MainWindowShell.h"
#include "support/PaintedText.h"
#include "support/TestSupport.h"
#include "views/pane/PaneViewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

#include <malloc.h>

using namespace GalleryFixtures;

namespace {

QUrl urlIn(const TempTree &tree, const QString &name)
{
    return QUrl::fromLocalFile(tree.path(name));
}

QString savePicture(TempTree &tree, const QString &name, QSize size = { 400, 200 })
{
    const QString path = tree.path(name);
    if (!fourColours(size.width(), size.height()).save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The texts of the visible labels under `widget`.
QStringList visibleTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&widget) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// A pane on a folder of the test's own, shown as a gallery in a window.
struct Gallery {
    TempTree tree;
    std::unique_ptr<PaneViewModel> pane;
    std::unique_ptr<GalleryView> view;

    void show(qsizetype count)
    {
        pane = std::make_unique<PaneViewModel>();
        pane->navigate(QUrl::fromLocalFile(tree.path()));
        if (!waitUntil([&] { return pane->items().size() == count; }))
            qFatal("the folder was not listed");
        view = std::make_unique<GalleryView>(*pane);
        view->resize(900, 700);
        view->show();
    }

    GalleryMainPreview &preview() const { return *view->preview(); }
    bool waitForPicture() const
    {
        return waitUntil([&] { return preview().content() == GalleryMainPreview::Content::image; });
    }
    QToolButton *button(const char *help) const { return preview().toolbarButton(QString::fromLatin1(help)); }
};

} // namespace

TEST(GalleryView, WithNothingSelectedTheFirstPictureIsCurrentAndSteppingSelectsOne)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("a.png"));
    gallery.tree.writeFile(QStringLiteral("b.txt"), "x");
    savePicture(gallery.tree, QStringLiteral("c.JPG"));
    gallery.tree.writeFile(QStringLiteral("d.pdf"), "%PDF-1.4");
    gallery.tree.writeFile(QStringLiteral("e.tif"), "x");
    gallery.show(5);
    GalleryView &view = *gallery.view;
    QSignalSpy anchors(&view, &GalleryView::selectionAnchorChosen);

    EXPECT_EQ(gallery.preview().item()->name, QStringLiteral("a.png"));
    EXPECT_TRUE(gallery.pane->selection().isEmpty());
    EXPECT_EQ(view.positionText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(view.shownSymbol(), QStringLiteral("photo"));
    EXPECT_FALSE(view.previousButton()->isEnabled());
    EXPECT_TRUE(view.nextButton()->isEnabled());
    EXPECT_EQ(view.previousButton()->toolTip(), QStringLiteral("Previous photo"));
    GalleryFilmstripModel &cells = view.filmstrip()->filmstripModel();
    ASSERT_EQ(cells.rowCount(), 3);
    EXPECT_TRUE(cells.isCurrent(0));

    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_TRUE(gallery.pane->selection().isEmpty());
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(gallery.pane->selection(), QSet<QUrl>({ urlIn(gallery.tree, "c.JPG") }));
    EXPECT_EQ(gallery.preview().item()->name, QStringLiteral("c.JPG"));
    EXPECT_TRUE(cells.isCurrent(1));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.shownSymbol(), QStringLiteral("doc.richtext"));
    EXPECT_EQ(view.positionText(), QStringLiteral("3 of 3"));
    EXPECT_FALSE(view.nextButton()->isEnabled());
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(gallery.pane->selection(), QSet<QUrl>({ urlIn(gallery.tree, "d.pdf") }));
    view.previousButton()->click();
    EXPECT_EQ(gallery.pane->selection(), QSet<QUrl>({ urlIn(gallery.tree, "c.JPG") }));
    EXPECT_EQ(anchors.count(), 3);

    // A click on a cell selects its item alone.
    gallery.pane->setSelection({ urlIn(gallery.tree, "b.txt"), urlIn(gallery.tree, "c.JPG") });
    const QRect first = view.filmstrip()->visualRect(cells.index(0));
    QTest::mouseClick(view.filmstrip()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(gallery.pane->selection(), QSet<QUrl>({ urlIn(gallery.tree, "a.png") }));
    EXPECT_EQ(anchors.last().first().toUrl(), urlIn(gallery.tree, "a.png"));
}

TEST(GalleryView, AFolderWithoutVisualFilesShowsTheEmptyState)
{
    Gallery gallery;
    gallery.tree.writeFile(QStringLiteral("notes.txt"), "x");
    gallery.tree.writeFile(QStringLiteral("scan.tif"), "x");
    gallery.tree.makeFolder(QStringLiteral("album.jpg"));
    gallery.show(3);
    EXPECT_TRUE(gallery.view->emptyState()->isVisible());
    EXPECT_FALSE(gallery.view->filmstrip()->isVisible());
    EXPECT_FALSE(gallery.view->nextButton()->isVisible());
    EXPECT_TRUE(visibleTexts(*gallery.view->emptyState()).contains(QStringLiteral("No visual files in this folder")));
}

TEST(GalleryView, ZoomStopsAtItsBoundsAndEditsBringTheirButtons)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("beach.png"));
    savePicture(gallery.tree, QStringLiteral("forest.png"));
    gallery.show(2);
    ASSERT_TRUE(gallery.waitForPicture());
    GalleryMainPreview &preview = gallery.preview();
    EXPECT_TRUE(preview.showsToolbar());
    EXPECT_EQ(preview.zoomText(), QStringLiteral("100%"));
    for (int i = 0; i < 12; ++i)
        gallery.button("Zoom in")->click();
    EXPECT_EQ(preview.zoomText(), QStringLiteral("400%"));
    gallery.button("Zoom in")->click();
    EXPECT_EQ(preview.zoom(), 4.0);
    for (int i = 0; i < 16; ++i)
        gallery.button("Zoom out")->click();
    EXPECT_EQ(preview.zoomText(), QStringLiteral("25%"));

    QToolButton *reset = gallery.button("Reset edits");
    QToolButton *save = gallery.button("Save edited copy");
    EXPECT_FALSE(reset->isVisibleTo(&preview) || save->isVisibleTo(&preview));
    for (int i = 0; i < 4; ++i) {
        gallery.button("Rotate right")->click();
        EXPECT_EQ(reset->isVisibleTo(&preview), i < 3);
        EXPECT_EQ(save->isVisibleTo(&preview), i < 3);
    }
    gallery.button("Flip vertically")->click();
    EXPECT_TRUE(preview.editor().hasEdits());

    // Another file starts over: no edits, 100%.
    gallery.view->step(+1);
    EXPECT_EQ(preview.item()->name, QStringLiteral("forest.png"));
    EXPECT_FALSE(preview.editor().hasEdits());
    EXPECT_EQ(preview.zoomText(), QStringLiteral("100%"));
    ASSERT_TRUE(gallery.waitForPicture());
}

// A narrow preview, as a dual pane beside the details column gives it, wraps the toolbar into rows
// instead of cutting off its outer buttons.
TEST(GalleryView, ANarrowPreviewWrapsItsToolbarAndShowsEveryButton)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("beach.png"));
    gallery.show(1);
    ASSERT_TRUE(gallery.waitForPicture());
    gallery.button("Rotate right")->click(); // Reset and Save join the bar
    GalleryMainPreview &preview = gallery.preview();
    QWidget *bar = gallery.button("Crop")->parentWidget();
    int oneRowHeight = 0;
    for (const int width : { 900, 260, 160 }) {
        gallery.view->resize(width, 700);
        ASSERT_TRUE(waitUntil([&] { return preview.width() <= width; }));
        if (oneRowHeight == 0)
            oneRowHeight = bar->height();
        else
            EXPECT_GT(bar->height(), oneRowHeight);
        const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
        ASSERT_EQ(buttons.size(), 9);
        for (const QToolButton *button : buttons) {
            ASSERT_TRUE(button->isVisibleTo(&preview)) << button->toolTip().toStdString();
            const QRect shown(button->mapTo(&preview, QPoint()), button->size());
            EXPECT_TRUE(preview.rect().contains(shown)) << button->toolTip().toStdString() << " at width " << width;
        }
    }
}

// A portrait picture in a dual pane's narrow preview fits the room above the edit toolbar: the bar,
// wrapped into rows there, covers none of it, whatever the edits make of the bar.
TEST(GalleryView, ThePictureLiesAboveTheEditToolbar)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("portrait.png"), { 300, 600 });
    gallery.show(1);
    ASSERT_TRUE(gallery.waitForPicture());
    GalleryMainPreview &preview = gallery.preview();
    QWidget *bar = gallery.button("Crop")->parentWidget();
    const auto pictureArea = [&] {
        QRectF area;
        for (const PaintedPicture &picture : paintedContent(preview).pictures) {
            if (picture.area.width() * picture.area.height() > area.width() * area.height())
                area = picture.area;
        }
        return area;
    };
    for (const int width : { 900, 420, 300 }) {
        for (const bool edited : { false, true }) {
            SCOPED_TRACE(QStringLiteral("%1 wide%2")
                             .arg(width)
                             .arg(edited ? QStringLiteral(", edited") : QString())
                             .toStdString());
            if (edited != preview.editor().hasEdits())
                gallery.button(edited ? "Flip horizontally" : "Reset edits")->click();
            gallery.view->resize(width, 700);
            ASSERT_TRUE(waitUntil([&] { return preview.width() <= width && bar->isVisible(); }));
            QApplication::processEvents();
            const QRectF picture = pictureArea();
            ASSERT_FALSE(picture.isEmpty());
            const QRectF toolbar(bar->mapTo(preview.window(), QPoint()), bar->size());
            EXPECT_FALSE(picture.intersects(toolbar)) << picture.bottom() << " over the bar's top " << toolbar.top();
            // The picture still takes the room it has: it is not shrunk to nothing.
            EXPECT_GT(picture.height(), 150);
        }
    }
}

TEST(GalleryView, RiskyServerAndUndecodableFilesShowNoToolbar)
{
    Gallery gallery;
    // Executable and downloaded: flagged.
    const QString risky = savePicture(gallery.tree, QStringLiteral("risky.png"));
    QFile::setPermissions(risky, QFile::permissions(risky) | QFile::ExeOwner);
    ASSERT_TRUE(markDownloaded(risky));
    gallery.tree.writeFile(QStringLiteral("broken.png"), "not a picture");
    gallery.tree.writeFile(QStringLiteral("movie.mkv"), "not a film");
    gallery.show(3);
    GalleryMainPreview &preview = gallery.preview();
    GalleryFilmstripModel &cells = gallery.view->filmstrip()->filmstripModel();

    // broken.png comes first: its load ends without a picture and shows its tile.
    EXPECT_TRUE(waitUntil([&] { return preview.content() == GalleryMainPreview::Content::failed; }));
    EXPECT_FALSE(preview.showsToolbar());
    EXPECT_TRUE(waitUntil([&] { return cells.thumbnail(0).state == GalleryFilmstripThumbnail::State::failed; }));

    gallery.pane->setSelection({ QUrl::fromLocalFile(risky) });
    EXPECT_EQ(preview.content(), GalleryMainPreview::Content::risky);
    EXPECT_TRUE(visibleTexts(preview).contains(QStringLiteral("Preview disabled for a potentially risky file")));
    EXPECT_FALSE(preview.showsToolbar());
    EXPECT_EQ(cells.thumbnail(2).state, GalleryFilmstripThumbnail::State::loading); // never read

    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://ann@127.0.0.1:1/srv/beach.png")),
        QStringLiteral("beach.png"), false, false, 10, QDateTime::currentDateTimeUtc(), 0644);
    preview.showItem(remote, 1);
    EXPECT_EQ(preview.content(), GalleryMainPreview::Content::sftp);
    EXPECT_TRUE(
        visibleTexts(preview).contains(QStringLiteral("Preview is available after downloading this SFTP file")));
    EXPECT_FALSE(preview.showsToolbar());
}

// Phones' photos decode like any picture and can be edited; a damaged one shows its tile.
TEST(GalleryView, AHEICPhotoShowsUprightWithItsToolbarAndADamagedOneItsTile)
{
    Gallery gallery;
    const QString photo = gallery.tree.path(QStringLiteral("IMG_0008.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(photo, fourColours(400, 200), 6));
    gallery.tree.writeFile(
        QStringLiteral("damaged.heic"), gallery.tree.read(QStringLiteral("IMG_0008.HEIC")).left(400));
    gallery.show(2);
    GalleryMainPreview &preview = gallery.preview();
    GalleryFilmstripModel &cells = gallery.view->filmstrip()->filmstripModel();

    EXPECT_TRUE(waitUntil([&] { return preview.content() == GalleryMainPreview::Content::failed; }));
    EXPECT_FALSE(preview.showsToolbar());
    EXPECT_TRUE(waitUntil([&] { return cells.thumbnail(0).state == GalleryFilmstripThumbnail::State::failed; }));

    gallery.pane->setSelection({ QUrl::fromLocalFile(photo) });
    ASSERT_TRUE(gallery.waitForPicture());
    EXPECT_EQ(preview.preview().size(), QSize(200, 400));
    EXPECT_EQ(quadrants(preview.preview()), QList<QColor>({ blue, red, yellow, green }));
    EXPECT_TRUE(preview.showsToolbar());
    ASSERT_TRUE(waitUntil([&] { return cells.thumbnail(1).state == GalleryFilmstripThumbnail::State::loaded; }));
    EXPECT_EQ(quadrants(cells.thumbnail(1).image), QList<QColor>({ blue, red, yellow, green }));
}

TEST(GalleryView, APDFGetsAPictureButNoToolbar)
{
    Gallery gallery;
    {
        QPdfWriter writer(gallery.tree.path(QStringLiteral("report.pdf")));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::blue);
    }
    gallery.show(1);
    ASSERT_TRUE(gallery.waitForPicture());
    EXPECT_FALSE(gallery.preview().showsToolbar());
    EXPECT_EQ(gallery.view->shownSymbol(), QStringLiteral("doc.richtext"));
}

TEST(GalleryView, ALateThumbnailNeverLandsOnAnotherRevision)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("a.png"));
    gallery.show(1);
    GalleryFilmstripModel &cells = gallery.view->filmstrip()->filmstripModel();
    EXPECT_EQ(cells.thumbnail(0).state, GalleryFilmstripThumbnail::State::loading);
    // The listing is read again before the answer arrives: the old answer is dropped and the
    // cell asks again under the new revision.
    gallery.tree.writeFile(QStringLiteral("a.png"), "now broken");
    const qint64 revision = gallery.pane->contentsRevision();
    gallery.pane->reload();
    ASSERT_TRUE(waitUntil([&] { return gallery.pane->contentsRevision() > revision; }));
    EXPECT_TRUE(waitUntil([&] { return cells.thumbnail(0).state == GalleryFilmstripThumbnail::State::failed; }));
}

TEST(GalleryView, TheFilmstripSpinnerTurnsWhileThumbnailsLoadAndStopsWhenTheyEnd)
{
    // The ring turns: two frames of a loading cell differ.
    const auto frame = [](int angle) {
        QImage image(GalleryFilmstripThumbnail::size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        GalleryFilmstripThumbnail {}.paint(&painter, QRectF(QPointF(), QSizeF(image.size())), false, angle);
        return image;
    };
    EXPECT_NE(frame(0), frame(GalleryFilmstrip::spinnerStep));
    EXPECT_EQ(frame(0), frame(360));

    Gallery gallery;
    // Large enough that decoding it outlasts a few frames of the spinner.
    savePicture(gallery.tree, QStringLiteral("large.png"), { 5000, 4000 });
    gallery.tree.writeFile(QStringLiteral("broken.png"), "not a picture");
    gallery.show(2);
    GalleryFilmstrip &strip = *gallery.view->filmstrip();
    GalleryFilmstripModel &cells = strip.filmstripModel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.view.get()));
    ASSERT_TRUE(waitUntil([&] { return !cells.isLoading(); }, 30000));
    // A new revision asks again: painting the cells starts their loads, whose answers need the
    // event loop, so they are under way now.
    cells.setItems({ cells.item(0), cells.item(1) }, gallery.pane->contentsRevision() + 1);
    strip.viewport()->repaint();
    EXPECT_TRUE(cells.isLoading());
    EXPECT_TRUE(strip.isSpinning());
    EXPECT_TRUE(waitUntil([&] { return strip.spinnerAngle() != 0 || !strip.isSpinning(); }));
    EXPECT_NE(strip.spinnerAngle(), 0);

    // Both loads end, one with a picture and one without: the spinner stops and stays still.
    ASSERT_TRUE(waitUntil([&] { return !strip.isSpinning(); }, 30000));
    EXPECT_EQ(cells.thumbnail(0).state, GalleryFilmstripThumbnail::State::failed);
    EXPECT_EQ(cells.thumbnail(1).state, GalleryFilmstripThumbnail::State::loaded);
    // Every answer is in, so nothing is left that could start the rings again; only the stopped
    // timer turns them.
    const int stopped = strip.spinnerAngle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cells.isLoading());
    EXPECT_FALSE(strip.isSpinning());
    EXPECT_EQ(strip.spinnerAngle(), stopped);
}

TEST(GalleryView, TheCropSheetChangesTheEditorOnlyOnApply)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("beach.png"));
    gallery.show(1);
    ASSERT_TRUE(gallery.waitForPicture());
    GalleryMainPreview &preview = gallery.preview();

    gallery.button("Crop")->click();
    ASSERT_TRUE(preview.cropSheet());
    GalleryCropSheet *sheet = preview.cropSheet();
    EXPECT_EQ(sheet->cropRect(), QRectF(0, 0, 1, 1));
    sheet->sliders().at(2)->setValue(500); // width 50%
    EXPECT_EQ(sheet->cropRect(), QRectF(0, 0, 0.5, 1));
    EXPECT_EQ(sheet->sliders().at(0)->maximum(), 500); // the left edge may now move by half
    // A drag moves the selection and stops at the picture's right edge.
    GalleryCropCanvas *canvas = sheet->canvas();
    sheet->resize(700, 600);
    sheet->show();
    const QPoint start = canvas->selectionRect().center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    QTest::mouseMove(canvas, start + QPoint(2000, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(2000, 0));
    EXPECT_EQ(sheet->cropRect(), QRectF(0.5, 0, 0.5, 1));
    EXPECT_FALSE(preview.editor().hasEdits());
    for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Apply Crop"))
            button->click();
    }
    EXPECT_EQ(preview.editor().edits().cropRect, QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(preview.editor().displayImage().size(), QSize(200, 200));
    EXPECT_EQ(quadrants(preview.editor().displayImage()), QList<QColor>({ green, green, yellow, yellow }));

    // Reset, then Cancel: the editor keeps its crop.
    ASSERT_TRUE(waitUntil([&] { return !preview.cropSheet(); }));
    gallery.button("Crop")->click();
    sheet = preview.cropSheet();
    for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Reset"))
            button->click();
    }
    EXPECT_EQ(sheet->cropRect(), QRectF(0, 0, 1, 1));
    for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    }
    EXPECT_EQ(preview.editor().edits().cropRect, QRectF(0.5, 0, 0.5, 1));
}

TEST(GalleryView, SavingAnEditedCopySelectsItAfterTheReload)
{
    Gallery gallery;
    const QString beach = savePicture(gallery.tree, QStringLiteral("beach.png"));
    const QByteArray original = gallery.tree.read(QStringLiteral("beach.png"));
    gallery.show(1);
    ASSERT_TRUE(gallery.waitForPicture());
    GalleryMainPreview &preview = gallery.preview();
    gallery.button("Rotate right")->click();

    // The message shows from the moment the copy is written until the reload has finished.
    QStringList shownWhenSaved;
    QObject::connect(&preview, &GalleryMainPreview::saved, &preview, [&] { shownWhenSaved = visibleTexts(preview); });
    // The dialog proposes the name; a png name is written as PNG.
    gallery.button("Save edited copy")->click();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(gallery.view->window());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Edited Image"));
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("beach-edited.jpg"));
    EXPECT_EQ(dialog->nameFilters().size(), 2);
    EXPECT_TRUE(dialog->nameFilters().first().contains(QStringLiteral("*.jpg")));
    FileDialogDriver::typeAndReturn(*dialog, gallery.tree.path(QStringLiteral("beach-copy.png")));

    ASSERT_TRUE(waitUntil([&] { return !shownWhenSaved.isEmpty(); }));
    EXPECT_TRUE(shownWhenSaved.contains(QStringLiteral("Saved beach-copy.png")));
    // The reload selects the copy, which becomes current, with no edits and no message.
    ASSERT_TRUE(waitUntil([&] { return preview.item() && preview.item()->name == QStringLiteral("beach-copy.png"); }));
    EXPECT_EQ(gallery.pane->selection(), QSet<QUrl>({ urlIn(gallery.tree, "beach-copy.png") }));
    EXPECT_FALSE(preview.saveMessage());
    EXPECT_FALSE(preview.editor().hasEdits());
    ASSERT_TRUE(gallery.waitForPicture());
    EXPECT_EQ(QImageReader(gallery.tree.path(QStringLiteral("beach-copy.png"))).format(), "png");
    EXPECT_EQ(quadrants(preview.preview()), QList<QColor>({ blue, red, yellow, green }));
    EXPECT_EQ(gallery.tree.read(QStringLiteral("beach.png")), original);

    // A source that can no longer be read: the failure shows above the toolbar.
    gallery.pane->setSelection({ QUrl::fromLocalFile(beach) });
    ASSERT_TRUE(gallery.waitForPicture());
    gallery.button("Flip horizontally")->click();
    gallery.tree.writeFile(QStringLiteral("beach.png"), "damaged");
    gallery.button("Save edited copy")->click();
    dialog = FileDialogDriver::waitForDialog(gallery.view->window());
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("beach-edited"));
    FileDialogDriver::acceptButton(*dialog)->click();
    EXPECT_TRUE(waitUntil([&] { return preview.saveMessage() == QStringLiteral("Could not save edited image"); }));
    EXPECT_FALSE(preview.isSaving());
    EXPECT_FALSE(gallery.tree.exists(QStringLiteral("beach-edited.jpg")));
    EXPECT_EQ(gallery.tree.read(QStringLiteral("beach.png")), "damaged");
}

namespace {

// The dialog the Save button opens over the gallery, once the current picture has an edit.
QFileDialog *openSaveDialog(Gallery &gallery)
{
    gallery.button("Rotate right")->click();
    gallery.button("Save edited copy")->click();
    return FileDialogDriver::waitForDialog(gallery.view->window());
}

} // namespace

// The picture's own name, or a link to it, or a name the gallery completes to it, is refused in the
// dialog with the reason, and the dialog stays open for another name.
TEST(GalleryView, SaveAsRefusesThePicturesOwnNameInTheDialog)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("beach.png"));
    const QByteArray original = gallery.tree.read(QStringLiteral("beach.png"));
    gallery.tree.makeLink(QStringLiteral("shortcut.png"), gallery.tree.path(QStringLiteral("beach.png")));
    gallery.show(2);
    gallery.pane->setSelection({ urlIn(gallery.tree, "beach.png") });
    ASSERT_TRUE(gallery.waitForPicture());
    QPointer<QFileDialog> dialog = openSaveDialog(gallery);
    ASSERT_TRUE(dialog);
    const auto refusal = [](const char *name) {
        return QStringLiteral("The edited copy cannot replace “%1”, the picture it is made from. Choose another name.")
            .arg(QLatin1String(name))
            .toStdString();
    };
    EXPECT_EQ(
        FileDialogDriver::typeAndAnswer(*dialog, gallery.tree.path(QStringLiteral("beach.png")), QStringLiteral("OK"))
            .toStdString(),
        refusal("beach.png"));
    EXPECT_EQ(
        FileDialogDriver::typeAndAnswer(*dialog, QStringLiteral("shortcut.png"), QStringLiteral("OK")).toStdString(),
        refusal("shortcut.png"));
    // Under the PNG type, "beach" is written as beach.png.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(types);
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(dialog->selectedNameFilter(), QStringLiteral("PNG (*.png)"));
    EXPECT_EQ(FileDialogDriver::typeAndAnswer(*dialog, QStringLiteral("beach"), QStringLiteral("OK")).toStdString(),
        refusal("beach.png"));
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_FALSE(gallery.preview().isSaving());
    EXPECT_FALSE(gallery.preview().saveMessage());

    // Another name is taken at once.
    QSignalSpy saved(&gallery.preview(), &GalleryMainPreview::saved);
    FileDialogDriver::typeAndReturn(*dialog, QStringLiteral("beach-rotated"));
    ASSERT_TRUE(saved.wait(30000));
    EXPECT_EQ(saved.takeFirst().at(0).toUrl(), urlIn(gallery.tree, "beach-rotated.png"));
    EXPECT_EQ(QImageReader(gallery.tree.path(QStringLiteral("beach-rotated.png"))).format(), "png");
    EXPECT_EQ(gallery.tree.read(QStringLiteral("beach.png")), original);
}

// The gallery completes a name without a picture's extension ("beach.v2" is written as
// beach.v2.jpg): an existing file under the completed name is replaced only once the user agrees
// to replace that very name.
TEST(GalleryView, SaveAsAsksBeforeReplacingTheNameItCompletes)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("beach.png"));
    gallery.tree.writeFile(QStringLiteral("beach.v2.jpg"), "keep me");
    gallery.tree.writeFile(QStringLiteral("beach.v3.jpg"), "old copy");
    gallery.show(3);
    const auto saveOnceMore = [&]() -> QFileDialog * {
        gallery.pane->setSelection({ urlIn(gallery.tree, "beach.png") });
        if (!waitUntil([&] { return gallery.preview().item() && gallery.preview().item()->name == "beach.png"; })
            || !gallery.waitForPicture())
            return nullptr;
        return openSaveDialog(gallery);
    };
    QSignalSpy saved(&gallery.preview(), &GalleryMainPreview::saved);
    const auto savedAs = [&](const char *name) {
        return (!saved.isEmpty() || saved.wait(30000)) && saved.takeFirst().at(0).toUrl() == urlIn(gallery.tree, name);
    };
    const QByteArray jpegSignature = QByteArray::fromHex("ffd8ff");

    QPointer<QFileDialog> dialog = saveOnceMore();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(
        FileDialogDriver::typeAndAnswer(*dialog, QStringLiteral("beach.v2"), QStringLiteral("Cancel")).toStdString(),
        "“beach.v2.jpg” already exists. Do you want to replace it?");
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(gallery.tree.read(QStringLiteral("beach.v2.jpg")), "keep me");
    EXPECT_FALSE(gallery.preview().isSaving());

    EXPECT_EQ(
        FileDialogDriver::typeAndAnswer(*dialog, QStringLiteral("beach.v2"), QStringLiteral("Replace")).toStdString(),
        "“beach.v2.jpg” already exists. Do you want to replace it?");
    ASSERT_TRUE(savedAs("beach.v2.jpg"));
    EXPECT_EQ(gallery.tree.read(QStringLiteral("beach.v2.jpg")).first(3), jpegSignature);
    EXPECT_FALSE(gallery.tree.exists(QStringLiteral("beach.v2")));

    // A name typed with its extension is the one asked about.
    dialog = saveOnceMore();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(FileDialogDriver::typeAndAnswer(*dialog, QStringLiteral("beach.v3.jpg"), QStringLiteral("Replace"))
                  .toStdString(),
        "“beach.v3.jpg” already exists. Do you want to replace it?");
    ASSERT_TRUE(savedAs("beach.v3.jpg"));
    EXPECT_EQ(gallery.tree.read(QStringLiteral("beach.v3.jpg")).first(3), jpegSignature);
}

// The message above the toolbar is never cut: its chip holds the whole text, in English and in
// Malay, inside the preview and clear of the chevrons over the preview's sides, also in a preview
// as narrow as a pane beside the info panel leaves it (where the chevron once covered its end).
TEST(GalleryView, TheSaveMessageChipHoldsItsWholeText)
{
    Gallery gallery;
    savePicture(gallery.tree, QStringLiteral("beach.png"));
    gallery.tree.writeFile(QStringLiteral("a-file"), "not a folder");
    gallery.show(2);
    gallery.pane->setSelection({ urlIn(gallery.tree, "beach.png") });
    ASSERT_TRUE(gallery.waitForPicture());
    GalleryMainPreview &preview = gallery.preview();
    QTranslator malay;
    ASSERT_TRUE(malay.load(QStringLiteral(":/i18n/corvalent_ms.qm")));
    // A folder that cannot exist: the write fails.
    const auto failedWith = [&](const QString &message) {
        QFileDialog *dialog = openSaveDialog(gallery);
        if (!dialog)
            return false;
        FileDialogDriver::typeAndReturn(*dialog, gallery.tree.path(QStringLiteral("a-file/copy.jpg")));
        return waitUntil([&] { return preview.saveMessage() == message; });
    };
    const auto inWindow
        = [](const QWidget *widget) { return QRectF(widget->mapTo(widget->window(), QPoint()), widget->size()); };
    for (const char *language : { "en", "ms" }) {
        const bool inMalay = QByteArrayView(language) == "ms";
        if (inMalay)
            QCoreApplication::installTranslator(&malay);
        const auto english = qScopeGuard([&] { QCoreApplication::removeTranslator(&malay); });
        const QString expected = inMalay ? QStringLiteral("Tidak dapat menyimpan imej yang disunting")
                                         : QStringLiteral("Could not save edited image");
        gallery.view->resize(900, 700);
        ASSERT_TRUE(failedWith(expected)) << language;
        QLabel *chip = nullptr;
        for (QLabel *label : preview.findChildren<QLabel *>()) {
            if (label->isVisibleTo(&preview) && label->text() == expected)
                chip = label;
        }
        ASSERT_TRUE(chip) << language;
        for (const QSize size : { QSize(900, 700), QSize(280, 420) }) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 x %3")
                             .arg(QLatin1String(language))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            gallery.view->resize(size);
            QCoreApplication::processEvents(); // the layout's pending resize of the preview
            ASSERT_EQ(preview.width(), size.width());
            EXPECT_TRUE(preview.rect().contains(chip->geometry()));
            for (const QToolButton *chevron : { gallery.view->previousButton(), gallery.view->nextButton() })
                EXPECT_FALSE(inWindow(chip).intersects(inWindow(chevron))) << chevron->toolTip().toStdString();
            // Every word painted, each line inside the chip.
            QStringList painted;
            for (const PaintedRun &run : paintedContent(*chip).runs) {
                painted << run.text.trimmed();
                EXPECT_TRUE(inWindow(chip).contains(run.area)) << run.text.toStdString();
            }
            EXPECT_EQ(painted.join(QLatin1Char(' ')), expected);
            if (painted.size() == 1) {
                const QFontMetrics metrics(chip->font());
                EXPECT_GE(chip->contentsRect().width(), metrics.horizontalAdvance(expected));
            }
        }
    }
}

TEST(GalleryPane, TheGalleryButtonShowsTheGalleryWithItsInfoPanel)
{
    TabsFixture shell;
    shell.tree.makeFolder(QStringLiteral("photos"));
    savePicture(shell.tree, QStringLiteral("photos/a.png"));
    savePicture(shell.tree, QStringLiteral("photos/b.png"));
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("photos")), 2));
    QWidget window;
    auto *view = new FilePaneView(shell.left(), true, true, false, false, {}, &window, &shell.tabs);
    window.resize(1000, 700);
    window.show();
    shell.left().setShowInfoPanel(false);

    view->statusBar()->galleryButton()->click();
    EXPECT_EQ(shell.left().viewMode(), ViewMode::gallery);
    EXPECT_TRUE(shell.left().showInfoPanel());
    ASSERT_NE(view->gallery(), nullptr);
    EXPECT_EQ(view->currentPresentation(), view->gallery());
    EXPECT_TRUE(view->gallery()->isVisible());
    EXPECT_EQ(view->statusBar()->galleryButton()->toolTip(), QStringLiteral("Gallery view"));

    // The window's keys reach the gallery: Right steps and sets the anchor for Shift-clicks.
    view->setFocus();
    QTest::keyClick(view->gallery(), Qt::Key_Right);
    const QUrl second = QUrl::fromLocalFile(shell.tree.path(QStringLiteral("photos/b.png")));
    EXPECT_EQ(shell.left().selection(), QSet<QUrl>({ second }));
    EXPECT_EQ(view->selectionAnchor(), second);

    // A right click on a cell opens the pane's item menu for that item.
    GalleryFilmstrip *strip = view->gallery()->filmstrip();
    const QPoint point = strip->visualRect(strip->filmstripModel().index(0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, strip->viewport()->mapToGlobal(point));
    QApplication::sendEvent(strip->viewport(), &event);
    QMenu *menu = nullptr;
    for (QMenu *shown : view->findChildren<QMenu *>()) {
        if (shown->isVisible())
            menu = shown;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();

    // The More menu's View picker offers the gallery, checked.
    QMenu more;
    PaneMenus::fillMoreMenu(more, *view);
    QStringList checked;
    for (QAction *action : more.actions()) {
        if (action->text() == QStringLiteral("View")) {
            for (QAction *mode : action->menu()->actions()) {
                if (mode->isChecked())
                    checked << mode->text();
            }
        }
    }
    EXPECT_EQ(checked, QStringList { QStringLiteral("Gallery") });
}

TEST(GalleryView, ALateLoadForAnotherItemIsNotAppliedToTheLargePreview)
{
    Gallery gallery;
    // Decoding the large picture outlasts the small one's.
    savePicture(gallery.tree, QStringLiteral("a-large.png"), { 6000, 4000 });
    savePicture(gallery.tree, QStringLiteral("b-small.png"), { 300, 100 });
    gallery.show(2);
    const QUrl large = urlIn(gallery.tree, "a-large.png");
    const QUrl small = urlIn(gallery.tree, "b-small.png");
    const QString largeKey
        = GalleryImageCache::key(large.toString(QUrl::FullyEncoded), 1400, gallery.pane->contentsRevision());
    ASSERT_FALSE(GalleryImageCache::shared().contains(largeKey));

    // The large picture's load is under way when the small one becomes current.
    EXPECT_EQ(gallery.preview().item()->url(), large);
    gallery.pane->setSelection({ small });
    ASSERT_TRUE(gallery.waitForPicture());
    EXPECT_EQ(gallery.preview().preview().size(), QSize(300, 100));
    // The large picture's answer arrives and is cached, but the preview keeps the small one.
    ASSERT_TRUE(waitUntil([&] { return GalleryImageCache::shared().contains(largeKey); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(gallery.preview().item()->url(), small);
    EXPECT_EQ(gallery.preview().preview().size(), QSize(300, 100));
}

TEST(GalleryPane, AClickOnAFilmstripTileSelectsItsItem)
{
    // Freed memory is overwritten, so an item read after the list holding it was replaced shows at
    // once instead of by chance. Twelve items make the list larger than the allocator's per-thread
    // cache takes, where nothing would be overwritten.
    mallopt(M_PERTURB, 0x5a);
    const auto restore = qScopeGuard([] { mallopt(M_PERTURB, 0); });
    TabsFixture shell;
    shell.tree.makeFolder(QStringLiteral("photos"));
    QStringList names;
    for (char letter = 'a'; letter <= 'l'; ++letter)
        names << QStringLiteral("%1.png").arg(QLatin1Char(letter));
    for (const QString &name : names)
        savePicture(shell.tree, QStringLiteral("photos/") + name, { 640, 480 });
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("photos")), names.size()));
    QWidget window;
    auto *view = new FilePaneView(shell.left(), true, true, false, false, {}, &window, &shell.tabs);
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->statusBar()->galleryButton()->click();
    ASSERT_NE(view->gallery(), nullptr);
    GalleryFilmstrip *strip = view->gallery()->filmstrip();
    ASSERT_TRUE(waitUntil([&] { return !strip->filmstripModel().isLoading(); }, 30000));

    // Each click selects its tile alone, makes it current and the anchor of the next Shift-click.
    for (const int row : { 3, 1, 5 }) {
        const QPoint centre = strip->visualRect(strip->filmstripModel().index(row)).center();
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, centre);
        const QUrl url = QUrl::fromLocalFile(shell.tree.path(QStringLiteral("photos/") + names.at(row)));
        EXPECT_EQ(shell.left().selection(), QSet<QUrl>({ url })) << row;
        EXPECT_EQ(view->selectionAnchor(), url) << row;
        EXPECT_EQ(view->gallery()->preview()->item()->url(), url) << row;
        EXPECT_TRUE(strip->filmstripModel().isCurrent(row)) << row;
    }
}

// At the main window's least size, with two panes, a pane in the gallery keeps its info column
// inside itself: every shown control of the column, the Quick Look button first, lies within the
// pane from left to right.
TEST(GalleryPane, TheInfoColumnLiesWithinANarrowPane)
{
    SidebarView::registerWithWindow();
    MainWindowShell shell;
    shell.tree.makeFolder(QStringLiteral("photos"));
    savePicture(shell.tree, QStringLiteral("photos/a long name for a holiday picture.png"));
    savePicture(shell.tree, QStringLiteral("photos/b.png"));
    ASSERT_TRUE(shell.tab().dualPane());
    PaneViewModel &pane = shell.pane();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("photos")), 2));
    pane.setViewMode(ViewMode::gallery);
    pane.setShowInfoPanel(true);
    shell.window.resize(940, 600);
    ASSERT_EQ(shell.window.size(), QSize(940, 600));
    ASSERT_EQ(shell.window.minimumSize(), QSize(940, 600));
    FilePaneView &view = shell.contentView(pane);
    auto *column = view.findChild<FileInfoPanel *>();
    ASSERT_TRUE(column);
    // The face is built anew as the item's details come in: the button is the one shown once settled.
    const auto shownQuickLook = [&]() -> QPushButton * {
        for (QPushButton *button : column->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == QStringLiteral("Quick Look"))
                return button;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return shownQuickLook() != nullptr; }));
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QPushButton *quickLook = shownQuickLook();
    ASSERT_TRUE(quickLook);

    QStringList outside;
    for (QWidget *part : column->findChildren<QWidget *>()) {
        if (!part->isVisible() || !(qobject_cast<QAbstractButton *>(part) || qobject_cast<QLabel *>(part)))
            continue;
        const QRect place(part->mapTo(&view, QPoint()), part->size());
        const QRect inColumn(part->mapTo(column, QPoint()), part->size());
        if (place.left() < 0 || place.right() > view.width() - 1 || inColumn.left() < 0
            || inColumn.right() > column->width() - 1)
            outside << QStringLiteral("%1 \"%2\" at x %3..%4")
                           .arg(QString::fromLatin1(part->metaObject()->className()), part->property("text").toString())
                           .arg(place.left())
                           .arg(place.right());
    }
    EXPECT_EQ(outside.join(QLatin1Char('\n')).toStdString(), "")
        << "pane " << view.width() << " wide, column " << column->width();
    const QRect columnPlace(column->mapTo(&view, QPoint()), column->size());
    EXPECT_TRUE(view.rect().contains(columnPlace)) << "column at x " << columnPlace.x() << ".." << columnPlace.right();
    const QRect button(quickLook->mapTo(&view, QPoint()), quickLook->size());
    EXPECT_TRUE(view.rect().contains(button)) << button.x() << "," << button.y() << " " << button.width() << "x"
                                              << button.height() << " in " << view.width() << "x" << view.height();
    // The gallery beside it still shows its picture.
    EXPECT_GT(view.gallery()->width(), 100);
}
