#include "storage/WorkspaceStore.h"

#include "platform/Settings.h"

#include "views/pane/PaneViewFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct WorkspaceShell : TabsFixture {
    WorkspaceShell()
    {
        Settings::open().remove(QStringLiteral("savedWorkspaces.v1"));
        tree.makeFolder(QStringLiteral("left"));
        tree.makeFolder(QStringLiteral("right"));
        tree.makeFolder(QStringLiteral("other"));
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("left")), 0));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("right")), 0));
    }
    QString folderText(const char *name) const { return fileURL(tree.path(QLatin1String(name))).toString(); }
};

QByteArray storedValue()
{
    return Settings::open().value(QStringLiteral("savedWorkspaces.v1")).toByteArray();
}

QStringList names(const WorkspaceStore &store)
{
    QStringList result;
    for (const SavedWorkspace &workspace : store.workspaces())
        result << workspace.name;
    return result;
}

} // namespace

TEST(WorkspaceStore, SavesTheSelectedTabAsCompactJsonSinceTwoThousandOne)
{
    WorkspaceShell shell;
    WorkspaceStore store(shell.tabs);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    store.saveCurrent(QStringLiteral("  Photos work \n"));
    ASSERT_EQ(store.workspaces().size(), 1);
    const SavedWorkspace &saved = store.workspaces().first();
    EXPECT_EQ(saved.name, QStringLiteral("Photos work"));
    EXPECT_EQ(saved.leftPath, shell.folderText("left"));
    EXPECT_EQ(saved.rightPath, shell.folderText("right"));
    EXPECT_TRUE(saved.leftPath.startsWith(QStringLiteral("file:///")));
    EXPECT_TRUE(saved.dualPane);

    const QByteArray stored = storedValue();
    EXPECT_FALSE(stored.contains('\n'));
    EXPECT_FALSE(stored.contains(": "));
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject object = array.first().toObject();
    EXPECT_EQ(object.keys(), (QStringList { "createdAt", "dualPane", "id", "leftPath", "name", "rightPath" }));
    // Written in the record's order.
    EXPECT_TRUE(stored.startsWith("[{\"id\":\""));
    EXPECT_LT(stored.indexOf("\"name\":"), stored.indexOf("\"leftPath\":"));
    EXPECT_LT(stored.indexOf("\"dualPane\":true,\"createdAt\":"), stored.indexOf("}]"));
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), saved.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(object.value(QStringLiteral("dualPane")).isBool());
    // Seconds since 2001-01-01 00:00:00 UTC, as a number.
    ASSERT_TRUE(object.value(QStringLiteral("createdAt")).isDouble());
    const double createdAt = object.value(QStringLiteral("createdAt")).toDouble();
    EXPECT_GE(createdAt, double(before - 978307200) - 1);
    EXPECT_LE(createdAt, double(QDateTime::currentSecsSinceEpoch() - 978307200) + 1);

    // Blank names change nothing.
    store.saveCurrent(QStringLiteral(" \n\t "));
    EXPECT_EQ(store.workspaces().size(), 1);
    EXPECT_EQ(storedValue(), stored);
}

TEST(WorkspaceStore, ANameInAnotherCaseReplacesTheOldOneAtTheTop)
{
    WorkspaceShell shell;
    WorkspaceStore store(shell.tabs);
    store.saveCurrent(QStringLiteral("Alpha"));
    store.saveCurrent(QStringLiteral("Beta"));
    store.saveCurrent(QStringLiteral("Gamma"));
    EXPECT_EQ(names(store), (QStringList { "Gamma", "Beta", "Alpha" }));
    const QUuid oldID = store.workspaces().at(1).id;

    store.saveCurrent(QStringLiteral("BETA"));
    EXPECT_EQ(names(store), (QStringList { "BETA", "Gamma", "Alpha" }));
    EXPECT_NE(store.workspaces().first().id, oldID);

    // What was stored comes back in the same order after a restart.
    WorkspaceStore reloaded(shell.tabs);
    EXPECT_EQ(reloaded.workspaces(), store.workspaces());

    store.remove(store.workspaces().at(1).id);
    WorkspaceStore afterDelete(shell.tabs);
    EXPECT_EQ(names(afterDelete), (QStringList { "BETA", "Alpha" }));
}

