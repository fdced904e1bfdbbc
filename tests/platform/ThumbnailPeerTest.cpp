// The shared thumbnail cache as other programs of the desktop read it: GIO (which GTK's file
// chooser and GNOME's file manager ask) finds each entry and takes it as current.
// GLib first: Qt defines "signals" as a keyword, which GLib's headers use as a name.
#include <gio/gio.h>

#include "platform/ThumbnailService.h"
#include "support/HeifFixtures.h"
#include "support/TestSupport.h"

#include "pane/gallery/GalleryFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

struct PeerView {
    QString path;
    bool valid = false;
};

// What GIO says of the thumbnail of `path`.
PeerView peerView(const QString &path)
{
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    GFileInfo *info
        = g_file_query_info(file, "thumbnail::path,thumbnail::is-valid", G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    PeerView view;
    if (info) {
        if (const char *thumbnail = g_file_info_get_attribute_byte_string(info, "thumbnail::path"))
            view.path = QFile::decodeName(thumbnail);
        view.valid = g_file_info_get_attribute_boolean(info, "thumbnail::is-valid");
        g_object_unref(info);
    }
    g_object_unref(file);
    return view;
}

} // namespace

TEST(ThumbnailPeer, GIOTakesTheEntriesAsCurrentUntilTheFileChanges)
{
    TempTree tree;
    const QString png = tree.path(QStringLiteral("a picture with a long name.png"));
    ASSERT_TRUE(GalleryFixtures::fourColours(400, 200).save(png, "PNG"));
    const QString heic = tree.path(QStringLiteral("IMG_0009.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(heic, GalleryFixtures::fourColours(400, 200), 6));
    ThumbnailService service;
    for (const QString &path : { png, heic }) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(awaitTask(service.thumbnail(QUrl::fromLocalFile(path), 128)).image.isNull());
        const PeerView view = peerView(path);
        EXPECT_TRUE(view.path.endsWith(QStringLiteral("/thumbnails/normal/") + QFileInfo(view.path).fileName()));
        EXPECT_TRUE(view.valid);
        EXPECT_EQ(QImage(view.path).size(), path == heic ? QSize(64, 128) : QSize(128, 64));
    }
    // Grown by a byte: no longer the file the entry was made of.
    QFile grown(png);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("x");
    grown.close();
    EXPECT_FALSE(peerView(png).valid);
}
