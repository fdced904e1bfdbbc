// Saves screenshots of the checksum and hex editor sheets from the running application, for
// scripts/screenshots:
//   inspect_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, shows a folder of its own in the active pane and
// opens through the command table the checksum sheet over two files, the hex editor with a search
// hit and then a selection, the hex editor of a downloaded, disguised script (view only), and file
// compare of one file from each pane as text with a change in view, as a hex table and as digests.
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "inspect/ChecksumToolModel.h"
#include "inspect/ChecksumToolView.h"
#include "inspect/FileCompareSummary.h"
#include "inspect/FileCompareView.h"
#include "inspect/HexEditorView.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/DownloadMark.h"
#include "support/ScreenshotSupport.h"

#include "InspectTestSupport.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace ScreenshotSupport;

namespace {

// Waits for a sheet of this type that is also visible, since a rejected one can stay among the
// children, hidden, until it is deleted. The text names what was awaited.
template<typename Sheet> Sheet *openedSheet(QWidget &window, const QString &what)
{
    Sheet *sheet = nullptr;
    waitFor([&] { return (sheet = window.findChild<Sheet *>()) && sheet->isVisible(); }, what);
    return sheet;
}

// Makes the context for a command on a single file. The target is given outright, so the pane's
// selection need not be set first.
CommandContext on(TabsModel &tabs, const QString &path)
{
    CommandContext context { tabs };
    context.targets = QSet<QUrl> { QUrl::fromLocalFile(path) };
    return context;
}

// Builds 2121 bytes: 7 of header and 9 zeros fill the first 16, then come 29 of text, 2048 of a
// pattern and 28 of closing text. The word "sample" occurs near both ends, which gives the search
// something to find.
QByteArray sampleBinary()
{
    // The explicit length and the split literal belong together: the split ends the hex escape
    // before the E, and the 7 counts the bytes without the terminating zero.
    QByteArray bytes("\x7F"
                     "ELF\x02\x01\x01",
        7);
    bytes.append(QByteArray(9, '\0'));
    bytes.append("Corvalent hex editor sample. ");
    for (int i = 0; i < 2048; ++i)
        bytes.append(char((i * 37 + 11) % 256));
    bytes.append("The end of the sample file.\n");
    return bytes;
}

QByteArray releaseNotes(bool revised)
{
    QByteArray text;
    for (int line = 1; line <= 60; ++line) {
        if (revised && line == 12)
            text += "- the compare sheet shows changes side by side\n";
        else if (revised && line == 30)
            continue;
        else
            text += "- item " + QByteArray::number(line) + " of the release notes\n";
        // Checked after item 44 itself has been written, so the extra line follows it.
        if (revised && line == 44)
            text += "- one more line on the right only\n";
    }
    return text;
}

// A picture of soft colour bands over grain, too large for hex rows; `seed` varies it.
QString notePicture(const QString &path, int seed)
{
    QImage image(320, 220, QImage::Format_RGB32);
    // The seed fixes the sequence, so each run draws the same grain and the screenshots stay
    // comparable.
    QRandomGenerator grain { quint32(seed) };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain.bounded(40));
            // The noise runs from 0 to 39. With seed 3, x = 100 and noise 10, red is 310 % 256 =
            // 54, so the red bands wrap across the width, while blue stays between 180 and 219.
            image.setPixel(x, y, qRgb((x * seed + noise) % 256, (y * 2 + noise) % 256, (180 + noise) % 256));
        }
    }
    if (!image.save(path))
        fail(QStringLiteral("cannot write ") + path);
    return path;
}

// Opens file compare on the one selected file of each pane, as the Utilities menu does.
FileCompareView *compareAcross(
    QWidget &window, TabsModel &tabs, ExplorerTab &tab, const QString &left, const QString &right, const QString &what)
{
    // Both selections must be in place before the command runs, because its context names only the
    // left pane and no targets.
    tab.leftPane()->setSelection({ QUrl::fromLocalFile(left) });
    tab.rightPane()->setSelection({ QUrl::fromLocalFile(right) });
    Commands::run(CommandID::compareFiles, CommandContext { tabs, tab.leftPane() });
    auto *sheet = openedSheet<FileCompareView>(window, what);
    // The sheet is visible before its comparison has ended, and a picture taken then would lack
    // the result.
    waitFor([&] { return sheet->model().result() && !sheet->model().isComparing(); }, what);
    return sheet;
}

} // namespace

