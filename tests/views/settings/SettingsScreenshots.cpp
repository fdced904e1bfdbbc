// Saves screenshots of every settings page from the running application, for scripts/screenshots:
//   settings_screenshots <output folder> <name suffix>
// It starts the application shell as main() does (theme and language from the settings), gives the
// background a folder of generated pictures, opens the settings window from the main window and
// grabs each page, sheet over window, as settings-<page>-<suffix>.png, and the Background page's
// thumbnails as settings-background-folder-<suffix>.png.
#include "app/BackgroundManager.h"
#include "app/CorvalentMainWindow.h"
#include "support/ScreenshotSupport.h"
#include "views/settings/BackgroundPage.h"
#include "views/settings/ProfessionalSettingsView.h"
#include "views/settings/SettingsParts.h"
#include "views/window/ContentView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace ScreenshotSupport;

namespace {

// A few landscape pictures of different colours.
void writePictures(const QString &folder)
{
    const QList<QPair<QColor, QColor>> colours { { QColor(29, 78, 137), QColor(242, 165, 65) },
        { QColor(32, 96, 64), QColor(210, 230, 140) }, { QColor(90, 30, 110), QColor(250, 120, 160) },
        { QColor(20, 40, 60), QColor(120, 200, 230) } };
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(640, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 640, 400);
        gradient.setColorAt(0, colours[i].first);
        gradient.setColorAt(1, colours[i].second);
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(255, 243, 196));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(420, 150), 60, 60);
        painter.end();
        const QString path = folder + QStringLiteral("/landscape-%1.jpg").arg(i + 1);
        if (!image.save(path))
            fail(QStringLiteral("cannot write ") + path);
    }
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    ContentView &content = *window->content();

    QTemporaryDir pictures;
    writePictures(pictures.path());
    BackgroundManager &background = BackgroundManager::shared();
    background.useFolder(pictures.path());
    waitFor([&] { return background.folderImages().size() == 4 && !background.selectedImage().isNull(); },
        QStringLiteral("the background pictures"));

    content.openSettings();
    ProfessionalSettingsView *view = nullptr;
    waitFor(
        [&] {
            view = qobject_cast<ProfessionalSettingsView *>(content.sheets().presented());
            return view && view->isVisible();
        },
        QStringLiteral("the settings window"));
    for (SettingsPage page : SettingsPages::allCases) {
        view->setPage(page);
        settle();
        grab(*window,
            out + QStringLiteral("/settings-") + SettingsPages::rawValue(page) + QLatin1Char('-') + suffix
                + QStringLiteral(".png"));
        if (auto *backgroundPage = view->pageContent()->findChild<BackgroundPage *>()) {
            // The folder's thumbnails, further down.
            waitFor([&] { return backgroundPage->thumbnailsComplete(); }, QStringLiteral("the thumbnails"));
            view->findChild<QScrollArea *>()->ensureWidgetVisible(backgroundPage->folderCard());
            settle();
            grab(*window, out + QStringLiteral("/settings-background-folder-") + suffix + QStringLiteral(".png"));
        }
    }
    view->accept();
    return 0;
}
