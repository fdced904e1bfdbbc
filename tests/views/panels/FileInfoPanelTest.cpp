#include "views/pane/previews/FileInfoPanel.h"

#include "commands/Commands.h"
#include "core/SuspiciousFileAssessment.h"
#include "core/ViewMode.h"
#include "pane/opening/QuickLookController.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneViewFixture.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/pane/gallery/GalleryView.h"
#include "views/pane/previews/InlineFilePreview.h"
#include "views/pane/previews/QuickLookWindow.h"

#include "remote/RemoteTestSupport.h"
#include "support/PhotoFixtures.h"
#include "support/SshfsMount.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <sys/stat.h>

namespace {

FileItem localItem(const QString &path)
{
    return FileItem::local(path);
}

FileItem remoteItem(const QString &path, bool isDirectory, std::optional<quint32> permissions)
{
    QUrl url(QStringLiteral("sftp://user@127.0.0.1:2222"));
    url.setPath(path);
    return FileItem::remote(url, url.fileName(), isDirectory, false, 120, QDateTime::currentDateTimeUtc(), permissions);
}

// A 640 × 480 JPEG with the camera data of `model` by the maker Acme, shot at 1/250 s, f/1.8 and
// 50 mm, its ISO speed list stored empty.
QString taggedPhoto(TempTree &tree, const QString &name, const std::string &model)
{
    const QString path = tree.path(name);
    EXPECT_TRUE(PhotoFixtures::writePicture(path, { 640, 480 }, "jpg"));
    PhotoFixtures::writeExifTags(path, [&](Exiv2::ExifData &exif) {
        exif["Exif.Image.Make"] = std::string("Acme");
        exif["Exif.Image.Model"] = model;
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2023:07:14 18:05:09");
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        Exiv2::UShortValue noSpeeds;
        exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &noSpeeds);
    });
    return path;
}

bool showsPhotoSection(const FileInfoPanel &panel)
{
    return panel.shownTexts().contains(QStringLiteral("Photo Metadata"));
}

// Lets every load started so far finish and hand its result back, so a result that was going to
// arrive late has arrived (and been dropped or shown) before the test looks.
void settleLoads()
{
    detachedWorkPool().waitForDone();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

TEST(FileInfoPanel, NoneAndSeveralItemsHaveTheirOwnFaces)
{
    TempTree tree;
    int quickLooks = 0;
    FileInfoPanel panel([&] { ++quickLooks; });
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("Select a file to preview it")));
    EXPECT_EQ(panel.quickLookButton(), nullptr);

    panel.setItems({ localItem(tree.writeFile(QStringLiteral("a.txt"), "a")),
        localItem(tree.writeFile(QStringLiteral("b.txt"), "b")) });
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("2 items selected")));
    ASSERT_NE(panel.quickLookButton(), nullptr);
    EXPECT_EQ(panel.quickLookButton()->text(), QStringLiteral("Quick Look Selection"));
    panel.quickLookButton()->click();
    EXPECT_EQ(quickLooks, 1);
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Kind")).has_value());
}

TEST(FileInfoPanel, FolderSizeOnRequestLeavesHiddenFilesOut)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("Album"));
    tree.writeFile(QStringLiteral("Album/one.jpg"), QByteArray(1500, 'x'));
    tree.writeFile(QStringLiteral("Album/sub/two.txt"), QByteArray(500, 'y'));
    tree.writeFile(QStringLiteral("Album/.DS_Store"), QByteArray(9000, 'h'));
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(folder) });

    EXPECT_EQ(panel.rowValue(QStringLiteral("Size")), QStringLiteral("\u2014"));
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Extension")).has_value());
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Contains")).has_value());
    ASSERT_NE(panel.folderSizeButton(), nullptr);
    EXPECT_EQ(panel.folderSizeButton()->text(), QStringLiteral("Calculate Folder Size"));

    panel.folderSizeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Contains")).has_value(); }));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Contains")), QStringLiteral("3 items"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Folder Size")), ByteCount::format(2000));
    EXPECT_EQ(panel.folderSizeButton(), nullptr);
    EXPECT_FALSE(panel.isCalculatingFolder());
}

