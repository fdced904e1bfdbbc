// Saves screenshots of the git window from the running application, for scripts/screenshots:
//   git_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, shows a repository of its own in the active pane
// and opens the git window through the command table: every tab (the changes with a diff, sync with
// two remotes), then the window on a folder outside any repository and its clone sheet.
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "git/GitChangesTab.h"
#include "git/GitCloneSheet.h"
#include "git/GitNoRepositoryView.h"
#include "git/GitToolsModel.h"
#include "git/GitToolsView.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "support/ScreenshotSupport.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

using namespace ScreenshotSupport;

namespace {

// Git with a fixed identity and none of the user's configuration.
void runGit(const QString &folder, const QStringList &arguments)
{
    // Runs one git command to its end and hands a failure to fail(), so the steps of
    // prepareRepository() can follow each other without checks of their own.
    QProcess git;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    // Reading /dev/null as the global configuration gives an empty one, so signing, hooks or a
    // default branch set by the user have no effect on the pictures.
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    // With the configuration shut out, the environment is where git gets the name and email that a
    // commit needs.
    for (const char *name : { "GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME" })
        environment.insert(QLatin1String(name), QStringLiteral("Aminah Rahman"));
    for (const char *name : { "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL" })
        environment.insert(QLatin1String(name), QStringLiteral("aminah@example.org"));
    git.setProcessEnvironment(environment);
    git.setWorkingDirectory(folder);
    // Error output joins standard output, so the readAll() below puts git's own explanation into
    // the failure message.
    git.setProcessChannelMode(QProcess::MergedChannels);
    git.start(QStringLiteral("/usr/bin/git"), arguments);
    // The wait comes first, since an exit code means something only once the process has finished.
    // It also fails when git cannot be started or takes longer than 30 seconds.
    if (!git.waitForFinished(30000) || git.exitCode() != 0)
        fail(QStringLiteral("git ") + arguments.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(git.readAll()));
}

// Stages everything, new, edited and deleted files alike, so callers only change files and then
// commit. Something must have changed, because git exits with an error on an empty commit and that
// ends in fail().
void commit(const QString &folder, const QString &message)
{
    runGit(folder, { QStringLiteral("add"), QStringLiteral("-A") });
    runGit(folder, { QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message });
}

// A small project with history, a second branch, two remotes, a stash and work in progress.
QString prepareRepository(const QString &base)
{
    const QString root = base + QStringLiteral("/corvalent-site");
    const QString origin = base + QStringLiteral("/remotes/origin.git");
    const QString backup = base + QStringLiteral("/remotes/backup.git");
    for (const QString &bare : { origin, backup }) {
        // Writing a file brings the folder into being; git is started inside it, so it has to
        // exist before `git init` runs.
        writeFile(bare + QStringLiteral("/.keep"), {});
        runGit(bare,
            { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"),
                QStringLiteral("main") });
    }
    writeFile(root + QStringLiteral("/README.md"), "# Corvalent site\n\nThe pages of the project.\n");
    runGit(root, { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") });
    commit(root, QStringLiteral("Start the site with a README"));
    writeFile(root + QStringLiteral("/index.html"), "<html>\n<body>\n<h1>Corvalent</h1>\n</body>\n</html>\n");
    writeFile(root + QStringLiteral("/style.css"), "body { margin: 0; }\n");
    commit(root, QStringLiteral("Add the home page and its style sheet"));
    runGit(root, { QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin });
    runGit(root, { QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("backup"), backup });
    // From here on backup fetches from its own address but pushes to that of origin, so the two
    // addresses of this remote differ.
    runGit(root,
        { QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--push"), QStringLiteral("backup"),
            origin });
    // -u makes origin/main the upstream of main. Two commits follow and are not pushed, so main
    // ends up 2 ahead.
    runGit(root,
        { QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"),
            QStringLiteral("main") });
    // The branch stays at this commit while main moves on.
    runGit(root, { QStringLiteral("branch"), QStringLiteral("feature/gallery") });
    writeFile(root + QStringLiteral("/about.html"), "<html>\n<body>\n<p>About us</p>\n</body>\n</html>\n");
    commit(root, QStringLiteral("Write the about page"));
    // The stash takes this edit away again and restores the committed file. Without that, the
    // commit of .gitignore below, which adds everything, would take in the style sheet too.
    writeFile(root + QStringLiteral("/style.css"), "body { margin: 0; color: #222; }\n");
    runGit(root,
        { QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-m"),
            QStringLiteral("Try a darker text colour") });
    writeFile(root + QStringLiteral("/.gitignore"), "build/\n*.log\n");
    commit(root, QStringLiteral("Ignore build output and logs"));

    writeFile(root + QStringLiteral("/index.html"),
        "<html>\n<head>\n<title>Corvalent</title>\n</head>\n<body>\n<h1>Corvalent</h1>\n<p>A dual-pane file "
        "manager.</p>\n</body>\n</html>\n");
    writeFile(root + QStringLiteral("/news.html"), "<html>\n<body>\n<p>Release 2.4</p>\n</body>\n</html>\n");
    runGit(root, { QStringLiteral("add"), QStringLiteral("news.html") });
    writeFile(root + QStringLiteral("/notes/todo.txt"), "Translate the pages\n");
    QFile::remove(root + QStringLiteral("/about.html"));
    return root;
}

// Waits first for a visible window, then for its model to finish reading. The first lambda also
// stores what it found, so `view` is set once that wait is over. An earlier git window must be
// gone by then, or it would be taken for the new one.
GitToolsView *openedWindow(QWidget &window)
{
    GitToolsView *view = nullptr;
    waitFor([&] { return (view = window.findChild<GitToolsView *>()) && view->isVisible(); },
        QStringLiteral("the git window"));
    waitFor([&] { return !view->model().isWorking(); }, QStringLiteral("the repository"));
    return view;
}

void selectChange(GitToolsView &view, const QString &path)
{
    QAbstractItemModel *rows = view.changesTab()->list()->model();
    // Compares the whole text shown in a row, so "index.html" does not match a longer path that
    // contains it, and stops at the first hit.
    const QModelIndexList found = rows->match(rows->index(0, 0), Qt::DisplayRole, path, 1, Qt::MatchExactly);
    if (found.isEmpty())
        fail(QStringLiteral("no change ") + path);
    view.changesTab()->list()->setCurrentIndex(found.first());
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1240, 820));
    // The %1 stays open for the name of each picture: with the suffix "dark", the history tab
    // gives git-history-dark.png.
    const QString shot
        = running.outputFolder() + QStringLiteral("/git-%1-") + running.nameSuffix() + QStringLiteral(".png");
    CorvalentMainWindow *window = &running.window();
    TabsModel &tabs = TabsModel::shared();
    QTemporaryDir base;
    const QString root = prepareRepository(base.path());

    PaneViewModel &pane = *tabs.activePane();
    pane.navigate(QUrl::fromLocalFile(root));
    // The pane reads its repository in the background, so the command waits until the snapshot is
    // there.
    waitFor([&] { return pane.gitSnapshot().has_value(); }, QStringLiteral("the pane's repository"));
    Commands::run(CommandID::showGitTools, CommandContext { tabs });
    GitToolsView *view = openedWindow(*window);
    selectChange(*view, QStringLiteral("index.html"));
    // Selecting a row only starts the diff. Git's text for a changed file begins with "diff",
    // which tells it from an empty view.
    waitFor([&] { return view->model().diffText().startsWith(QStringLiteral("diff")); }, QStringLiteral("the diff"));
    // Only fills the field for the picture; nothing is committed.
    view->changesTab()->commitMessageEdit()->setPlainText(QStringLiteral("Describe the project on the home page"));
    settle();
    grab(*view, shot.arg(QStringLiteral("changes")));
    // The changes tab is missing here because its picture has just been taken, with a row selected
    // and a message typed.
    const std::pair<GitToolTab, const char *> tabShots[] = {
        { GitToolTab::history, "history" },
        { GitToolTab::branches, "branches" },
        { GitToolTab::sync, "sync" },
        { GitToolTab::stash, "stash" },
        { GitToolTab::ignore, "gitignore" },
    };
    for (const auto &[tab, name] : tabShots) {
        view->tabButton(tab)->click();
        settle();
        grab(*view, shot.arg(QLatin1String(name)));
    }
    view->reject();
    // openedWindow() searches the same main window again below, so the closed one has to be gone
    // first.
    waitFor([&] { return !window->findChild<GitToolsView *>(); }, QStringLiteral("the git window to close"));

    const QString plain = base.path() + QStringLiteral("/Projects");
    // Lies beside the site's folder and not inside it, so no repository encloses it. Writing the
    // file also creates the folder.
    writeFile(plain + QStringLiteral("/notes.txt"), "plans\n");
    pane.navigate(QUrl::fromLocalFile(plain));
    waitFor([&] { return pane.currentURL() == QUrl::fromLocalFile(plain); }, QStringLiteral("the plain folder"));
    Commands::run(CommandID::showGitTools, CommandContext { tabs });
    view = openedWindow(*window);
    settle();
    grab(*view, shot.arg(QStringLiteral("no-repository")));
    view->noRepositoryView()->cloneButton()->click();
    // The sheet may not exist yet right after the click, so the pointer is tested before its
    // visibility.
    waitFor([&] { return view->cloneSheet() && view->cloneSheet()->isVisible(); }, QStringLiteral("the clone sheet"));
    settle();
    grab(*view->cloneSheet(), shot.arg(QStringLiteral("clone-sheet")));
    // The sheet is closed before the window it belongs to.
    view->cloneSheet()->reject();
    view->reject();
    return 0;
}
