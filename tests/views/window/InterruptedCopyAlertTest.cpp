// A real copy of a 2 GiB file, run by the crash-test helper and killed with SIGKILL once half of it
// has reached the destination; then the window is built again in the same home, as at the next
// start, and its "Interrupted File Operation" alert is answered.
#include "app/AppearanceSettings.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/AppPaths.h"
#include "support/TestSupport.h"
#include "views/window/ContentView.h"
#include "views/window/RestoreNotice.h"
#include "views/window/WindowAlerts.h"

#include "InterruptedOperationWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// Checks both answers to the interrupted-copy alert against real data on disk. Each test has the
// fixture write a source file and keep its sha256, run the copy in a helper process and kill it,
// and only then builds the window in the test process, so the recovery code starts with a journal
// already in place. After the click the tests look at the journal, the alert, the source's digest
// and the destination, and finish with a small new copy through the active pane.
constexpr qint64 gibibyte = qint64(1) << 30;
// 2147483648, one more than a 32-bit int can hold, so sizes here stay in qint64.
constexpr qint64 sourceSize = 2 * gibibyte;
// 8 MiB. It has to divide sourceSize, since writeSource writes whole blocks only: 256 of them make
// exactly 2 GiB. It also has to be a multiple of 4 for the random fill.
constexpr qsizetype blockSize = 8 << 20;

// Hashes piece by piece, so a 2 GiB file never has to be in memory as a whole.
class Sha256 {
public:
    Sha256() { EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr); }
    void add(const char *data, size_t size) { EVP_DigestUpdate(m_context.get(), data, size); }
    // Ends the digest, so call it once and add nothing afterwards. The 32 bytes come back as 64
    // hex digits.
    QByteArray hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context.get(), digest, &length);
        return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
    }

private:
    // Set before the constructor's body runs, which already needs the context. The deleter frees
    // it with the object.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context { EVP_MD_CTX_new(), &EVP_MD_CTX_free };
};

// Real data, written quickly: one block of random bytes, each copy stamped with its number so no
// two blocks are alike. Gives the file's sha256.
QByteArray writeSource(const QString &path)
{
    QByteArray block(blockSize, Qt::Uninitialized);
    // fillRange counts 32-bit numbers, not bytes: 8388608 / 4 = 2097152 of them.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    QFile file(path);
    // An empty result stands for failure, here and on a short write; copyAndKillHalfWay stops the
    // test on it.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    Sha256 digest;
    for (qint64 number = 0; number * blockSize < sourceSize; ++number) {
        // Overwrites the first 8 bytes with the block number, 0 to 255. This has to come before
        // both the write and the digest, so that they see the same bytes.
        std::memcpy(block.data(), &number, sizeof number);
        if (file.write(block) != block.size())
            return {};
        digest.add(block.constData(), size_t(block.size()));
    }
    return digest.hex();
}

// Gives an empty digest when the file cannot be opened. That never equals the stored source
// digest, so a vanished source fails the comparison.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 digest;
    QByteArray buffer(blockSize, Qt::Uninitialized);
    for (qint64 read; (read = file.read(buffer.data(), buffer.size())) > 0;)
        digest.add(buffer.constData(), size_t(read));
    return digest.hex();
}

// The bytes of every file in `folder`, hidden ones (a copy's sidecar) included.
qint64 bytesIn(const QString &folder)
{
    // Looks at the folder's own files only, not at subfolders, and lists them afresh on each call,
    // so it can be polled while the helper writes.
    qint64 total = 0;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        total += entry.size();
    return total;
}

struct InterruptedCopy : ::testing::Test {
    // Has to stay the first member: the paths below are built from it, in the order of
    // declaration.
    TempTree tree;
    QString source = tree.makeFolder(QStringLiteral("source"));
    QString destination = tree.makeFolder(QStringLiteral("destination"));
    QString bigFile = source + QStringLiteral("/big.bin");
    // Taken while the source is written, before the helper runs; the check after recovery compares
    // against it.
    QByteArray sourceDigest;

    // Copies the source folder's file with the real job in a helper process and kills it with
    // SIGKILL once 1 GiB has reached the destination. Runs before anything of the app exists here.
    void copyAndKillHalfWay()
    {
        sourceDigest = writeSource(bigFile);
        ASSERT_FALSE(sourceDigest.isEmpty());
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(QStringLiteral(JOURNAL_CRASH_HELPER), { QStringLiteral("copy"), source, destination });
        ASSERT_TRUE(helper.waitForStarted());
        // Counts bytes under any name, because the partial file need not be called big.bin while
        // the copy runs.
        ASSERT_TRUE(waitUntil(
            [&] { return bytesIn(destination) >= gibibyte || helper.state() == QProcess::NotRunning; }, 120000));
        ::kill(pid_t(helper.processId()), SIGKILL);
        ASSERT_TRUE(helper.waitForFinished());
        // CrashExit means a signal ended the helper. A copy that finished by itself would report
        // NormalExit and leave nothing to recover.
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << "the copy ended before it was killed";
        // Measured only after the helper is gone, so the number can no longer grow.
        const qint64 copied = bytesIn(destination);
        std::cout << "killed with " << copied << " of " << sourceSize << " bytes copied" << std::endl;
        ASSERT_LT(copied, sourceSize);
        // The alert depends on this journal. Checking it here tells a helper that left none from a
        // window that fails to show the alert.
        ASSERT_TRUE(QFileInfo::exists(AppPaths::applicationFolder() + QStringLiteral("/operation-journal.jsonl")));
    }

