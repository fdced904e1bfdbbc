#include "core/SFTPConnectionActivity.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Keys = QSet<QString>;
const QString key = QStringLiteral("ann@example.com:22");

} // namespace

TEST(SFTPConnectionActivity, KeyMovesBetweenTheTwoSets)
{
    SFTPConnectionActivity activity;
    QSignalSpy connecting(&activity, &SFTPConnectionActivity::connectingIdentifiersChanged);
    QSignalSpy online(&activity, &SFTPConnectionActivity::onlineIdentifiersChanged);

    activity.markConnecting(key);
    EXPECT_EQ(activity.connectingIdentifiers(), Keys { key });
    EXPECT_TRUE(activity.onlineIdentifiers().isEmpty());

    activity.markOnline(key);
    EXPECT_TRUE(activity.connectingIdentifiers().isEmpty());
    EXPECT_EQ(activity.onlineIdentifiers(), Keys { key });

    activity.markConnecting(key); // a reconnect leaves online
    EXPECT_EQ(activity.connectingIdentifiers(), Keys { key });
    EXPECT_TRUE(activity.onlineIdentifiers().isEmpty());

    activity.markOffline(key);
    EXPECT_TRUE(activity.connectingIdentifiers().isEmpty());
    EXPECT_TRUE(activity.onlineIdentifiers().isEmpty());
    EXPECT_EQ(connecting.count(), 4);
    EXPECT_EQ(online.count(), 2);
}

TEST(SFTPConnectionActivity, MarksThatChangeNothingAnnounceNothing)
{
    SFTPConnectionActivity activity;
    QSignalSpy connecting(&activity, &SFTPConnectionActivity::connectingIdentifiersChanged);
    QSignalSpy online(&activity, &SFTPConnectionActivity::onlineIdentifiersChanged);
    activity.markOffline(key);
    EXPECT_EQ(connecting.count() + online.count(), 0);

    activity.markOnline(key); // never marked connecting
    activity.markOnline(key);
    EXPECT_EQ(activity.onlineIdentifiers(), Keys { key });
    EXPECT_EQ(online.count(), 1);
    EXPECT_EQ(connecting.count(), 0);
}