TEST(FileInfoPanel, LateResultsNeverShowOnAnotherItem)
{
    TempTree tree;
    const QString first = tree.makeFolder(QStringLiteral("first"));
    tree.writeFile(QStringLiteral("first/a.bin"), QByteArray(100, 'a'));
    const QString second = tree.makeFolder(QStringLiteral("second"));
    FileInfoPanel panel([] {});

    panel.setItems({ localItem(first) });
    panel.folderSizeButton()->click();
    ASSERT_TRUE(panel.isCalculatingFolder());
    // Another item is selected before the measure (and the first item's creation date) can
    // arrive: neither may show there, and the panel starts afresh.
    panel.setItems({ localItem(second) });
    EXPECT_FALSE(panel.isCalculatingFolder());
    settleLoads();
    EXPECT_FALSE(panel.folderSummary().has_value());
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Contains")).has_value());
    ASSERT_NE(panel.folderSizeButton(), nullptr);
    EXPECT_TRUE(panel.folderSizeButton()->isEnabled());

    // A creation date asked for an item that is no longer shown is dropped too.
    panel.setItems({ localItem(tree.writeFile(QStringLiteral("c.txt"), "c")) });
    panel.setItems({});
    settleLoads();
    EXPECT_FALSE(panel.creationDate().has_value());
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("Select a file to preview it")));
}

using FileInfoPanelOnMounts = RemoteTest;

// A measure held by a stalled mount stops once its folder is no longer shown: when the server
// answers again it reads none of the folder's subfolders (each read leaves its access time on the
// server's side). The folder lies beside the user's home, not in it: other tests walk the home.
TEST_F(FileInfoPanelOnMounts, AMeasureStopsWhenItsFolderIsNoLongerShown)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto served = writableFolder(QFileInfo(f.passwordUserHome).path(), f.passwordUser);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(QDir().mkpath(served->path() + QStringLiteral("/d%1").arg(i)));
        writeTestFile(served->path() + QStringLiteral("/d%1/file.txt").arg(i), "x");
    }
    giveToUser(served->path(), f.passwordUser);
    // An hour back, so that the next read sets it anew (a "relatime" mount records a read only
    // after a change or a day).
    QHash<QString, QDateTime> before;
    for (int i = 0; i < 40; ++i) {
        const QString folder = served->path() + QStringLiteral("/d%1").arg(i);
        const timespec aged[2] = { { ::time(nullptr) - 3600, 0 }, { 0, UTIME_OMIT } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), aged, 0), 0);
        before.insert(folder, QFileInfo(folder).lastRead());
    }
    SshfsMount mount(f);
    ASSERT_TRUE(mount.mount(served->path()));
    TempTree tree;
    const QString other = tree.writeFile(QStringLiteral("other.txt"), "o");
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(mount.path()) });
    settleLoads();
    ASSERT_NE(panel.folderSizeButton(), nullptr);

    mount.pause();
    panel.folderSizeButton()->click();
    QTest::qWait(300); // the measure waits on the stopped server
    ASSERT_EQ(detachedWorkPool().activeThreadCount(), 1);
    panel.setItems({ localItem(other) });
    mount.resume();
    ASSERT_TRUE(detachedWorkPool().waitForDone(30000));
    QStringList read;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (QFileInfo(it.key()).lastRead() != it.value())
            read << it.key();
    }
    EXPECT_TRUE(read.isEmpty()) << read.join(QLatin1Char(' ')).toStdString();
    settleLoads();
    EXPECT_FALSE(panel.folderSummary().has_value());
}

TEST(FileInfoPanel, LocalFileRows)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("Photo.JPG"), QByteArray(2048, 'p'));
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(path) });

    EXPECT_EQ(panel.rowValue(QStringLiteral("Size")), ByteCount::format(2048));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Extension")), QStringLiteral(".jpg"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Where")), tree.path());
    EXPECT_EQ(panel.rowValue(QStringLiteral("Path")), path);
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Permissions")).has_value()); // local: none
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Link State")).has_value());
    EXPECT_EQ(panel.folderSizeButton(), nullptr);
    EXPECT_TRUE(panel.quickLookButton()->isEnabled());
    EXPECT_EQ(panel.quickLookButton()->toolTip(), QStringLiteral("Preview with Quick Look (Space)"));
    // The birth time arrives from the disk.
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Created")).has_value(); }));
    EXPECT_LE(qAbs(panel.creationDate()->secsTo(QDateTime::currentDateTimeUtc())), 60);

    // A file without extension has no Extension row.
    panel.setItems({ localItem(tree.writeFile(QStringLiteral("README"), "r")) });
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Extension")).has_value());
}

