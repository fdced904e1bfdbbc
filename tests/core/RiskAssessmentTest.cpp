/*
 * Checks which warning signals a file earns and how their weights add up to a risk level. A
 * FileItem records the name, mode, link and download mark when it is created, and the assessment
 * then judges that record without going back to the disk. Most tests therefore build real files
 * first, set modes and marks, and only then create the item. An item with no signals has no
 * assessment at all, which the tests treat as an empty list of titles.
 */
#include "core/FileItem.h"
#include "core/SuspiciousFileAssessment.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The titles are compared as exact text and in order, so rewording or reordering signals changes
// the expected lists below.
const QString downloaded = QStringLiteral("Downloaded from the internet");
const QString disguised = QStringLiteral("Executable disguised as a document or media file");
const QString misleading = QStringLiteral("Filename contains hidden or direction-changing characters");
const QString linked = QStringLiteral("Executable symbolic link");
const QString quarantined = QStringLiteral("In Corvalent Quarantine");
const QString remote = QStringLiteral("Remote executable, installer or script");

// Sets the mode explicitly so that the umask of the test run has no say in it. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Turns a missing assessment into an empty list, so the table can write "no signals" as {}.
QStringList titlesOf(const FileItem &item)
{
    const auto assessment = suspiciousFileAssessment(item);
    return assessment ? assessment->signalTitles() : QStringList();
}

} // namespace

// Real files with real modes, links and download marks, judged through the records a listing makes.
TEST(RiskAssessment, JudgesRealFilesByTheirSignals)
{
    TempTree tree;
    struct Case {
        const char *name;
        QStringList titles;
    };
    const auto file = [&](const QString &name, mode_t mode, bool marked) {
        const QString path = tree.writeFile(name, "data");
        setMode(path, mode);
        // EXPECT is used because ASSERT needs a function without a return value, and this lambda
        // returns the path.
        if (marked) {
            EXPECT_TRUE(markDownloaded(path));
        }
        return path;
    };
    file(QStringLiteral("report.pdf"), 0644, false);
    file(QStringLiteral("report-downloaded.pdf"), 0644, true);
    file(QStringLiteral("run.sh"), 0644, true);
    file(QStringLiteral("invoice.pdf.AppImage"), 0644, true);
    file(QStringLiteral("tool"), 0755, false);
    file(QStringLiteral("tool-downloaded"), 0755, true);
    // In 0654 only the group may execute and in 0645 only others may; the owner can do no more
    // than read and write in both.
    file(QStringLiteral("group-may-run"), 0654, true);
    file(QStringLiteral("others-may-run"), 0645, true);
    file(QStringLiteral("setup.deb"), 0644, false);
    // U+202E turns the direction of what follows, so this name is displayed as "photoexe.png"
    // although it ends in .exe. The next file has the same character but is no program, so it
    // earns no signal.
    file(QStringLiteral("photo\u202Egnp.exe"), 0644, false);
    file(QStringLiteral("notes\u202Etxt.md"), 0644, false);
    file(QStringLiteral("invoice\u200B.pdf.sh"), 0644, false);
    file(QStringLiteral("notes.txt"), 0644, false);
    const QString folder = tree.makeFolder(QStringLiteral("downloaded-folder"));
    setMode(folder, 0755);
    // The folder itself carries the mark and is reported for it, while the link to it below is
    // not.
    ASSERT_TRUE(markDownloaded(folder));
    tree.makeLink(QStringLiteral("link-to-script"), tree.path(QStringLiteral("tool")));
    tree.makeLink(QStringLiteral("link-to-notes"), tree.path(QStringLiteral("notes.txt")));
    tree.makeLink(QStringLiteral("link-to-folder"), folder);
    // The target does not exist, so only the link's own name with its .sh ending can tell that it
    // stands for a script.
    tree.makeLink(QStringLiteral("broken.sh"), tree.path(QStringLiteral("missing")));

    const Case cases[] = {
        { "report.pdf", {} },
        { "report-downloaded.pdf", {} },
        { "run.sh", { downloaded } },
        { "invoice.pdf.AppImage", { downloaded, disguised } },
        { "tool", {} },
        { "tool-downloaded", { downloaded } },
        // Any execute bit makes a program, the owner's or not.
        { "group-may-run", { downloaded } },
        { "others-may-run", { downloaded } },
        { "setup.deb", {} },
        { "photo\u202Egnp.exe", { misleading } },
        { "notes\u202Etxt.md", {} },
        // A disguised name says so once, whatever else hides in it.
        { "invoice\u200B.pdf.sh", { disguised } },
        { "downloaded-folder", { downloaded } },
        { "link-to-script", { linked } },
        // A link's own mode (0777 on Linux) says nothing: these lead to a document and a folder.
        { "link-to-notes", {} },
        { "link-to-folder", {} },
        { "broken.sh", { linked } },
    };
    for (const Case &c : cases) {
        // The names hold characters outside Latin-1, so they are decoded as UTF-8 to match the
        // files created above.
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(titlesOf(FileItem::local(tree.path(name))), c.titles) << c.name;
    }
}

