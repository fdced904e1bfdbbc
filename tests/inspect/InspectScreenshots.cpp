// Saves screenshots of the checksum and hex editor sheets from the running application, for
// scripts/screenshots:
//   inspect_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, shows a folder of its own in the active pane and
// opens through the command table the checksum sheet over two files, the hex editor with a search
// hit and then a selection, and the hex editor of a downloaded, disguised script (view only).
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "inspect/ChecksumToolModel.h"
#include "inspect/ChecksumToolView.h"
#include "inspect/HexEditorView.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/DownloadMark.h"
#include "support/ScreenshotSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace ScreenshotSupport;

namespace {

template<typename Sheet> Sheet *openedSheet(QWidget &window, const QString &what)
{
    Sheet *sheet = nullptr;
    waitFor([&] { return (sheet = window.findChild<Sheet *>()) && sheet->isVisible(); }, what);
    return sheet;
}

CommandContext on(TabsModel &tabs, const QString &path)
{
    CommandContext context { tabs };
    context.targets = QSet<QUrl> { QUrl::fromLocalFile(path) };
    return context;
}

QByteArray sampleBinary()
{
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

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    TabsModel &tabs = TabsModel::shared();

    QTemporaryDir folder;
    const QString notes = writeFile(
        folder.filePath(QStringLiteral("release-notes.txt")), "Corvalent 2.4\n- faster listings\n- checksum tool\n");
    const QString archive = writeFile(folder.filePath(QStringLiteral("corvalent-2.4.tar.gz")), QByteArray(40000, 'z'));
    const QString binary = writeFile(folder.filePath(QStringLiteral("sample.bin")), sampleBinary());
    const QString risky = writeFile(folder.filePath(QStringLiteral("invoice.pdf.sh")), "#!/bin/sh\necho paid\n");
    ::chmod(QFile::encodeName(risky).constData(), 0755);
    const QByteArray origin("https://example.com/invoice.pdf.sh");
    if (::setxattr(QFile::encodeName(risky).constData(), DownloadMark::attributeName, origin.constData(),
            std::size_t(origin.size()), 0)
        != 0)
        fail(QStringLiteral("cannot mark ") + risky);
    PaneViewModel &pane = *tabs.activePane();
    pane.navigate(QUrl::fromLocalFile(folder.path()));
    waitFor([&] { return pane.items().size() == 4; }, QStringLiteral("the folder"));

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
    auto *query = hex->findChild<QLineEdit *>(QStringLiteral("hexSearchQuery"));
    query->setText(QStringLiteral("sample"));
    Q_EMIT query->returnPressed();
    settle();
    grab(*window, out + QStringLiteral("/hex-search-") + suffix + QStringLiteral(".png"));
    hex->model().select(4, false);
    hex->model().select(14, true);
    settle();
    grab(*window, out + QStringLiteral("/hex-selection-") + suffix + QStringLiteral(".png"));
    hex->reject();
    waitFor([&] { return !window->findChild<HexEditorView *>(); }, QStringLiteral("the hex editor to close"));

    Commands::run(CommandID::openInHexEditor, on(tabs, risky));
    hex = openedSheet<HexEditorView>(*window, QStringLiteral("the view-only hex editor"));
    waitFor([&] { return hex->model().didLoad(); }, QStringLiteral("the script's bytes"));
    hex->model().select(2, false);
    settle();
    grab(*window, out + QStringLiteral("/hex-read-only-") + suffix + QStringLiteral(".png"));
    hex->reject();
    return 0;
}