TEST(FileInfoPanel, LinkRowsTellTheTargetAndItsState)
{
    TempTree tree;
    const QString target = tree.writeFile(QStringLiteral("target.txt"), "t");
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(tree.makeLink(QStringLiteral("good"), target)) });
    EXPECT_EQ(panel.rowValue(QStringLiteral("Link Target")), target);
    EXPECT_EQ(panel.rowValue(QStringLiteral("Link State")), QStringLiteral("Available"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Size")), QStringLiteral("\u2014"));

    panel.setItems({ localItem(tree.makeLink(QStringLiteral("broken"), tree.path(QStringLiteral("gone")))) });
    EXPECT_EQ(panel.rowValue(QStringLiteral("Link State")), QStringLiteral("Broken"));

    // A link to a folder measures the folder it leads to.
    const QString folder = tree.makeFolder(QStringLiteral("real"));
    tree.writeFile(QStringLiteral("real/x.bin"), QByteArray(10, 'x'));
    panel.setItems({ localItem(tree.makeLink(QStringLiteral("folder-link"), folder)) });
    ASSERT_NE(panel.folderSizeButton(), nullptr);
    panel.folderSizeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Contains")).has_value(); }));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Contains")), QStringLiteral("1 items"));
}

TEST(FileInfoPanel, RemoteItemsShowTheirPermissionsAndNoLocalWork)
{
    FileInfoPanel panel([] {});
    panel.setItems({ remoteItem(QStringLiteral("/srv/site/index.php"), false, 0644) });
    EXPECT_EQ(panel.rowValue(QStringLiteral("Permissions")), QStringLiteral("0644  rw-r--r--"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Where")), QStringLiteral("/srv/site"));
    settleLoads();
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Created")).has_value());

    // A remote folder: Quick Look off, and no folder size to ask for.
    panel.setItems({ remoteItem(QStringLiteral("/srv/site"), true, 0755) });
    EXPECT_FALSE(panel.quickLookButton()->isEnabled());
    EXPECT_EQ(panel.folderSizeButton(), nullptr);
    EXPECT_EQ(panel.rowValue(QStringLiteral("Permissions")), QStringLiteral("0755  rwxr-xr-x"));
}

TEST(FileInfoPanel, FlaggedFileShowsItsRisksAndNoPreview)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("setup.sh"), "#!/bin/sh\n");
    ASSERT_TRUE(markDownloaded(path));
    const FileItem item = localItem(path);
    const std::optional<SuspiciousFileAssessment> assessment = suspiciousFileAssessment(item);
    ASSERT_TRUE(assessment.has_value());
    FileInfoPanel panel([] {});
    panel.setItems({ item });

    EXPECT_FALSE(panel.quickLookButton()->isEnabled());
    EXPECT_EQ(panel.quickLookButton()->toolTip(), QStringLiteral("Preview is disabled for potentially risky files"));
    const QStringList texts = panel.shownTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Security")));
    EXPECT_TRUE(texts.contains(assessment->levelTitle()));
    for (const SuspiciousFileRiskSignal &signal : assessment->riskSignals)
        EXPECT_TRUE(texts.contains(signal.title)) << signal.title.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("This is a risk assessment, not a malware verdict.")));
    EXPECT_EQ(panel.inlinePreview()->face(), InlinePreviewFace::riskCard);
    EXPECT_EQ(panel.inlinePreview()->riskSignalsText(), assessment->signalTitlesLine());
}

// The column in a real pane: the bar's toggle and "Get Info" show it, and it follows the selection.
TEST(FileInfoPanel, PaneShowsTheColumnAndFeedsItTheSelection)
{
    TabsFixture shell;
    const QString folder = shell.tree.makeFolder(QStringLiteral("work"));
    shell.tree.writeFile(QStringLiteral("work/a.txt"), "alpha");
    shell.tree.writeFile(QStringLiteral("work/b.txt"), "beta");
    ASSERT_TRUE(showFolder(shell.left(), folder, 2));
    FilePaneView view(shell.left(), true, true, false, false, {}, nullptr, &shell.tabs);
    view.resize(1000, 600);
    view.show();
    FileInfoPanel &panel = *view.infoPanel();
    QToolButton &toggle = *view.commandBar()->detailsToggle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Show Details"));

    toggle.click();
    EXPECT_TRUE(shell.left().showInfoPanel());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.width(), FileInfoPanel::panelWidth);
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Hide Details"));
    const QUrl a = fileURL(folder + QStringLiteral("/a.txt"));
    shell.left().setSelection({ a });
    EXPECT_EQ(panel.selectedItemURL(), a);
    ASSERT_TRUE(waitUntil([&] { return panel.inlinePreview()->text() == QStringLiteral("alpha"); }));

    toggle.click();
    EXPECT_FALSE(panel.isVisible());
    // "Get Info" on another item shows the column again, on that item.
    const QUrl b = fileURL(folder + QStringLiteral("/b.txt"));
    ASSERT_TRUE(Commands::run(CommandID::getInfo, view.commandContext(QSet<QUrl> { b })));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.selectedItemURL(), b);
    ASSERT_TRUE(waitUntil([&] { return panel.inlinePreview()->text() == QStringLiteral("beta"); }));
}