    // Holds for either answer. The final name may be absent or carry a file of full size; only a
    // shorter one fails. Leftovers under other names are not looked at here.
    void expectSourceWholeAndNoPartialUnderTheFinalName()
    {
        EXPECT_EQ(sha256Of(bigFile), sourceDigest) << "the source changed";
        const QString finalName = destination + QStringLiteral("/big.bin");
        EXPECT_FALSE(QFileInfo(finalName).exists() && QFileInfo(finalName).size() < sourceSize)
            << "a partial copy sits under the final name";
    }

    // A new copy, through the active pane as a user would start it, goes ahead.
    void expectANewCopyGoesAhead()
    {
        const QString small = tree.writeFile(QStringLiteral("small/note.txt"), "note");
        PaneViewModel *pane = TabsModel::shared().activePane();
        // Empty until the callback runs, which keeps "not reported yet" apart from "reported
        // failure".
        std::optional<bool> succeeded;
        pane->transferItems({ QUrl::fromLocalFile(small) }, QUrl::fromLocalFile(destination), false,
            FileConflictPolicy::keepBoth, {}, [&](bool success) { succeeded = success; });
        ASSERT_TRUE(waitUntil([&] { return succeeded.has_value(); }));
        EXPECT_TRUE(*succeeded);
        EXPECT_EQ(pane->errorMessage(), std::nullopt);
        EXPECT_EQ(tree.read(QStringLiteral("destination/note.txt")), "note");
    }
};

} // namespace

TEST_F(InterruptedCopy, RestorePreviousStateRemovesThePartialCopy)
{
    copyAndKillHalfWay();
    // An ASSERT in the helper method returns from that method only. Without this check the test
    // would go on to wait for an alert after a failed setup.
    if (HasFatalFailure())
        return;
    auto window = startInterruptedOperationWindow();
    QMessageBox *alert = interruptedOperationAlert(*window);
    ASSERT_NE(alert, nullptr) << "no alert at start";
    EXPECT_EQ(alert->text(), QStringLiteral("Interrupted File Operation"));
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("A copy operation involving 1 item did not finish. Corvalent can roll it back to the "
                       "previous safe state."));
    EXPECT_FALSE(window->restoreNotice()->isVisible()) << "the notice gives way to the alert";

    QPushButton *restore = alertButton(alert, QStringLiteral("Restore Previous State"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    OperationRecovery &operations = RecoveryManager::shared().operations();
    // The rollback may go on after the click, so the disk is checked only once no operation is
    // pending and no recovery is running.
    ASSERT_TRUE(
        waitUntil([&] { return !operations.hasPendingOperation() && !operations.isRecoveringOperation(); }, 60000));
    EXPECT_EQ(window->alerts().current(), nullptr);
    EXPECT_FALSE(window->restoreNotice()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(operations.journalPath()));
    expectSourceWholeAndNoPartialUnderTheFinalName();
    // Zero also rules out a hidden sidecar. It has to be checked before the new copy, which puts
    // the 4 bytes of note.txt into this folder.
    EXPECT_EQ(bytesIn(destination), 0) << "the rollback leaves nothing of the copy";
    expectANewCopyGoesAhead();
}

// Unlike a rollback, this answer has to take effect within the click: the pending operation and
// the journal are checked at once, and only the alert's closing is waited for. The destination's
// byte count is not checked, as keeping the files may leave partial data there.
TEST_F(InterruptedCopy, KeepCurrentFilesForgetsTheOperation)
{
    copyAndKillHalfWay();
    if (HasFatalFailure())
        return;
    auto window = startInterruptedOperationWindow();
    QMessageBox *alert = interruptedOperationAlert(*window);
    ASSERT_NE(alert, nullptr) << "no alert at start";
    QPushButton *keep = alertButton(alert, QStringLiteral("Keep Current Files"));
    ASSERT_NE(keep, nullptr);
    keep->click();
    OperationRecovery &operations = RecoveryManager::shared().operations();
    EXPECT_FALSE(operations.hasPendingOperation());
    EXPECT_FALSE(QFileInfo::exists(operations.journalPath()));
    EXPECT_TRUE(waitUntil([&] { return window->alerts().current() == nullptr; }));
    EXPECT_FALSE(window->restoreNotice()->isVisible());
    expectSourceWholeAndNoPartialUnderTheFinalName();
    expectANewCopyGoesAhead();
}
