#include "core/ProgressCenter.h"

#include "pane/PaneEditTestSupport.h"
#include "support/LoopMount.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

QString completionOfTheLast()
{
    return ProgressCenter::shared().activities().first().completionMessage.value_or(QString());
}

// Writes `contents` to `relative` under `root`, making its folders.
QString writeUnder(const QString &root, const QString &relative, const QByteArray &contents)
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// /dev/shm is tmpfs, where an overwrite cannot be trusted to reach the data: the model refuses it
// before and again when asked to erase, and nothing is touched.
TEST(PaneSecureDelete, AnIneligibleVolumeIsRefusedWithItsReason)
{
    TempTree tree(QStringLiteral("/dev/shm"));
    const QString file = tree.writeFile(QStringLiteral("secret.txt"), "secret");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);

    const std::optional<QString> reason = awaitTask(pane.secureDeleteAvailability({ url(file) }));
    ASSERT_TRUE(reason.has_value());
    EXPECT_TRUE(reason->startsWith(QStringLiteral("Secure Delete is not offered on TMPFS volumes.")))
        << reason->toStdString();

    pane.secureDeleteSelection({ url(file) });
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    EXPECT_EQ(message(pane), *reason);
    EXPECT_EQ(tree.read(QStringLiteral("secret.txt")), "secret");
}

// On a volume the job may erase on (ext4 on a loop device that says it is a rotational disk), an
// item refused by the erase keeps its data, gets its line, and is not counted as erased.
TEST(PaneSecureDelete, TheCompletionCountsOnlyTheItemsErased)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("PaneSecureDeleteCount"), 0);
    ASSERT_TRUE(disk.ready() && disk.mount() && disk.makeRotational());
    const QString work = disk.path() + QStringLiteral("/work");
    const QString plain = writeUnder(work, QStringLiteral("a.txt"), "a");
    const QString linked = writeUnder(work, QStringLiteral("b.txt"), "shared");
    const QString folder = QFileInfo(writeUnder(work, QStringLiteral("c/inside.txt"), "c")).path();
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                  QFile::encodeName(disk.path() + QStringLiteral("/b-second-name.txt")).constData()),
        0);
    PaneViewModel pane;
    showFolder(pane, work, 3);

    pane.secureDeleteSelection({ url(plain), url(linked), url(folder) });

    ASSERT_TRUE(waitUntil([&] { return operationsIdle() && pane.errorMessage().has_value(); }));
    EXPECT_EQ(completionOfTheLast(), QStringLiteral("Securely deleted 2 items"));
    EXPECT_EQ(
        message(pane), QStringLiteral("b.txt: b.txt has other hard links. Secure Delete cannot safely overwrite it."));
    EXPECT_EQ(ProgressCenter::shared().activities().first().succeededCount, 2);
    EXPECT_EQ(ProgressCenter::shared().activities().first().failedCount, 1);
    EXPECT_EQ(contentsOf(linked), "shared");
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 1; }));
}

// Cancel, asked once the first item is done, stops the job before the next one; the completion
// counts the one erased.
TEST(PaneSecureDelete, CancelStopsBeforeTheNextItem)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("PaneSecureDeleteCancel"), 0);
    ASSERT_TRUE(disk.ready() && disk.mount() && disk.makeRotational());
    const QString work = disk.path() + QStringLiteral("/work");
    const QList<QString> files { writeUnder(work, QStringLiteral("1.txt"), "one"),
        writeUnder(work, QStringLiteral("2.txt"), "two"), writeUnder(work, QStringLiteral("3.txt"), "three") };
    PaneViewModel pane;
    showFolder(pane, work, 3);
    ProgressCenter &progress = ProgressCenter::shared();
    bool cancelled = false;
    const QMetaObject::Connection cancelAfterTheFirst = QObject::connect(&progress, &ProgressCenter::changed, [&] {
        if (!cancelled && progress.isRunning() && progress.activities().first().completedCount == 1) {
            cancelled = true;
            progress.requestCancellation();
        }
    });

    pane.secureDeleteSelection({ url(files[0]), url(files[1]), url(files[2]) });

    ASSERT_TRUE(waitUntil([&] { return operationsIdle() && pane.items().size() == 2; }));
    QObject::disconnect(cancelAfterTheFirst);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(completionOfTheLast(), QStringLiteral("Securely deleted 1 item"));
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_EQ(contentsOf(files[1]), "two");
    EXPECT_EQ(contentsOf(files[2]), "three");
}
