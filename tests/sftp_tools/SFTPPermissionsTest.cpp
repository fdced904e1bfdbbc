/*
 * Checks the permissions model first on its own, with items made in memory, and then against an
 * SFTP fixture server. The in-memory tests set the mode as text, as a preset or bit by bit and
 * read it back through the same model, so the views have to agree. The server tests lay out real
 * files, take the items from what the manager reports, apply a mode and read the resulting bits
 * back from disk. Progress goes through one shared ProgressCenter, so an operation begun there by
 * hand has to be finished before another test applies a mode.
 */
#include "SFTPToolsTestSupport.h"

#include "sftp_tools/SFTPPermissionsModel.h"

namespace {

// Needs no server: the item is put together from its parts, not as a link. A `mode` of nullopt
// gives an item whose permissions are unknown.
FileItem remoteItemWith(const QString &name, std::optional<quint32> mode, bool folder = false)
{
    return FileItem::remote(QUrl("sftp://u@example.org/srv/" + name), name, folder, false, 10, {}, mode);
}

} // namespace

TEST(SFTPPermissionsModel, TheModeStartsFromTheItemsAndFollowsTheText)
{
    // 0644 and 0755 disagree, so there is no common mode to start from: even 0400, which both
    // items have, reads as not set until a preset fills the text.
    const auto mixed = SFTPPermissionsModel::create({ remoteItemWith("a", 0644), remoteItemWith("b", 0755) }, {});
    EXPECT_EQ(mixed->modeText(), "");
    EXPECT_FALSE(mixed->parsedMode());
    EXPECT_FALSE(mixed->isBitSet(0400));
    mixed->choosePreset("0755");
    EXPECT_EQ(mixed->parsedMode(), 0755u);

    // An item of unknown mode is no disagreement: the one known mode is taken, and the text stays
    // empty only when no mode is known.
    EXPECT_EQ(
        SFTPPermissionsModel::create({ remoteItemWith("a", 0644), remoteItemWith("c", std::nullopt) }, {})->modeText(),
        "0644");
    EXPECT_EQ(SFTPPermissionsModel::create({ remoteItemWith("c", std::nullopt) }, {})->modeText(), "");
    EXPECT_EQ(SFTPPermissionsModel::create({ remoteItemWith("s", 04755) }, {})->modeText(), "4755");

    // Three or four octal digits make a mode: "77" is too short, "12345" too long, and 8 is no
    // octal digit. "0000" has to give 0 and not nullopt, since a mode without any bits is still a
    // mode.
    const std::pair<const char *, std::optional<quint32>> parses[] = {
        { "644", 0644 },
        { "0644", 0644 },
        { "0000", 0 },
        { "7777", 07777 },
        { "77", std::nullopt },
        { "0788", std::nullopt },
        { "", std::nullopt },
        { "12345", std::nullopt },
    };
    for (const auto &[text, mode] : parses)
        EXPECT_EQ(SFTPPermissionsModel::parseMode(text), mode) << text;

    const auto model = SFTPPermissionsModel::create({ remoteItemWith("a", 0644) }, {});
    // Characters that are not digits are dropped and at most four digits stay. What is left is not
    // padded: "12a4" becomes "124".
    const std::pair<const char *, const char *> typed[] = {
        { "12a4", "124" },
        { "07555", "0755" },
        { "0755x", "0755" },
        { "12345", "1234" },
        { "abc", "" },
    };
    for (const auto &[text, kept] : typed) {
        model->setModeText(text);
        EXPECT_EQ(model->modeText(), kept) << text;
    }
    // Changing a bit rewrites the text with four digits: "644" with 0100 added is 0644 + 0100 =
    // 0744.
    model->setModeText("644");
    model->setBit(0100, true);
    EXPECT_EQ(model->modeText(), "0744");
    model->setModeText("644");
    model->setBit(02, true);
    EXPECT_EQ(model->modeText(), "0646");
    model->setModeText("0755");
    model->setBit(04000, true);
    EXPECT_EQ(model->modeText(), "4755");
    EXPECT_TRUE(model->isBitSet(04000));
    EXPECT_EQ(posixPermissionString(*model->parsedMode()), "rwsr-xr-x");

    EXPECT_FALSE(model->containsFolder());
    EXPECT_TRUE(SFTPPermissionsModel::create({ remoteItemWith("d", 0755, true) }, {})->containsFolder());
}