TEST(RiskAssessment, LevelsFollowTheSummedWeights)
{
    TempTree tree;
    const QString disguisedApp = tree.writeFile(QStringLiteral("invoice.pdf.AppImage"), "data");
    ASSERT_TRUE(markDownloaded(disguisedApp));
    const auto high = suspiciousFileAssessment(FileItem::local(disguisedApp));
    ASSERT_TRUE(high);
    // Downloaded weighs 3 and disguised weighs 4, which together just reach the high level.
    EXPECT_EQ(high->totalWeight(), 7);
    EXPECT_EQ(high->level(), SuspiciousFileRiskLevel::high);
    EXPECT_EQ(high->levelTitle(), QStringLiteral("High risk"));
    EXPECT_EQ(high->signalTitlesLine(), downloaded + QStringLiteral(" \u2022 ") + disguised);

    const QString script = tree.writeFile(QStringLiteral("run.sh"), "echo");
    ASSERT_TRUE(markDownloaded(script));
    const auto caution = suspiciousFileAssessment(FileItem::local(script));
    ASSERT_TRUE(caution);
    EXPECT_EQ(caution->riskSignals.size(), 1);
    EXPECT_EQ(caution->riskSignals.first().weight, 3);
    EXPECT_EQ(caution->levelTitle(), QStringLiteral("Caution"));

    // The pairs sit on the borders: up to 3 is caution, 4 to 6 is elevated, and 7 or more is high.
    // Only the sum counts, so { 2, 4 } and { 3, 3 } end at the same level.
    const std::pair<QList<int>, SuspiciousFileRiskLevel> sums[] = {
        { { 2 }, SuspiciousFileRiskLevel::caution },
        { { 3 }, SuspiciousFileRiskLevel::caution },
        { { 4 }, SuspiciousFileRiskLevel::elevated },
        { { 2, 4 }, SuspiciousFileRiskLevel::elevated },
        { { 3, 3 }, SuspiciousFileRiskLevel::elevated },
        { { 3, 4 }, SuspiciousFileRiskLevel::high },
        { { 4, 4 }, SuspiciousFileRiskLevel::high },
    };
    for (const auto &[weights, level] : sums) {
        SuspiciousFileAssessment assessment;
        // The running index gives each signal of one assessment a different first field.
        for (int weight : weights)
            assessment.riskSignals.append({ QString::number(assessment.riskSignals.size()), QString(), weight });
        EXPECT_EQ(assessment.level(), level) << assessment.totalWeight();
    }
}

TEST(RiskAssessment, QuarantineFolderIsMatchedByWholeComponents)
{
    const QString quarantine = quarantineFolderPath();
    EXPECT_EQ(quarantine, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Corvalent/Quarantine"));
    EXPECT_EQ(quarantineFolderURL(), QUrl::fromLocalFile(quarantine));
    QDir().mkpath(quarantine);
    // This sibling begins with the same text as the quarantine folder. A plain prefix comparison
    // would take its content for quarantined.
    QDir().mkpath(quarantine + QStringLiteral("Old"));

    const auto write = [](const QString &path, mode_t mode) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        setMode(path, mode);
        return path;
    };
    // The file has no extension and no download mark, so the execute bits make it a program and
    // the folder alone gives the signal, with a weight of 4.
    const QString program = write(quarantine + QStringLiteral("/program"), 0755);
    const auto inside = suspiciousFileAssessment(FileItem::local(program));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->signalTitles(), QStringList { quarantined });
    EXPECT_EQ(inside->level(), SuspiciousFileRiskLevel::elevated);

    // Being in quarantine is not enough: a document without execute bits stays without an
    // assessment.
    EXPECT_FALSE(suspiciousFileAssessment(FileItem::local(write(quarantine + QStringLiteral("/notes.txt"), 0644))));
    EXPECT_FALSE(suspiciousFileAssessment(FileItem::local(write(quarantine + QStringLiteral("Old/program"), 0755))));

    // A link kept in quarantine adds its own signal: 4 + 2 stays elevated.
    const QString link = quarantine + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(program).constData(), QFile::encodeName(link).constData()), 0);
    const auto linkInside = suspiciousFileAssessment(FileItem::local(link));
    ASSERT_TRUE(linkInside);
    EXPECT_EQ(linkInside->signalTitles(), (QStringList { quarantined, linked }));
    EXPECT_EQ(linkInside->level(), SuspiciousFileRiskLevel::elevated);

    // The folder counts as inside itself, with or without a trailing slash. ".." is resolved
    // before the comparison, so a path may leave the folder and come back, or leave it for the
    // sibling. Several of these paths do not exist, so the answer cannot depend on the disk.
    const std::pair<QString, bool> paths[] = {
        { quarantine, true },
        { quarantine + QStringLiteral("/"), true },
        { quarantine + QStringLiteral("/a/b"), true },
        { quarantine + QStringLiteral("/../Quarantine/x"), true },
        { quarantine + QStringLiteral("/../QuarantineOld/x"), false },
        { quarantine + QStringLiteral("Old"), false },
        { QFileInfo(quarantine).absolutePath(), false },
    };
    for (const auto &[path, expected] : paths)
        EXPECT_EQ(isInQuarantineFolder(QUrl::fromLocalFile(path)), expected) << qPrintable(path);
    // The path is the same but lies on another host, so only local URLs can match.
    EXPECT_FALSE(isInQuarantineFolder(QUrl(QStringLiteral("sftp://u@host") + quarantine + QStringLiteral("/x"))));
}