TEST(FileInfoPanel, PhotoSectionShowsTheCameraDataAfterReadingIt)
{
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    TempTree tree;
    const QString photo = taggedPhoto(tree, QStringLiteral("beach.JPG"), "Acme Z9");
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(photo) });
    // The rows wait for the file; until then the section says it is reading.
    EXPECT_TRUE(panel.isLoadingPhotoMetadata());
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("Reading photo metadata…")));
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Camera")).has_value());

    ASSERT_TRUE(waitUntil([&] { return showsPhotoSection(panel); }));
    EXPECT_FALSE(panel.isLoadingPhotoMetadata());
    EXPECT_FALSE(panel.shownTexts().contains(QStringLiteral("Reading photo metadata…")));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Dimensions")), QStringLiteral("640 × 480 px"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Camera")), QStringLiteral("Acme Acme Z9"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Exposure")), QStringLiteral("1/250 s"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Aperture")), QStringLiteral("f/1.8"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Focal Length")), QStringLiteral("50 mm"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Date Taken")),
        QLocale().toString(QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9)), QLocale::ShortFormat));
    EXPECT_FALSE(panel.rowValue(QStringLiteral("ISO")).has_value()); // an empty list
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Lens")).has_value());
    // The section stands between the size and the dates.
    const QStringList texts = panel.shownTexts();
    EXPECT_LT(texts.indexOf(QStringLiteral("Size")), texts.indexOf(QStringLiteral("Photo Metadata")));
    EXPECT_LT(texts.indexOf(QStringLiteral("Exposure")), texts.indexOf(QStringLiteral("Modified")));

    // A PNG without camera data shows its size alone.
    const QString plain = tree.path(QStringLiteral("plain.png"));
    ASSERT_TRUE(PhotoFixtures::writePicture(plain, { 321, 123 }, "png"));
    panel.setItems({ localItem(plain) });
    EXPECT_FALSE(showsPhotoSection(panel));
    ASSERT_TRUE(waitUntil([&] { return showsPhotoSection(panel); }));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Dimensions")), QStringLiteral("321 × 123 px"));
    for (const char *title : { "Date Taken", "Camera", "Lens", "Focal Length", "Aperture", "Exposure", "ISO" })
        EXPECT_FALSE(panel.rowValue(QLatin1String(title)).has_value()) << title;
}

TEST(FileInfoPanel, OnlyLocalPicturesHaveTheirMetadataRead)
{
    TempTree tree;
    const QString photo = taggedPhoto(tree, QStringLiteral("beach.jpg"), "Acme Z9");
    FileInfoPanel panel([] {});
    const QList<QList<FileItem>> selections {
        { localItem(tree.writeFile(QStringLiteral("notes.txt"), "text")) },
        { localItem(tree.makeFolder(QStringLiteral("Album.png"))) },
        { remoteItem(QStringLiteral("/home/u/beach.jpg"), false, 0644) },
        { localItem(photo), localItem(tree.writeFile(QStringLiteral("other.txt"), "o")) },
    };
    for (const QList<FileItem> &items : selections) {
        SCOPED_TRACE(items.first().name.toStdString());
        panel.setItems(items);
        EXPECT_FALSE(panel.isLoadingPhotoMetadata());
        settleLoads();
        EXPECT_FALSE(panel.photoMetadata().has_value());
        EXPECT_FALSE(showsPhotoSection(panel));
        EXPECT_FALSE(panel.shownTexts().contains(QStringLiteral("Reading photo metadata…")));
    }
}