// Each of the twelve bits, turned on from nothing and off from everything: only that bit moves,
// and the preview shows it in its own place.
TEST(SFTPPermissionsModel, EachBitTurnsOnAndOffAlone)
{
    struct Case {
        quint32 bit;
        const char *onText;
        const char *onPreview;
        const char *offText;
        const char *offPreview;
    };
    // The off values are 07777 without the bit, such as 07777 - 04000 = 03777. In the preview the
    // three special bits share the execute places: a capital S or T means that execute is off
    // there, a small one that it is on. So taking 0100 from 7777 turns the owner's "s" into "S".
    const Case cases[] = {
        { 04000, "4000", "--S------", "3777", "rwxrwsrwt" },
        { 02000, "2000", "-----S---", "5777", "rwsrwxrwt" },
        { 01000, "1000", "--------T", "6777", "rwsrwsrwx" },
        { 0400, "0400", "r--------", "7377", "-wsrwsrwt" },
        { 0200, "0200", "-w-------", "7577", "r-srwsrwt" },
        { 0100, "0100", "--x------", "7677", "rwSrwsrwt" },
        { 0040, "0040", "---r-----", "7737", "rws-wsrwt" },
        { 0020, "0020", "----w----", "7757", "rwsr-srwt" },
        { 0010, "0010", "-----x---", "7767", "rwsrwSrwt" },
        { 0004, "0004", "------r--", "7773", "rwsrws-wt" },
        { 0002, "0002", "-------w-", "7775", "rwsrwsr-t" },
        { 0001, "0001", "--------x", "7776", "rwsrwsrwT" },
    };
    const auto model = SFTPPermissionsModel::create({ remoteItemWith("a", 0644) }, {});
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.bit, 8).toStdString());
        model->setModeText("0000");
        EXPECT_FALSE(model->isBitSet(c.bit));
        model->setBit(c.bit, true);
        EXPECT_EQ(model->modeText(), c.onText);
        EXPECT_TRUE(model->isBitSet(c.bit));
        EXPECT_EQ(posixPermissionString(*model->parsedMode()), c.onPreview);
        // Setting a bit that is already on must change nothing; code that toggled the bit would
        // fail here.
        model->setBit(c.bit, true);
        EXPECT_EQ(model->modeText(), c.onText);

        model->setModeText("7777");
        EXPECT_TRUE(model->isBitSet(c.bit));
        model->setBit(c.bit, false);
        EXPECT_EQ(model->modeText(), c.offText);
        EXPECT_FALSE(model->isBitSet(c.bit));
        EXPECT_EQ(posixPermissionString(*model->parsedMode()), c.offPreview);
        model->setBit(c.bit, false);
        EXPECT_EQ(model->modeText(), c.offText);
    }
}

TEST(SFTPPermissionsModel, AnotherRunningOperationRefusesTheApply)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle other = progress.begin("Copying", 1, std::nullopt);
    int applied = 0;
    const auto model = SFTPPermissionsModel::create({ remoteItemWith("a", 0644) }, [&] { ++applied; });
    model->apply();
    EXPECT_EQ(model->errorTextValue(), "Wait for the current file operation to finish.");
    // The refusal is complete when apply() returns, so there is nothing to wait for.
    EXPECT_FALSE(model->isApplying());
    EXPECT_EQ(applied, 0);
    // The progress centre outlives this test: left running, this operation would make later
    // applies in the same process be refused too.
    progress.finish(other, "Done", 1, 0);
}

class SFTPPermissionsApplyTest : public RemoteFolderTest {
protected:
    // Asks the server for the item, so the link flag and permissions are the real ones. The test
    // must have connected and laid out the path first.
    FileItem itemAt(const QString &relative)
    {
        const SFTPRemoteItem item = awaitTask(manager->remoteItem(at(relative)));
        return FileItem::remote(item.url, item.name, item.isDirectory, item.isSymbolicLink, item.size,
            item.modificationDate, item.permissions);
    }

    // Applies `mode` and waits for the run's end.
    void applyMode(const std::shared_ptr<SFTPPermissionsModel> &model, const QString &mode, bool recursive)
    {
        model->setModeText(mode);
        model->setRecursively(recursive);
        model->apply();
        // Checked before the wait, because a refused apply would satisfy the wait at once. A
        // failed ASSERT leaves only this helper, and the test goes on to its own checks.
        ASSERT_TRUE(model->isApplying());
        ASSERT_TRUE(waitUntil([&] { return !model->isApplying(); }, 30000));
    }
};

