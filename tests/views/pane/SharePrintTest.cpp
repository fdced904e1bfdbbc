#include "views/pane/FilePaneView.h"

#include "PaneViewFixture.h"
#include "pane/gallery/GalleryFixtures.h"
#include "support/HeifFixtures.h"
#include "support/TestApplications.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Members are destroyed before the base, so the window goes while the tabs and panes of
// TabsFixture still live.
struct ShareShell : TabsFixture {
    // Leaves three entries listed: a.txt, b.txt and docs. The counts given to relist() build on
    // them, so a test that adds two files waits for 5.
    ShareShell()
    {
        tree.writeFile(QStringLiteral("work/b.txt"), "bravo\n");
        tree.writeFile(QStringLiteral("work/a.txt"), "alpha\n");
        tree.makeFolder(QStringLiteral("work/docs"));
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("work")), 3));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        window.show();
    }
    QUrl work(const QString &name) const { return fileURL(tree.path(QStringLiteral("work/") + name)); }
    // The wait looks at the number of items alone, so `count` must differ from the number listed
    // before; otherwise the old listing could already meet it.
    bool relist(qsizetype count)
    {
        left().reload();
        return waitUntil([&] { return left().items().size() == count; });
    }
    // Prints `name` through the print command into a PDF file; returns the file once the print
    // has ended (its printer let go), or nothing when the dialog was never asked for.
    std::optional<QString> print(const QString &name)
    {
        // The PDF lands beside the work folder, not in it, so a print does not change the number
        // of items the pane lists.
        const QString output = tree.path(name + QStringLiteral(".printed.pdf"));
        // Tells two things apart: unset means the dialog was never asked for, set but expired
        // means the printer is gone. Being weak, it does not itself keep the printer alive.
        std::optional<std::weak_ptr<QPrinter>> asked;
        // Refers to locals of this call, so it must not run after print() has returned. The next
        // print() puts its own runner in place before it runs the command.
        view->setPrintDialogRunner([&](std::shared_ptr<QPrinter> printer, std::function<void()> accepted) {
            asked = printer;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output);
            accepted();
        });
        // A message left by an earlier print would end the wait below at once and look like a
        // refusal.
        left().setErrorMessage(std::nullopt);
        EXPECT_TRUE(Commands::run(CommandID::print, view->commandContext(QSet<QUrl> { work(name) })));
        if (!waitUntil([&] { return asked || left().errorMessage().has_value(); }))
            return std::nullopt;
        // The wait also ends on an error message; then there is no printer to follow and the
        // caller reads the reason from the pane.
        if (!asked)
            return std::nullopt;
        // The PDF is complete only once the last owner has released the printer, so reading it
        // earlier could find a partial file.
        EXPECT_TRUE(waitUntil([&] { return asked->expired(); }, 60000)) << name.toStdString();
        return output;
    }

    QWidget window;
    FilePaneView *view;
};

int pagesOf(const QString &pdf)
{
    // A file that does not load gives -1, which no expected page count can equal.
    QPdfDocument document;
    return document.load(pdf) == QPdfDocument::Error::None ? document.pageCount() : -1;
}