// A file named as a picture that is none, is cut short or is a pipe ends the reading line and
// shows no rows.
TEST(FileInfoPanel, DamagedPicturesShowNoPhotoSection)
{
    TempTree tree;
    QFile whole(taggedPhoto(tree, QStringLiteral("whole.jpg"), "Acme Z9"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString pipe = tree.path(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QStringList paths {
        tree.writeFile(QStringLiteral("cut.jpg"), whole.read(300)),
        tree.writeFile(QStringLiteral("fake.png"), "\x89PNG but nothing after"),
        tree.writeFile(QStringLiteral("empty.jpeg")),
        pipe,
    };
    FileInfoPanel panel([] {});
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        panel.setItems({ localItem(path) });
        EXPECT_TRUE(panel.isLoadingPhotoMetadata());
        ASSERT_TRUE(waitUntil([&] { return !panel.isLoadingPhotoMetadata(); }));
        EXPECT_FALSE(panel.photoMetadata().has_value());
        EXPECT_FALSE(showsPhotoSection(panel));
        EXPECT_FALSE(panel.shownTexts().contains(QStringLiteral("Reading photo metadata…")));
        EXPECT_TRUE(panel.rowValue(QStringLiteral("Kind")).has_value());
    }
}

TEST(FileInfoPanel, LatePhotoMetadataNeverShowsOnAnotherItem)
{
    TempTree tree;
    const QString first = taggedPhoto(tree, QStringLiteral("first.jpg"), "First Body");
    const QString second = taggedPhoto(tree, QStringLiteral("second.jpg"), "Second Body");
    FileInfoPanel panel([] {});

    // The first picture's read is still out when a text file is selected: it must not show there.
    panel.setItems({ localItem(first) });
    panel.setItems({ localItem(tree.writeFile(QStringLiteral("notes.txt"), "n")) });
    settleLoads();
    EXPECT_FALSE(panel.photoMetadata().has_value());
    EXPECT_FALSE(showsPhotoSection(panel));

    // Nor on the next picture: only that picture's own camera shows.
    panel.setItems({ localItem(first) });
    panel.setItems({ localItem(second) });
    settleLoads();
    ASSERT_TRUE(waitUntil([&] { return showsPhotoSection(panel); }));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Camera")), QStringLiteral("Acme Second Body"));
}

// In the gallery the column describes the gallery's current item, without an inline preview, and
// follows it as the user steps; Quick Look previews that item.
TEST(FileInfoPanel, GalleryFeedsTheColumnItsCurrentItem)
{
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    TabsFixture shell;
    const QString folder = shell.tree.makeFolder(QStringLiteral("trip"));
    shell.tree.writeFile(QStringLiteral("trip/a.txt"), "alpha");
    taggedPhoto(shell.tree, QStringLiteral("trip/b.jpg"), "Acme Z9");
    taggedPhoto(shell.tree, QStringLiteral("trip/c.jpg"), "Acme Z8");
    ASSERT_TRUE(showFolder(shell.left(), folder, 3));
    FilePaneView view(shell.left(), true, true, false, false, {}, nullptr, &shell.tabs);
    view.resize(1100, 700);
    view.show();
    FileInfoPanel &panel = *view.infoPanel();
    const QUrl a = fileURL(folder + QStringLiteral("/a.txt"));
    const QUrl b = fileURL(folder + QStringLiteral("/b.jpg"));
    const QUrl c = fileURL(folder + QStringLiteral("/c.jpg"));

    // A text file selected: the gallery falls back to its first picture, and so does the column.
    shell.left().setSelection({ a });
    shell.left().setViewMode(ViewMode::gallery);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.selectedItemURL(), b);
    EXPECT_FALSE(panel.inlinePreview()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Camera")) == QStringLiteral("Acme Acme Z9"); }));

    ASSERT_NE(view.gallery(), nullptr);
    view.gallery()->nextButton()->click();
    EXPECT_EQ(panel.selectedItemURL(), c);
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Camera")) == QStringLiteral("Acme Acme Z8"); }));
    view.gallery()->previousButton()->click();
    EXPECT_EQ(panel.selectedItemURL(), b);

    // Quick Look previews the item the column shows, even when it is only the fallback.
    QuickLookWindow::registerWithController();
    shell.left().setSelection({});
    EXPECT_EQ(panel.selectedItemURL(), b);
    panel.quickLookButton()->click();
    EXPECT_EQ(shell.left().selection(), QSet<QUrl> { b });
    EXPECT_EQ(QuickLookController::shared().urls(), QList<QUrl> { b });

    // Back in the list the column describes the selection again, with its inline preview.
    shell.left().setSelection({ a });
    shell.left().setViewMode(ViewMode::list);
    EXPECT_EQ(panel.selectedItemURL(), a);
    EXPECT_TRUE(panel.inlinePreview()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return panel.inlinePreview()->text() == QStringLiteral("alpha"); }));
}

} // namespace
