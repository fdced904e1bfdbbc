// The gallery in a pane of the main window as it opens on a 1024 × 768 laptop screen
// (laptop-screen.json) with two panes: beside the pane's details column its preview is about as
// narrow as it gets.
#include "views/pane/FilePaneView.h"
#include "views/pane/bars/PaneStatusBar.h"
#include "views/pane/gallery/GalleryMainPreview.h"
#include "views/pane/gallery/GalleryView.h"
#include "views/window/SidebarView.h"

#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/gallery/GalleryImageEditor.h"
#include "views/pane/gallery/GalleryCropSheet.h"

#include "support/FileDialogDriver.h"
#include "support/MainWindowShell.h"
#include "support/PaintedText.h"
#include "support/TestSupport.h"
#include "views/pane/PaneViewFixture.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A landscape as a camera takes it: a sky, a sun and hills, saved as a JPEG.
void writePhoto(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(84, 140, 214));
    sky.setColorAt(1, QColor(255, 214, 153));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 243, 196));
    painter.drawEllipse(QPoint(size.width() * 2 / 3, size.height() / 3), size.width() / 12, size.width() / 12);
    painter.setBrush(QColor(61, 122, 74));
    painter.drawPolygon(
        QPolygon({ { 0, size.height() }, { 0, size.height() * 3 / 4 }, { size.width() / 3, size.height() * 3 / 5 },
            { size.width(), size.height() * 4 / 5 }, { size.width(), size.height() } }));
    painter.end();
    if (!image.save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

QRect inWindow(const QWidget &widget)
{
    return QRect(widget.mapTo(widget.window(), QPoint()), widget.size());
}

std::string described(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

void settle()
{
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// The largest picture the preview paints, in window coordinates.
QRectF shownPicture(GalleryMainPreview &preview)
{
    QRectF area;
    for (const PaintedPicture &picture : paintedContent(preview).pictures) {
        if (picture.area.width() * picture.area.height() > area.width() * area.height())
            area = picture.area;
    }
    return area;
}

} // namespace

// Before and after an edit, at the window's first size: the Previous and Next chevrons lie clear of every button of the
// edit toolbar, each button shows whole and a click at its centre reaches it (a chevron over "Zoom out" once took that
// click and stepped to the previous photo), and the picture keeps a usable size (it once shrank to 22 × 30 pixels).
TEST(GalleryOnALaptopScreen, TheChevronsLeaveTheEditToolbarItsClicksAndThePictureItsRoom)
{
    SidebarView::registerWithWindow();
    MainWindowShell shell;
    ASSERT_EQ(shell.window.screen()->size(), QSize(1024, 768));
    ASSERT_EQ(shell.window.frameGeometry().width(), 1024);
    ASSERT_TRUE(shell.tab().dualPane());
    shell.tree.makeFolder(QStringLiteral("photos"));
    const QStringList names
        = { QStringLiteral("a harbour.jpg"), QStringLiteral("b hills.jpg"), QStringLiteral("c tower.jpg") };
    writePhoto(shell.tree.path(QStringLiteral("photos/") + names[0]), { 1600, 1000 });
    writePhoto(shell.tree.path(QStringLiteral("photos/") + names[1]), { 1600, 1000 });
    writePhoto(shell.tree.path(QStringLiteral("photos/") + names[2]), { 1000, 1500 });
    PaneViewModel &pane = shell.pane();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("photos")), 3));
    // The middle photo: both chevrons step somewhere, so a click either takes shows.
    const QUrl middle = QUrl::fromLocalFile(shell.tree.path(QStringLiteral("photos/") + names[1]));
    pane.setSelection({ middle });
    FilePaneView &view = shell.contentView(pane);
    view.statusBar()->galleryButton()->click();
    ASSERT_TRUE(view.gallery());
    GalleryView &gallery = *view.gallery();
    GalleryMainPreview &preview = *gallery.preview();
    ASSERT_TRUE(waitUntil([&] { return preview.content() == GalleryMainPreview::Content::image; }));
    QWidget *bar = preview.toolbarButton(QStringLiteral("Crop"))->parentWidget();

    // Every shown button of the bar whole, clear of the chevrons, and the widget at its centre and
    // at its corners; the chevrons clear of the whole bar; the picture above it, at its least size.
    const auto checkBar = [&](qsizetype expectedButtons) {
        settle();
        ASSERT_TRUE(bar->isVisible());
        qsizetype shown = 0;
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (!button->isVisible())
                continue;
            ++shown;
            const std::string name = button->toolTip().toStdString();
            const QRect place = inWindow(*button);
            EXPECT_TRUE(inWindow(preview).contains(place)) << name << " at " << described(place);
            for (const QToolButton *chevron : { gallery.previousButton(), gallery.nextButton() })
                EXPECT_FALSE(place.intersects(inWindow(*chevron)))
                    << name << " at " << described(place) << " under " << chevron->toolTip().toStdString() << " at "
                    << described(inWindow(*chevron));
            for (const QPoint point :
                { place.center(), place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight() }) {
                QWidget *hit = shell.window.childAt(point);
                EXPECT_EQ(hit, button) << name << " at " << point.x() << "," << point.y() << " is under "
                                       << (hit ? hit->toolTip().toStdString() : std::string("nothing"));
            }
        }
        EXPECT_EQ(shown, expectedButtons);
        for (const QToolButton *chevron : { gallery.previousButton(), gallery.nextButton() })
            EXPECT_FALSE(inWindow(*chevron).intersects(inWindow(*bar)))
                << chevron->toolTip().toStdString() << " at " << described(inWindow(*chevron)) << " over the bar at "
                << described(inWindow(*bar));
        // The least the picture keeps: 96 pixels along its longer side, the photos being 8 : 5.
        const QRectF picture = shownPicture(preview);
        const qreal longer = std::max(picture.width(), picture.height());
        const qreal shorter = std::min(picture.width(), picture.height());
        EXPECT_GE(longer, 96) << described(picture);
        EXPECT_GE(shorter, 60) << described(picture);
        EXPECT_FALSE(picture.intersects(inWindow(*bar)))
            << described(picture) << " over the bar at " << described(inWindow(*bar));
    };
    // A click where the user sees the button: whatever lies at its centre gets it.
    const auto clickAtCentre = [&](const char *help) {
        SCOPED_TRACE(help);
        settle();
        QToolButton *button = preview.toolbarButton(QString::fromLatin1(help));
        ASSERT_TRUE(button && button->isVisible());
        const QPoint centre = inWindow(*button).center();
        QWidget *hit = shell.window.childAt(centre);
        ASSERT_TRUE(hit);
        QSignalSpy clicked(button, &QToolButton::clicked);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&shell.window, centre));
        EXPECT_EQ(clicked.count(), 1) << "the click went to " << hit->toolTip().toStdString();
        EXPECT_EQ(pane.selection(), QSet<QUrl>({ middle }));
        EXPECT_EQ(preview.item()->url(), middle);
    };

    settle();
    SCOPED_TRACE(QStringLiteral("preview %1 x %2").arg(preview.width()).arg(preview.height()).toStdString());
    // The narrow preview this is about.
    ASSERT_LT(preview.width(), 200);
    checkBar(7);
    clickAtCentre("Zoom out");
    EXPECT_EQ(preview.zoomText(), QStringLiteral("75%"));
    clickAtCentre("Zoom in");
    EXPECT_EQ(preview.zoomText(), QStringLiteral("100%"));
    clickAtCentre("Crop");
    QPointer<GalleryCropSheet> sheet = preview.cropSheet();
    ASSERT_TRUE(sheet);
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));

    // An edit brings Reset and Save into the bar.
    clickAtCentre("Rotate right");
    ASSERT_TRUE(preview.editor().hasEdits());
    checkBar(9);
    for (const char *help : { "Zoom out", "Zoom in", "Flip horizontally", "Flip vertically", "Rotate left" })
        clickAtCentre(help);
    EXPECT_EQ(preview.zoomText(), QStringLiteral("100%"));
    checkBar(9);
    clickAtCentre("Save edited copy");
    QPointer<QFileDialog> dialog = FileDialogDriver::waitForDialog(&shell.window);
    ASSERT_TRUE(dialog);
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    clickAtCentre("Reset edits");
    EXPECT_FALSE(preview.editor().hasEdits());
}