// 0644 takes the owner's search bit from the folder. Were `box` changed first, the files in it
// could no longer be reached, so its contents have to go before it.
TEST_F(SFTPPermissionsApplyTest, ARecursiveModeWithoutOwnerSearchReachesEveryItem)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "box" }, { "box/one", "box/two", "box/three" });
    int applied = 0;
    bool closed = false;
    const auto model = SFTPPermissionsModel::create({ itemAt("box") }, [&] { ++applied; }, { manager.get(), nullptr });
    QObject::connect(model.get(), &SFTPPermissionsModel::finishedCleanly, model.get(), [&] { closed = true; });
    applyMode(model, "0644", true);
    // The folder counts as well: `box` and its three files make 4.
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), "Updated permissions on 4 items");
    EXPECT_EQ(ProgressCenter::shared().activities().first().title, "Applying remote permissions recursively…");
    for (const char *path : { "box", "box/one", "box/two", "box/three" })
        EXPECT_EQ(permissionBits(root + "/" + path), 0644u) << path;
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(model->errorText());
}

TEST_F(SFTPPermissionsApplyTest, ALinkIsSkippedAndTheSheetStaysWithItsLine)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({}, { "plain.txt" }, { { "link", "plain.txt" } });
    int applied = 0;
    bool closed = false;
    const auto model = SFTPPermissionsModel::create(
        { itemAt("link"), itemAt("plain.txt") }, [&] { ++applied; }, { manager.get(), nullptr });
    QObject::connect(model.get(), &SFTPPermissionsModel::finishedCleanly, model.get(), [&] { closed = true; });
    applyMode(model, "0600", false);
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), "Updated permissions on 1 item");
    EXPECT_EQ(ProgressCenter::shared().activities().first().title, "Applying remote permissions…");
    // The skipped link counts as a failure in the activity, while the message counts only the file
    // that was changed.
    EXPECT_EQ(ProgressCenter::shared().activities().first().failedCount, 1);
    EXPECT_EQ(model->errorTextValue(), root + "/link: symbolic links are skipped");
    EXPECT_EQ(permissionBits(root + "/plain.txt"), 0600u);
    // The callback runs even though an item was skipped; finishedCleanly, which sets `closed`, is
    // not emitted.
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(closed);
}

// Names with spaces, "#" and letters beyond ASCII reach the server as they are: a path sent
// percent-encoded names no file there, and the item would be reported failed or left alone.
TEST_F(SFTPPermissionsApplyTest, NamesThatAnAddressWouldEncodeGetTheirMode)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "my docs", "my docs/sub #2" }, { "a file #1 é.txt", "my docs/note 100%.txt", "my docs/sub #2/ü ß.txt" });
    struct Case {
        QString item;
        bool recursive;
        QString mode;
        QStringList changed;
    };
    // The cases run in order on the same files, each starting from the modes the last one left.
    // After 0600 `my docs` has no owner search, so 0750 must reach the folder before its contents,
    // and the later cases on `my docs/sub #2` need the search bit that 0750 gave back.
    const QList<Case> cases {
        { "a file #1 é.txt", false, "0600", { "a file #1 é.txt" } },
        // Without owner search the folder's contents go first, then the folder.
        { "my docs", true, "0600", { "my docs/note 100%.txt", "my docs/sub #2/ü ß.txt", "my docs/sub #2", "my docs" } },
        { "my docs", true, "0750", { "my docs", "my docs/sub #2", "my docs/note 100%.txt", "my docs/sub #2/ü ß.txt" } },
        // The set-user, set-group and sticky bits reach the server, each on and then off again.
        { "a file #1 é.txt", false, "6755", { "a file #1 é.txt" } },
        { "a file #1 é.txt", false, "0755", { "a file #1 é.txt" } },
        { "my docs/sub #2", false, "3770", { "my docs/sub #2" } },
        { "my docs/sub #2", false, "0770", { "my docs/sub #2" } },
    };
    for (const Case &c : cases) {
        // The item is read again for each case, so the model starts from the mode the server has
        // now.
        const auto model = SFTPPermissionsModel::create({ itemAt(c.item) }, {}, { manager.get(), nullptr });
        applyMode(model, c.mode, c.recursive);
        EXPECT_EQ(model->errorTextValue(), QString()) << c.item.toStdString();
        EXPECT_EQ(ProgressCenter::shared().completionMessageText(),
            c.changed.size() == 1 ? QStringLiteral("Updated permissions on 1 item")
                                  : QStringLiteral("Updated permissions on %1 items").arg(c.changed.size()));
        // The expected bits come from the model's own parser, whose results the first test pins
        // down.
        for (const QString &path : c.changed)
            EXPECT_EQ(permissionBits(root + "/" + path), SFTPPermissionsModel::parseMode(c.mode).value())
                << path.toStdString() << " " << c.mode.toStdString();
    }
}
