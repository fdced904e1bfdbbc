#include "platform/StoredFileWrites.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"

#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

// QSettings says only that it failed: the notice carries the system's reason all the same, and the
// file keeps what it held.
TEST(StoredFileWrites, ASettingsFileTheUserMayNotWriteIsToldWithTheSystemsReason)
{
    const QString configHome = QFileInfo(QFileInfo(Settings::open().fileName()).absolutePath()).absolutePath();
    runAsUnprivilegedUser([] {
        TempTree tree;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tree.makeFolder(QStringLiteral("config")));
        const QString file = tree.writeFile(QStringLiteral("config/Corvalent/Corvalent.conf"), "[General]\nkept=1\n");
        const QByteArray native = QFile::encodeName(file);
        ASSERT_EQ(::chmod(native.constData(), 0444), 0);
        StoredFileWrites &writes = StoredFileWrites::shared();

        Settings::open().setValue(QStringLiteral("changed"), 2);
        ASSERT_TRUE(waitUntil([&] { return writes.notice().has_value(); }));
        EXPECT_EQ(writes.notice(),
            file
                + QStringLiteral(
                    " could not be written: Permission denied. Corvalent tries again at the next change."));
        writes.dismissNotice();
        EXPECT_EQ(fileBytes(file), QByteArray("[General]\nkept=1\n"));

        ASSERT_EQ(::chmod(native.constData(), 0644), 0);
        Settings::open().setValue(QStringLiteral("later"), 3);
        OrderedWrites::waitForAll();
        const QSettings written(file, QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("kept")).toInt(), 1);
        EXPECT_EQ(written.value(QStringLiteral("changed")).toInt(), 2);
        EXPECT_EQ(written.value(QStringLiteral("later")).toInt(), 3);
    });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
    Settings::open().remove(QStringLiteral("changed"));
    Settings::open().remove(QStringLiteral("later"));
    OrderedWrites::waitForAll();
}
