/*
 * Builds prompt objects from sample items, names and totals and compares the titles, button labels
 * and messages they give with the English wording, whole or by its ending. No pane or server takes
 * part, and the item paths lie under /nonexistent, so texts are checked straight after
 * construction with nothing to wait for. The two helpers number their entries alike, which lets
 * the items fed to a prompt and the bullets expected from it match by construction. A change to a
 * prompt's wording has to be repeated here.
 */
#include "operations/PromptTexts.h"
#include "operations/FileConflictPrompt.h"
#include "operations/FileOperationSafetyPrompt.h"
#include "pane/deletion/AppUninstallConfirmation.h"
#include "pane/deletion/DeleteConfirmation.h"
#include "pane/opening/SuspiciousFileOpenPrompt.h"

#include <gtest/gtest.h>

namespace {

// Prompts read only the names of their items.
QList<FileItem> itemsNamed(int count, const QString &stem = QStringLiteral("item"))
{
    QList<FileItem> items;
    // Numbering starts at 1 as in bulletLines; a count of 0 gives an empty list, which the
    // "Uninstall 0 apps?" case relies on.
    for (int index = 1; index <= count; ++index)
        items.append(FileItem::local(QStringLiteral("/nonexistent/%1%2").arg(stem).arg(index)));
    return items;
}

// Here count is the number of bullets shown, not of items passed: seven items are checked against
// bulletLines(6). No newline follows the last bullet, so callers put one in front of the "more"
// line. The stem must be the one given to itemsNamed.
QString bulletLines(int count, const QString &stem = QStringLiteral("item"))
{
    QStringList lines;
    for (int index = 1; index <= count; ++index)
        lines.append(QStringLiteral("\u2022 %1%2").arg(stem).arg(index));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(PromptTexts, ConflictNamesTheFirstThreeAndCountsTheRest)
{
    const QUrl backups = QUrl::fromLocalFile(QStringLiteral("/home/ana/Backups"));
    // Only the last part of the folder's path is shown, and the wording is the same for one name
    // or several.
    const QString tail = QStringLiteral(" already exists in Backups. Choose how duplicates should be handled.");
    // Three names are still listed in full; from the fourth on the rest are counted, so five names
    // give 5 - 3 = 2 more and four give 1.
    const std::pair<QStringList, QString> cases[] = {
        { { QStringLiteral("a") }, QStringLiteral("a") },
        { { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, QStringLiteral("a, b, c") },
        { { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e") },
            QStringLiteral("a, b, c, and 2 more") },
        // Names are inserted as they are, even when they look like placeholders.
        { { QStringLiteral("%2.txt"), QStringLiteral("%1"), QStringLiteral("b"), QStringLiteral("c") },
            QStringLiteral("%2.txt, %1, b, and 1 more") },
    };
    for (const auto &[names, expected] : cases) {
        const FileConflictPrompt prompt { QUuid::createUuid(), names, backups };
        EXPECT_EQ(prompt.namesText(), expected);
        EXPECT_EQ(prompt.message(), expected + tail);
    }
    // The root has no last path component to show, so the message falls back to "/".
    const FileConflictPrompt atRoot { QUuid::createUuid(), { QStringLiteral("a") }, QUrl::fromLocalFile("/") };
    EXPECT_EQ(atRoot.message(), QStringLiteral("a already exists in /. Choose how duplicates should be handled."));
}

TEST(PromptTexts, DeleteListsSixTargetsThenCountsTheRest)
{
    const QString localExplanation
        = QStringLiteral("These items will be moved to the Trash and can be restored later.\n\n");
    const DeleteConfirmation six { QUuid::createUuid(), itemsNamed(6), DeleteLocation::local };
    EXPECT_EQ(six.title(), QStringLiteral("Move selected items to Trash?"));
    EXPECT_EQ(six.confirmButtonTitle(), QStringLiteral("Move to Trash"));
    EXPECT_EQ(six.message(), localExplanation + bulletLines(6));

    // Seven is the first count past the limit: six bullets, then 7 - 6 = 1 in the singular "item".
    const DeleteConfirmation seven { QUuid::createUuid(), itemsNamed(7), DeleteLocation::local };
    EXPECT_EQ(seven.message(), localExplanation + bulletLines(6) + QStringLiteral("\n\u2022 1 more item"));

    // These items are still local ones; the SFTP wording follows from the location argument alone.
    const DeleteConfirmation remote { QUuid::createUuid(), itemsNamed(2), DeleteLocation::sftp };
    EXPECT_EQ(remote.title(), QStringLiteral("Permanently delete SFTP items?"));
    EXPECT_EQ(remote.confirmButtonTitle(), QStringLiteral("Delete Permanently"));
    EXPECT_EQ(remote.message(),
        QStringLiteral("SFTP servers do not provide the Trash. This action cannot be undone.\n\n") + bulletLines(2));
}

TEST(PromptTexts, UninstallNamesOneAppOrCountsThem)
{
    const AppUninstallConfirmation one { QUuid::createUuid(),
        { FileItem::local(QStringLiteral("/nonexistent/Editor.AppImage")) } };
    EXPECT_EQ(one.title(), QStringLiteral("Uninstall Editor.AppImage?"));
    EXPECT_EQ(one.confirmButtonTitle(), QStringLiteral("Move App to Trash"));
    EXPECT_TRUE(one.message().endsWith(QStringLiteral("\n\n\u2022 Editor.AppImage")));

    // Only a count of exactly one puts the app's name in the title; zero takes the plural like two
    // and eight.
    const std::tuple<int, QString> several[] = {
        { 0, QStringLiteral("Uninstall 0 apps?") },
        { 2, QStringLiteral("Uninstall 2 apps?") },
        { 8, QStringLiteral("Uninstall 8 apps?") },
    };
    for (const auto &[count, title] : several) {
        const AppUninstallConfirmation prompt { QUuid::createUuid(), itemsNamed(count, QStringLiteral("app")) };
        EXPECT_EQ(prompt.title(), title);
        EXPECT_EQ(prompt.confirmButtonTitle(), QStringLiteral("Move Apps to Trash"));
    }
    // Six bullets and 8 - 6 = 2 more, counted as "apps" rather than "items". Only the ending is
    // compared, so the explanation before the blank line can change without failing this.
    const AppUninstallConfirmation eight { QUuid::createUuid(), itemsNamed(8, QStringLiteral("app")) };
    EXPECT_TRUE(eight.message().endsWith(
        QStringLiteral("\n\n") + bulletLines(6, QStringLiteral("app")) + QStringLiteral("\n\u2022 2 more apps")));
}

TEST(PromptTexts, SafetySummaryWithAndWithoutDestination)
{
    // With no destination set, the message stops after the size. Counts of one take the singular,
    // and 999 is still written out in bytes.
    FileOperationSafetyPrompt prompt;
    prompt.folderCount = 1;
    prompt.itemCount = 1;
    prompt.totalBytes = 999;
    EXPECT_EQ(prompt.message(), QStringLiteral("This includes 1 folder, containing 1 item (999 bytes)."));

    // The same prompt is changed and asked again, so the message must follow the current fields.
    // Sizes use decimal units: 1,500,000 / 1,000,000 = 1.5 MB. Zero folders are still mentioned,
    // in the plural.
    prompt.folderCount = 0;
    prompt.itemCount = 30;
    prompt.totalBytes = 1'500'000;
    prompt.destination = QUrl::fromLocalFile(QStringLiteral("/media/disk/Backups"));
    EXPECT_EQ(prompt.message(),
        QStringLiteral("This includes 0 folders, containing 30 items (1.5 MB). Destination: Backups."));
}

TEST(PromptTexts, TrashProgressAndCompletion)
{
    // Each row holds the count, whether apps are being uninstalled, then the texts for progress
    // and completion; one and several are covered for both kinds.
    const std::tuple<qint64, bool, QString, QString> cases[] = {
        { 1, false, QStringLiteral("Moving 1 item to Trash\u2026"), QStringLiteral("Moved 1 item to Trash") },
        { 3, false, QStringLiteral("Moving 3 items to Trash\u2026"), QStringLiteral("Moved 3 items to Trash") },
        { 1, true, QStringLiteral("Uninstalling 1 app\u2026"), QStringLiteral("Uninstalled 1 app (moved to Trash)") },
        { 2, true, QStringLiteral("Uninstalling 2 apps\u2026"), QStringLiteral("Uninstalled 2 apps (moved to Trash)") },
    };
    for (const auto &[count, uninstalling, progress, completion] : cases) {
        EXPECT_EQ(trashProgressMessage(count, uninstalling), progress);
        EXPECT_EQ(trashCompletionMessage(count, uninstalling), completion);
    }
}

TEST(PromptTexts, RiskyOpenListsEveryReasonInOneLine)
{
    SuspiciousFileOpenPrompt prompt;
    prompt.item = FileItem::local(QStringLiteral("/nonexistent/invoice.pdf.AppImage"));
    // Only the first text of each signal appears in the message, joined by a bullet in the order
    // given here.
    prompt.assessment.riskSignals = { { QStringLiteral("Downloaded from the internet"), QString(), 3 },
        { QStringLiteral("Executable disguised as a document or media file"), QString(), 4 } };
    EXPECT_EQ(prompt.title(), QStringLiteral("Open potentially risky file?"));
    EXPECT_EQ(prompt.message(),
        QStringLiteral("invoice.pdf.AppImage may execute code when opened. Corvalent flagged it because: Downloaded "
                       "from the internet \u2022 Executable disguised as a document or media file. Opening it will "
                       "hand the file to the selected application."));
}