// Works through the sheets one after another in the same window, closing each before the next is
// opened. The steps build on each other: file compare reuses the first folder and its sample.bin.
int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    TabsModel &tabs = TabsModel::shared();

    // Removed with its contents when main returns. Being declared after the running application,
    // it goes before the application does.
    QTemporaryDir folder;
    const QString notes = writeFile(
        folder.filePath(QStringLiteral("release-notes.txt")), "Corvalent 2.4\n- faster listings\n- checksum tool\n");
    // Only the name is that of an archive. The checksum sheet digests the bytes as they are, so a
    // run of one letter will do.
    const QString archive = writeFile(folder.filePath(QStringLiteral("corvalent-2.4.tar.gz")), QByteArray(40000, 'z'));
    const QString binary = writeFile(folder.filePath(QStringLiteral("sample.bin")), sampleBinary());
    const QString risky = writeFile(folder.filePath(QStringLiteral("invoice.pdf.sh")), "#!/bin/sh\necho paid\n");
    ::chmod(QFile::encodeName(risky).constData(), 0755);
    const QByteArray origin("https://example.com/invoice.pdf.sh");
    // The mark is needed for the view-only picture, so a file system that refuses the attribute is
    // reported as a failure.
    if (::setxattr(QFile::encodeName(risky).constData(), DownloadMark::attributeName, origin.constData(),
            std::size_t(origin.size()), 0)
        != 0)
        fail(QStringLiteral("cannot mark ") + risky);
    PaneViewModel &pane = *tabs.activePane();
    pane.navigate(QUrl::fromLocalFile(folder.path()));
    // The four files written above must be listed before commands are run on them.
    waitFor([&] { return pane.items().size() == 4; }, QStringLiteral("the folder"));

    // Filled in by hand because the helper takes one path and this sheet is to show two files.
    CommandContext both { tabs };
    both.targets = QSet<QUrl> { QUrl::fromLocalFile(notes), QUrl::fromLocalFile(archive) };
    Commands::run(CommandID::calculateChecksums, both);
    auto *checksums = openedSheet<ChecksumToolView>(*window, QStringLiteral("the checksum sheet"));
    waitFor([&] { return checksums->model() && !checksums->model()->isCalculating(); }, QStringLiteral("the digests"));
    settle();
    grab(*window, out + QStringLiteral("/checksum-sheet-") + suffix + QStringLiteral(".png"));
    checksums->reject();

    Commands::run(CommandID::openInHexEditor, on(tabs, binary));
    auto *hex = openedSheet<HexEditorView>(*window, QStringLiteral("the hex editor"));
    waitFor([&] { return hex->model().didLoad(); }, QStringLiteral("the bytes"));
    hex->setSearchMode(HexSearchMode::text);
    // Found by object name, which must match the one that the view gives its search field.
    auto *query = hex->findChild<QLineEdit *>(QStringLiteral("hexSearchQuery"));
    query->setText(QStringLiteral("sample"));
    // Setting the text does not emit this signal, so it is sent by hand to start the search as the
    // Return key would.
    Q_EMIT query->returnPressed();
    settle();
    grab(*window, out + QStringLiteral("/hex-search-") + suffix + QStringLiteral(".png"));
    // The selection starts at 4 and is extended to 14, replacing the search hit as the subject of
    // the next picture.
    hex->model().select(4, false);
    hex->model().select(14, true);
    settle();
    grab(*window, out + QStringLiteral("/hex-selection-") + suffix + QStringLiteral(".png"));
    hex->reject();
    // The next sheet has the same type, so this one must be gone before the lookup by type is made
    // again.
    waitFor([&] { return !window->findChild<HexEditorView *>(); }, QStringLiteral("the hex editor to close"));

    Commands::run(CommandID::openInHexEditor, on(tabs, risky));
    hex = openedSheet<HexEditorView>(*window, QStringLiteral("the view-only hex editor"));
    waitFor([&] { return hex->model().didLoad(); }, QStringLiteral("the script's bytes"));
    hex->model().select(2, false);
    settle();
    grab(*window, out + QStringLiteral("/hex-read-only-") + suffix + QStringLiteral(".png"));
    hex->reject();
    waitFor([&] { return !window->findChild<HexEditorView *>(); }, QStringLiteral("the hex editor to close"));

    // File compare: the same names in two folders, one in each pane.
    QTemporaryDir otherFolder;
    const QString notesBefore = writeFile(folder.filePath(QStringLiteral("notes.md")), releaseNotes(false));
    const QString notesAfter = writeFile(otherFolder.filePath(QStringLiteral("notes.md")), releaseNotes(true));
    // The sample is shorter than 3000 bytes, so both files have the same length and differ only in
    // byte 40, the p of "sample" in the opening text. The hex table then has a single changed byte
    // to show.
    QByteArray revisedBinary = sampleBinary().left(3000);
    revisedBinary[40] = 'X';
    const QString binaryAfter = writeFile(otherFolder.filePath(QStringLiteral("sample.bin")), revisedBinary);
    // The seed sets both the grain and the width of the red bands, so 3 and 4 give two pictures
    // that differ throughout.
    const QString photoBefore = notePicture(folder.filePath(QStringLiteral("photo.png")), 3);
    const QString photoAfter = notePicture(otherFolder.filePath(QStringLiteral("photo.png")), 4);
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    tab.rightPane()->navigate(QUrl::fromLocalFile(otherFolder.path()));
    // The left folder has gained notes.md and photo.png since it was listed, which makes six
    // entries. The right folder has three.
    pane.reload();
    waitFor([&] { return pane.items().size() == 6 && tab.rightPane()->items().size() == 3; },
        QStringLiteral("both folders"));

    FileCompareView *compare
        = compareAcross(*window, tabs, tab, notesBefore, notesAfter, QStringLiteral("text compare"));
    // Moves to a change, so that the picture shows one and not just the unchanged opening lines.
    buttonTitled(*compare, QStringLiteral("Next Change"))->click();
    settle();
    grab(*window, out + QStringLiteral("/compare-text-") + suffix + QStringLiteral(".png"));
    compare->reject();

    compare = compareAcross(*window, tabs, tab, binary, binaryAfter, QStringLiteral("hex compare"));
    settle();
    grab(*window, out + QStringLiteral("/compare-hex-") + suffix + QStringLiteral(".png"));
    compare->reject();

    compare = compareAcross(*window, tabs, tab, photoBefore, photoAfter, QStringLiteral("digest compare"));
    // The previews finish apart from the comparison, so the wait for its result does not cover
    // them.
    waitFor([&] { return !compare->summary()->previewsPending(); }, QStringLiteral("the previews"));
    settle();
    grab(*window, out + QStringLiteral("/compare-summary-") + suffix + QStringLiteral(".png"));
    compare->reject();
    return 0;
}
