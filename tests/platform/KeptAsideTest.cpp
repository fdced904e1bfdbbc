#include "platform/KeptAside.h"

#include "support/LocalTimeZone.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

QDateTime suffixTime(const QString &suffix)
{
    const QString prefix = QStringLiteral(".unreadable.");
    if (!suffix.startsWith(prefix))
        return {};
    QDateTime time = QDateTime::fromString(suffix.mid(prefix.size()), QStringLiteral("yyyyMMddTHHmmsszzz"));
    time.setTimeZone(QTimeZone::utc());
    return time;
}

} // namespace

// The time in the name is UTC's to the millisecond, whatever the local zone: a name kept on a
// machine that changes zones (a laptop that travels) still sorts by when it was kept.
TEST(KeptAside, TheNameCarriesTheUtcTimeInAnyZone)
{
    for (const char *zone : { "UTC", "Pacific/Kiritimati", "America/St_Johns" }) {
        const LocalTimeZone scope(zone);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QString suffix = KeptAside::unreadableSuffix();
        const QDateTime after = QDateTime::currentDateTimeUtc();
        const QDateTime kept = suffixTime(suffix);
        ASSERT_TRUE(kept.isValid()) << zone << ": " << qPrintable(suffix);
        EXPECT_EQ(suffix.size(), QStringLiteral(".unreadable.20260102T030405123").size())
            << zone << ": " << qPrintable(suffix);
        EXPECT_GE(kept.toMSecsSinceEpoch(), before.toMSecsSinceEpoch()) << zone << ": " << qPrintable(suffix);
        EXPECT_LE(kept.toMSecsSinceEpoch(), after.toMSecsSinceEpoch()) << zone << ": " << qPrintable(suffix);
    }
}

// Renamed or copied, the bytes are kept under the new name; a name already taken (another file
// kept in the same millisecond) is never replaced: the next number is used.
TEST(KeptAside, KeepsTheBytesAndReplacesNothing)
{
    TempTree tree;
    const QString moved = tree.writeFile(QStringLiteral("session.json"), "{ damaged");
    const std::optional<QString> renamed = KeptAside::keepFileAside(moved, KeptAside::How::rename);
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(renamed->startsWith(moved + QStringLiteral(".unreadable."))) << qPrintable(*renamed);
    EXPECT_TRUE(suffixTime(renamed->mid(moved.size())).isValid()) << qPrintable(*renamed);
    EXPECT_FALSE(QFile::exists(moved));
    EXPECT_EQ(fileBytes(*renamed), QByteArray("{ damaged"));

    const QString copied = tree.writeFile(QStringLiteral("Corvalent.conf"), "[General\nkept=1\n");
    const std::optional<QString> copy = KeptAside::keepFileAside(copied, KeptAside::How::copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(fileBytes(copied), QByteArray("[General\nkept=1\n")) << "a copy leaves the original";
    EXPECT_EQ(fileBytes(*copy), QByteArray("[General\nkept=1\n"));

    // Every name of the coming seconds is taken, so whichever millisecond the call reads, its first
    // name is someone else's. A call that a loaded machine delays past them proves nothing and is
    // made again with more names taken.
    for (const KeptAside::How how : { KeptAside::How::rename, KeptAside::How::copy }) {
        SCOPED_TRACE(how == KeptAside::How::rename ? "rename" : "copy");
        bool judged = false;
        for (int takenMs = 2000; takenMs <= 64000 && !judged; takenMs *= 2) {
            TempTree crowded;
            const QString file = crowded.writeFile(QStringLiteral("tags.json"), "mine");
            const QDateTime from = QDateTime::currentDateTimeUtc();
            for (int ms = 0; ms < takenMs; ++ms) {
                const QByteArray taken = QFile::encodeName(file + QStringLiteral(".unreadable.")
                    + from.addMSecs(ms).toString(QStringLiteral("yyyyMMddTHHmmsszzz")));
                const int descriptor = ::open(taken.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ASSERT_GE(descriptor, 0) << taken.constData();
                ASSERT_EQ(::write(descriptor, "theirs", 6), 6);
                ::close(descriptor);
            }
            const std::optional<QString> aside = KeptAside::keepFileAside(file, how);
            ASSERT_TRUE(aside);
            const QString suffix = aside->mid(file.size());
            const QDateTime kept = suffixTime(suffix.endsWith(QStringLiteral("~2")) ? suffix.chopped(2) : suffix);
            ASSERT_TRUE(kept.isValid()) << qPrintable(*aside);
            if (kept.toMSecsSinceEpoch() >= from.toMSecsSinceEpoch() + takenMs)
                continue;
            judged = true;
            EXPECT_TRUE(suffix.endsWith(QStringLiteral("~2"))) << qPrintable(*aside);
            EXPECT_EQ(fileBytes(*aside), QByteArray("mine"));
            EXPECT_EQ(fileBytes(aside->chopped(2)), QByteArray("theirs")) << "the taken name keeps its bytes";
            EXPECT_EQ(QDir(crowded.path()).entryList(QDir::Files).size(),
                how == KeptAside::How::rename ? takenMs + 1 : takenMs + 2);
        }
        EXPECT_TRUE(judged) << "every call came after the taken names";
    }

    EXPECT_FALSE(KeptAside::keepFileAside(tree.path(QStringLiteral("absent.json")), KeptAside::How::rename));
    EXPECT_FALSE(KeptAside::keepFileAside(tree.path(QStringLiteral("absent.json")), KeptAside::How::copy));
}
