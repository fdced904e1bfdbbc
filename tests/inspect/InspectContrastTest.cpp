// Every text of the inspection sheets reads on what is drawn behind it, and every symbol at 3:1,
// in the theme a sheet opens in and after a live switch to the other one and back.
#include "core/FileItem.h"
#include "inspect/ChecksumToolModel.h"
#include "inspect/ChecksumToolView.h"
#include "inspect/FileCompareSummary.h"
#include "inspect/FileCompareView.h"
#include "inspect/HexEditorModel.h"
#include "inspect/HexEditorView.h"
#include "platform/DownloadMark.h"

#include "support/TestSupport.h"
#include "support/ThemeSwitch.h"

#include "InspectTestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Each test runs once per entry, so both directions of the live switch are covered.
constexpr AppTheme openedIn[] = { AppTheme::Light, AppTheme::Dark };

// A host for one sheet, shown before the sheet is presented over it. It is made anew in each round
// and destroyed at its end, so widgets built under one theme do not reach the next round.
struct ShownWindow {
    ShownWindow()
    {
        widget.resize(1200, 800);
        widget.show();
    }
    QWidget widget;
};

std::string themeName(AppTheme theme)
{
    return "opened in " + AppThemes::rawValue(theme).toStdString();
}

QByteArray notes(bool revised)
{
    QByteArray text;
    for (int line = 1; line <= 40; ++line) {
        if (revised && line == 12)
            text += "- the compare sheet shows changes side by side\n";
        else if (!(revised && line == 30))
            text += "- item " + QByteArray::number(line) + " of the release notes\n";
    }
    return text;
}

// Writes a picture of one flat colour, in the format that the name's suffix selects. A failed save
// is recorded as a test failure, but the path is still returned.
QString picture(TempTree &tree, const QString &name, QRgb colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = tree.path(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(InspectContrast, ChecksumSheet)
{
    TempTree tree;
    const QList<FileItem> items { FileItem::local(tree.writeFile(QStringLiteral("notes.txt"), "notes\n")),
        FileItem::local(tree.writeFile(QStringLiteral("data.bin"), QByteArray(4000, 'd'))) };
    for (AppTheme theme : openedIn) {
        // Switched before the window and the sheet are built, so that they start out in this theme
        // and do not get there by a live change.
        switchTheme(theme);
        ShownWindow window;
        ChecksumToolView *sheet = ChecksumToolView::present(&window.widget, items);
        // Until the digests are done the sheet would be measured without the texts that matter.
        ASSERT_TRUE(waitUntil([&] { return !sheet->model()->isCalculating(); }));
        const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*sheet);
        EXPECT_TRUE(shortfalls.isEmpty()) << themeName(theme) << describe(shortfalls);
        sheet->reject();
    }
}

// An editable file with a search hit and a selection, and a view-only one with its badge and banner.
TEST(InspectContrast, HexEditor)
{
    TempTree tree;
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // would become part of it.
    QByteArray bytes("\x7F"
                     "ELF sample of the hex editor ");
    // As 37 is odd, the steps pass through all 256 byte values before repeating, so 1024 bytes
    // hold each value four times: 11, 48, 85 and so on.
    for (int i = 0; i < 1024; ++i)
        bytes.append(char((i * 37 + 11) % 256));
    const QString binary = tree.writeFile(QStringLiteral("sample.bin"), bytes);
    const QString risky = tree.writeFile(QStringLiteral("invoice.pdf.sh"), "#!/bin/sh\necho paid\n");
    // The double suffix, the execute permission and the download mark set below together make the
    // file that opens view-only.
    ASSERT_EQ(::chmod(QFile::encodeName(risky).constData(), 0755), 0);
    const QByteArray origin("https://example.com/invoice.pdf.sh");
    // The length leaves out the terminating zero, and flags of 0 create the attribute or replace
    // it. The test stops here on a file system that refuses the attribute.
    ASSERT_EQ(::setxattr(QFile::encodeName(risky).constData(), DownloadMark::attributeName, origin.constData(),
                  std::size_t(origin.size()), 0),
        0);
    for (AppTheme theme : openedIn) {
        switchTheme(theme);
        for (const QString &path : { binary, risky }) {
            ShownWindow window;
            HexEditorView *sheet = HexEditorView::present(&window.widget, FileItem::local(path));
            ASSERT_TRUE(waitUntil([&] { return sheet->model().didLoad(); }));
            // Only sample.bin contains this word, from byte 5 on. The script is searched too but
            // has no hit.
            sheet->model().search(QStringLiteral("sample"), HexSearchMode::text);
            // The first call sets the start and the second, with true, extends the selection from
            // 2 to 6.
            sheet->model().select(2, false);
            sheet->model().select(6, true);
            const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*sheet);
            EXPECT_TRUE(shortfalls.isEmpty()) << themeName(theme) << " " << path.toStdString() << describe(shortfalls);
            sheet->reject();
        }
    }
}

// Text with changes in view, a hex table and the digests of two pictures.
TEST(InspectContrast, FileCompare)
{
    TempTree tree;
    // Each pair leads to another presentation. The binary ones differ in their third byte, and
    // their length of 18 is 17 characters plus the literal's terminating zero.
    const std::pair<QString, QString> pairs[] = {
        { tree.writeFile(QStringLiteral("a/notes.md"), notes(false)),
            tree.writeFile(QStringLiteral("b/notes.md"), notes(true)) },
        { tree.writeFile(QStringLiteral("a/sample.bin"), QByteArray("\x01\x02\x03 binary sample", 18)),
            tree.writeFile(QStringLiteral("b/sample.bin"), QByteArray("\x01\x02\x04 binary sample", 18)) },
        { picture(tree, QStringLiteral("a.png"), qRgb(40, 90, 200)),
            picture(tree, QStringLiteral("b.png"), qRgb(200, 90, 40)) },
    };
    for (AppTheme theme : openedIn) {
        switchTheme(theme);
        for (const auto &[left, right] : pairs) {
            ShownWindow window;
            FileCompareView *sheet
                = FileCompareView::present(&window.widget, FileItem::local(left), FileItem::local(right));
            ASSERT_TRUE(waitUntil([&] { return sheet->model().result() && !sheet->model().isComparing(); }));
            // Previews arrive apart from the comparison result, so they need their own wait before
            // colours are measured.
            ASSERT_TRUE(waitUntil([&] { return !sheet->summary()->previewsPending(); }));
            // The lookup may find no button, as the same steps serve all three presentations.
            // Where there is one, the click brings a change into view so that its colours are
            // measured too.
            if (QPushButton *next = buttonTitled(*sheet, QStringLiteral("Next Change")))
                next->click();
            const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*sheet);
            EXPECT_TRUE(shortfalls.isEmpty()) << themeName(theme) << " " << left.toStdString() << describe(shortfalls);
            sheet->reject();
        }
    }
}