// The first page of `pdf` drawn `width` pixels wide, cut to what is drawn on the paper.
QImage printedPicture(const QString &pdf, int width)
{
    QPdfDocument document;
    if (document.load(pdf) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    const QSizeF page = document.pagePointSize(0);
    // The height follows the page's proportions: a page of 595 by 842 points drawn 600 wide
    // becomes 849 high.
    const QImage rendered = document.render(0, QSize(width, qRound(width * page.height() / page.width())));
    // What the page leaves transparent is paper.
    QImage image(rendered.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, rendered);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The threshold sits just below white, so light colours still count as drawn: pure
            // yellow has a qGray of 215, white 255.
            if (qGray(image.pixel(x, y)) < 230)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    // If nothing was dark enough, `drawn` is still null, and QImage::copy then returns the whole
    // page instead of an empty picture.
    return image.copy(drawn);
}

// A recording program registered as the desktop's mail program ("mailto" handler).
QString installMailRecorder(const TempTree &tree)
{
    const QString log = tree.path(QStringLiteral("mail.log"));
    const QString program = tree.path(QStringLiteral("mail-recorder"));
    TestApplications::writeRecorder(program, log);
    const QString applications
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    QDir().mkpath(applications);
    QFile desktop(applications + QStringLiteral("/corvalent-test-mail.desktop"));
    EXPECT_TRUE(desktop.open(QIODevice::WriteOnly));
    // The %u field hands the program the whole address as one argument, which is what the Email
    // test counts on.
    desktop.write("[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" + program.toUtf8()
        + " %u\nMimeType=x-scheme-handler/mailto;\n");
    desktop.close();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    QFile associations(config + QStringLiteral("/mimeapps.list"));
    EXPECT_TRUE(associations.open(QIODevice::Append));
    associations.write("[Default Applications]\nx-scheme-handler/mailto=corvalent-test-mail.desktop\n");
    // xdg-open asks the desktop's handlers only inside a graphical session; nothing connects to it.
    qputenv("WAYLAND_DISPLAY", "corvalent-test");
    return log;
}

} // namespace

TEST(Share, EmailAttachesTheTargetsInListingOrder)
{
    ShareShell shell;
    const QString log = installMailRecorder(shell.tree);
    ASSERT_TRUE(Commands::run(CommandID::share,
        shell.view->commandContext(
            QSet<QUrl> { shell.work(QStringLiteral("b.txt")), shell.work(QStringLiteral("a.txt")) })));
    QMenu *picker = shell.view->sharePicker();
    ASSERT_TRUE(picker);
    QStringList choices;
    for (QAction *action : picker->actions())
        choices << action->text();
    EXPECT_EQ(choices, (QStringList { QStringLiteral("Email…"), QStringLiteral("Copy Files") }));
    picker->actions().first()->trigger();
    // The mail program runs as a process of its own, so its call shows up in the log some time
    // after the trigger.
    ASSERT_TRUE(waitUntil([&] { return !TestApplications::readCalls(log).isEmpty(); }, 20000));
    const QStringList arguments = TestApplications::readCalls(log).first();
    ASSERT_EQ(arguments.size(), 1);
    const QUrl mailto(arguments.first());
    EXPECT_EQ(mailto.scheme(), QStringLiteral("mailto"));
    // One attach item is expected for each file. The targets came as a QSet, which has no order,
    // so a.txt before b.txt can only come from the command's own sorting. Full decoding lets the
    // values compare with plain paths.
    EXPECT_EQ(QUrlQuery(mailto).allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded),
        (QStringList {
            shell.work(QStringLiteral("a.txt")).toLocalFile(), shell.work(QStringLiteral("b.txt")).toLocalFile() }));
    EXPECT_FALSE(shell.left().errorMessage());
}

TEST(Share, ServerFoldersAskForADownloadFirst)
{
    TabsFixture shell;
    shell.left().navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    FilePaneView view(shell.left(), true, true, false, false, {}, nullptr, &shell.tabs);
    const QSet<QUrl> targets { QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv/a.txt")) };
    EXPECT_FALSE(Commands::isEnabled(CommandID::share, view.commandContext(targets)));
    EXPECT_FALSE(Commands::isEnabled(CommandID::print, view.commandContext(targets)));
    // Clears whatever the navigation to the closed port may have reported, so the message checked
    // below comes from the share command. It is compared without a wait: the refusal has to be
    // there when run() returns.
    shell.left().setErrorMessage(std::nullopt);
    Commands::run(CommandID::share, view.commandContext(targets));
    EXPECT_EQ(shell.left().errorMessage(), QStringLiteral("Download remote files before sharing."));
}

TEST(Print, PDFImageAndTextPrintToAPDFThatReadsBack)
{
    ShareShell shell;
    {
        // The inner block ends the painter and then the writer, in that order, so the PDF is
        // finished before the pane lists it and the print reads it.
        QPdfWriter writer(shell.tree.path(QStringLiteral("work/REPORT.PDF")));
        QPainter painter(&writer);
        painter.drawText(200, 200, QStringLiteral("page one"));
        writer.newPage();
        painter.drawText(200, 200, QStringLiteral("page two"));
    }
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(shell.tree.path(QStringLiteral("work/photo.png"))));
    ASSERT_TRUE(shell.relist(5));

    // The upper-case ending of REPORT.PDF also checks that the kind is found regardless of case.
    const std::pair<QString, int> cases[]
        = { { QStringLiteral("REPORT.PDF"), 2 }, { QStringLiteral("photo.png"), 1 }, { QStringLiteral("a.txt"), 1 } };
    for (const auto &[name, pages] : cases) {
        const std::optional<QString> printed = shell.print(name);
        ASSERT_TRUE(printed) << name.toStdString() << ": "
                             << shell.left().errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(pagesOf(*printed), pages) << name.toStdString();
    }
}

