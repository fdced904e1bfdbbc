#include "platform/KeptAside.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The process's local zone while the object lives.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone)
        : m_previous(qgetenv("TZ"))
        , m_hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneScope()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone;
};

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
        const ZoneScope scope(zone);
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
    // name is someone else's.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const KeptAside::How how : { KeptAside::How::rename, KeptAside::How::copy }) {
        TempTree crowded;
        const QString file = crowded.writeFile(QStringLiteral("tags.json"), "mine");
        for (int ms = 0; ms < 20000; ++ms) {
            const QString taken = file + QStringLiteral(".unreadable.")
                + now.addMSecs(ms).toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
            QFile other(taken);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("theirs");
        }
        const std::optional<QString> aside = KeptAside::keepFileAside(file, how);
        ASSERT_TRUE(aside);
        EXPECT_TRUE(aside->endsWith(QStringLiteral("~2"))) << qPrintable(*aside);
        EXPECT_EQ(fileBytes(*aside), QByteArray("mine"));
        EXPECT_EQ(fileBytes(aside->chopped(2)), QByteArray("theirs")) << "the taken name keeps its bytes";
        EXPECT_EQ(QDir(crowded.path()).entryList(QDir::Files).size(), how == KeptAside::How::rename ? 20001 : 20002);
    }

    EXPECT_FALSE(KeptAside::keepFileAside(tree.path(QStringLiteral("absent.json")), KeptAside::How::rename));
    EXPECT_FALSE(KeptAside::keepFileAside(tree.path(QStringLiteral("absent.json")), KeptAside::How::copy));
}