TEST(RiskAssessment, RemoteItemsCountByExtensionOnly)
{
    const auto remoteItem = [](const QString &name) {
        // Mode 0755 is passed for both names. For a local file that would make even notes.txt a
        // program.
        return FileItem::remote(QUrl(QStringLiteral("sftp://ana@files.example.org/srv/") + name), name, false, false,
            10, QDateTime::currentDateTimeUtc(), 0755);
    };
    const auto setup = suspiciousFileAssessment(remoteItem(QStringLiteral("setup.exe")));
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->signalTitles(), QStringList { remote });
    EXPECT_EQ(setup->level(), SuspiciousFileRiskLevel::caution);
    // Remote permission bits are not POSIX permissions of this computer.
    EXPECT_FALSE(suspiciousFileAssessment(remoteItem(QStringLiteral("notes.txt"))));
}

TEST(RiskAssessment, TheRecordAloneDecides)
{
    TempTree tree;
    const QString script = tree.writeFile(QStringLiteral("run.sh"), "echo");
    ASSERT_TRUE(markDownloaded(script));
    const FileItem item = FileItem::local(script);
    // The file is gone before the item is judged. If the assessment looked at the disk again, the
    // download mark could no longer be found.
    ASSERT_TRUE(QFile::remove(script));
    EXPECT_EQ(titlesOf(item), QStringList { downloaded });
}

TEST(RiskAssessment, NameScanners)
{
    // The names fit one rule: with empty parts between dots skipped, there are at least three
    // parts, the last is a program type and an earlier one is a document or media type, in either
    // case of letters. "a..pdf..sh" has the parts a, pdf and sh and matches. ".pdf.sh" has only
    // two, and "invoice.pdf." ends in pdf, so neither does.
    const std::pair<const char *, bool> disguisedNames[] = {
        { "invoice.pdf.app", true },
        { "invoice.PDF.Sh", true },
        { "pdf.notes.command", true },
        { "holiday.jpg.desktop", true },
        { "a..pdf..sh", true },
        { "pdf.app", false },
        { ".pdf.sh", false },
        { "report.final.app", false },
        { "invoice.pdf.txt", false },
        { "invoice.pdf.", false },
    };
    for (const auto &[name, expected] : disguisedNames)
        EXPECT_EQ(hasDisguisedExtension(QString::fromUtf8(name)), expected) << name;

    // These are the first and last characters of three ranges: U+200B to U+200F, U+202A to U+202E
    // and U+2066 to U+2069.
    for (char16_t flagged : { 0x200B, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069 })
        EXPECT_TRUE(hasMisleadingCharacters(QStringLiteral("a") + QChar(flagged) + QStringLiteral(".txt")))
            << int(flagged);
    // Most of these lie directly beside the ranges, so a border moved by one would be noticed.
    // U+2060 and U+FEFF are invisible too but are not flagged.
    for (char16_t plain : { 0x200A, 0x2010, 0x2029, 0x202F, 0x2060, 0x2065, 0x206A, 0xFEFF })
        EXPECT_FALSE(hasMisleadingCharacters(QStringLiteral("a") + QChar(plain) + QStringLiteral(".txt")))
            << int(plain);
    // The emoji is stored as two surrogates, D83D and DE00, and neither of them falls into a
    // flagged range.
    EXPECT_FALSE(hasMisleadingCharacters(QStringLiteral("emoji \U0001F600.txt")));
}