TEST(Print, OnlyOneFileOfAPrintableKind)
{
    ShareShell shell;
    shell.tree.writeFile(QStringLiteral("work/tool.bin"), "x");
    ASSERT_TRUE(shell.relist(4));
    const auto canPrint = [&](const QSet<QUrl> &targets) {
        return Commands::isEnabled(CommandID::print, shell.view->commandContext(targets));
    };
    EXPECT_TRUE(canPrint({ shell.work(QStringLiteral("a.txt")) }));
    EXPECT_FALSE(canPrint({ shell.work(QStringLiteral("a.txt")), shell.work(QStringLiteral("b.txt")) }));
    EXPECT_FALSE(canPrint({ shell.work(QStringLiteral("docs")) }));
    // The content of tool.bin is the plain letter x, so readable text alone does not enable the
    // command.
    EXPECT_FALSE(canPrint({ shell.work(QStringLiteral("tool.bin")) }));
    EXPECT_FALSE(canPrint({ shell.work(QStringLiteral("not-listed.txt")) }));
    EXPECT_FALSE(canPrint({}));
}

TEST(Print, TextUpToTheLimitAndValidUTF8Only)
{
    ShareShell shell;
    // The limit is 25 MiB, 25 × 1024 × 1024 = 26,214,400 bytes, and is itself still allowed;
    // over.txt is one byte longer.
    QByteArray text(26'214'400, 'a');
    shell.tree.writeFile(QStringLiteral("work/limit.txt"), text);
    shell.tree.writeFile(QStringLiteral("work/over.txt"), text + 'a');
    // The byte c3 opens a two-byte character but a space follows it, and ff and fe never occur in
    // UTF-8.
    shell.tree.writeFile(QStringLiteral("work/bad.txt"), "caf\xc3 \xff\xfe");
    ASSERT_TRUE(shell.relist(6));

    // At the limit the print dialog is asked for; the test's dialog declines, so nothing is drawn.
    shell.view->setPrintDialogRunner([&](std::shared_ptr<QPrinter>, std::function<void()>) {
        shell.left().setErrorMessage(QStringLiteral("asked"));
    });
    Commands::run(CommandID::print, shell.view->commandContext(QSet<QUrl> { shell.work(QStringLiteral("limit.txt")) }));
    // Any message ends this wait, so the next line must tell the dialog's "asked" from a real
    // refusal.
    ASSERT_TRUE(waitUntil([&] { return shell.left().errorMessage().has_value(); }));
    EXPECT_EQ(shell.left().errorMessage(), QStringLiteral("asked"));

    EXPECT_FALSE(shell.print(QStringLiteral("over.txt")));
    EXPECT_EQ(shell.left().errorMessage(),
        QStringLiteral(
            "This text file is too large for Corvalent's built-in print view. Open it in an editor to print it."));
    EXPECT_FALSE(shell.print(QStringLiteral("bad.txt")));
    EXPECT_EQ(shell.left().errorMessage(),
        QStringLiteral("Could not prepare bad.txt for printing: The file is not valid UTF-8 text."));
}