TEST(WorkspaceStore, OpeningASinglePaneWorkspaceNavigatesBothPanesThenShowsOne)
{
    WorkspaceShell shell;
    WorkspaceStore store(shell.tabs);
    shell.tab().setDualPane(false);
    store.saveCurrent(QStringLiteral("Single"));
    ASSERT_FALSE(store.workspaces().first().dualPane);
    EXPECT_EQ(store.workspaces().first().rightPath, shell.folderText("right"));

    shell.tab().setDualPane(true);
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("other")), 0));
    ASSERT_TRUE(showFolder(shell.right(), shell.tree.path(QStringLiteral("other")), 0));
    store.open(store.workspaces().first());
    EXPECT_EQ(shell.left().currentURL(), fileURL(shell.tree.path(QStringLiteral("left"))));
    EXPECT_EQ(shell.right().currentURL(), fileURL(shell.tree.path(QStringLiteral("right"))));
    EXPECT_FALSE(shell.tab().dualPane());
}

TEST(WorkspaceStore, AServerWorkspaceReopensRemoteWithoutItsPassword)
{
    WorkspaceShell shell;
    WorkspaceStore store(shell.tabs);
    // A closed loopback port: the pane goes to the server folder without ever reaching it.
    shell.left().navigate(QUrl(QStringLiteral("sftp://tester:secret@127.0.0.1:1/srv/www")));
    store.saveCurrent(QStringLiteral("Server"));
    EXPECT_EQ(store.workspaces().first().leftPath, QStringLiteral("sftp://tester@127.0.0.1:1/srv/www"));
    EXPECT_FALSE(storedValue().contains("secret"));

    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("other")), 0));
    store.open(store.workspaces().first());
    EXPECT_TRUE(shell.left().isRemoteLocation());
    EXPECT_EQ(shell.left().currentURL().path(), QStringLiteral("/srv/www"));
    EXPECT_EQ(shell.left().currentURL().host(), QStringLiteral("127.0.0.1"));
}

TEST(WorkspaceStore, AMalformedElementDropsAloneAndAnUnreadableValueIsKeptAside)
{
    WorkspaceShell shell;
    const QByteArray good = R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"Good","leftPath":"file:///tmp",)"
                            R"("rightPath":"file:///srv","dualPane":false,"createdAt":700000000.5})";
    const QByteArray cases[] = {
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3302","name":"No date","leftPath":"file:///a",)"
        R"("rightPath":"file:///b","dualPane":true})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3303","name":"Bad flag","leftPath":"file:///a",)"
        R"("rightPath":"file:///b","dualPane":"yes","createdAt":1})",
        R"({"id":"not a uuid","name":"Bad id","leftPath":"file:///a","rightPath":"file:///b","dualPane":true,)"
        R"("createdAt":1})",
        R"("text")",
    };
    for (const QByteArray &bad : cases) {
        Settings::open().setValue(QStringLiteral("savedWorkspaces.v1"), QByteArray("[" + bad + "," + good + "]"));
        WorkspaceStore store(shell.tabs);
        ASSERT_EQ(names(store), QStringList { "Good" }) << bad.constData();
        EXPECT_FALSE(store.workspaces().first().dualPane);
        // 2001-01-01 plus 700,000,000.5 s.
        EXPECT_EQ(store.workspaces().first().createdAt.toMSecsSinceEpoch(), (978307200LL + 700000000LL) * 1000 + 500);
    }

    Settings::Handle settings = Settings::open();
    settings.setValue(QStringLiteral("savedWorkspaces.v1"), QByteArray("{not json"));
    WorkspaceStore store(shell.tabs);
    EXPECT_TRUE(store.workspaces().isEmpty());
    const auto keptKeys = [&] {
        QStringList kept;
        for (const QString &key : settings.allKeys()) {
            if (key.startsWith(QStringLiteral("savedWorkspaces.v1.unreadable")))
                kept << key;
        }
        return kept;
    };
    ASSERT_EQ(keptKeys().size(), 1);
    EXPECT_EQ(settings.value(keptKeys().first()).toByteArray(), QByteArray("{not json"));
    store.saveCurrent(QStringLiteral("Fresh"));
    EXPECT_EQ(settings.value(keptKeys().first()).toByteArray(), QByteArray("{not json"));
    EXPECT_EQ(names(WorkspaceStore(shell.tabs)), QStringList { "Fresh" });
}