TEST(Print, APipeNamedLikeATextFileIsRefusedAtOnce)
{
    ShareShell shell;
    const QString pipe = shell.tree.path(QStringLiteral("work/notes.txt"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // command has to notice the file type without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ASSERT_TRUE(shell.relist(4));
    EXPECT_FALSE(shell.print(QStringLiteral("notes.txt")));
    EXPECT_EQ(shell.left().errorMessage(),
        QStringLiteral("Could not prepare notes.txt for printing: “notes.txt” is not a regular file (it is a pipe, a "
                       "device or a socket) and cannot be read."));
    // A reader stuck in the pipe's open is let go, so a failure here does not hold the program.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing fails when nobody reads the pipe, so a negative value is the
    // normal case here.
    if (writer >= 0)
        ::close(writer);
}

// Phones' photos print upright whether the camera's tag or the file's own rotation turns them,
// from every pixel they have; a damaged one is no printable picture.
TEST(Print, HEICPhotosPrintUprightFromAllTheirPixels)
{
    using namespace GalleryFixtures;
    ShareShell shell;
    ASSERT_TRUE(
        HeifFixtures::encode(shell.tree.path(QStringLiteral("work/IMG_0001.HEIC")), fourColours(2000, 1000), 6));
    const QByteArray photo = shell.tree.read(QStringLiteral("work/IMG_0001.HEIC"));
    shell.tree.writeFile(QStringLiteral("work/phone.heif"), HeifFixtures::withRotation(photo, 3));
    // Half the bytes keep the start of the file but lose the rest, so the name and the header
    // still suggest a photo that cannot be decoded.
    shell.tree.writeFile(QStringLiteral("work/cut.heic"), photo.left(photo.size() / 2));
    ASSERT_TRUE(shell.relist(6));

    for (const QString &name : { QStringLiteral("IMG_0001.HEIC"), QStringLiteral("phone.heif") }) {
        const std::optional<QString> printed = shell.print(name);
        ASSERT_TRUE(printed) << name.toStdString() << ": "
                             << shell.left().errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(pagesOf(*printed), 1);
        const QImage picture = printedPicture(*printed, 600);
        EXPECT_EQ(quadrants(picture), QList<QColor>({ blue, red, yellow, green })) << name.toStdString();
        // The stored picture lies 2000 by 1000; upright it stands 1000 by 2000, a ratio of 2. The
        // tolerance covers the rounding at the cropped edges.
        EXPECT_NEAR(double(picture.height()) / picture.width(), 2.0, 0.05) << name.toStdString();
        // Larger than any preview the other features decode: the print has the photo's own pixels.
        QFile file(*printed);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        // Searches the raw bytes of the PDF for the size entries of the embedded image, which a
        // picture scaled down before printing would not match.
        EXPECT_TRUE(pdf.contains("/Width 1000") && pdf.contains("/Height 2000")) << name.toStdString();
    }

    EXPECT_FALSE(shell.print(QStringLiteral("cut.heic")));
    EXPECT_EQ(shell.left().errorMessage(),
        QStringLiteral(
            "Printing is available for PDF, image and text files. Open this file in its default app to print it."));
}

// A note that begins as a picture's header would is tried as a picture first, then printed as
// the text it is, from its first byte.
TEST(Print, TextThatLooksLikeAPictureHeaderPrintsWhole)
{
    ShareShell shell;
    shell.tree.writeFile(QStringLiteral("work/icon-notes.txt"), "/* XPM */ draft of the icon\n");
    ASSERT_TRUE(shell.relist(4));
    const std::optional<QString> printed = shell.print(QStringLiteral("icon-notes.txt"));
    ASSERT_TRUE(printed) << shell.left().errorMessage().value_or(QString()).toStdString();
    QPdfDocument document;
    ASSERT_EQ(document.load(*printed), QPdfDocument::Error::None);
    // The comment mark at the start proves that the bytes read while trying the picture were not
    // lost. simplified() evens out the spaces and line ends the PDF text may bring.
    EXPECT_EQ(document.getAllText(0).text().simplified(), QStringLiteral("/* XPM */ draft of the icon"));
}
