// Every text of the git window's tabs, its empty state and its clone sheet reads on what is drawn
// behind it, every symbol at 3:1 and every prominent button's title on its fill, in the theme the
// window opens in and after a live switch to the other one and back. Selected rows included: the
// badge word on a selected change lies on the selection's fill.
#include "git/GitChangesTab.h"
#include "git/GitCloneSheet.h"
#include "git/GitNoRepositoryView.h"
#include "git/GitToolsModel.h"
#include "git/GitToolsView.h"

#include "GitWindowHarness.h"
#include "support/ThemeSwitch.h"

#include <QPushButton>
#include <gtest/gtest.h>

TEST(GitContrast, EveryTabTheEmptyStateAndTheCloneSheetReadInBothThemes)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("README.md"), "# Site\n");
    repository.write(QStringLiteral("style.css"), "body {}\n");
    repository.write(QStringLiteral("old.txt"), "old\n");
    repository.commitAll(QStringLiteral("Start the site"));
    repository.git({ QStringLiteral("branch"), QStringLiteral("feature/gallery") });
    repository.write(QStringLiteral("style.css"), "body { color: #222; }\n");
    repository.git({ QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-m"),
        QStringLiteral("Try a darker text") });
    repository.write(QStringLiteral("README.md"), "# Site\n\nMore.\n");
    repository.write(QStringLiteral("news.html"), "<p>news</p>\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("news.html") });
    repository.write(QStringLiteral("notes/todo.txt"), "todo\n");
    QFile::remove(repository.path(QStringLiteral("old.txt")));
    TempTree plain;

    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        const std::string opened = "opened in " + AppThemes::rawValue(theme).toStdString();
        GitWindowHarness harness(repository.root());
        ASSERT_TRUE(harness.idle());
        harness.selectRows({ QStringLiteral("news.html"), QStringLiteral("README.md") });
        const std::pair<GitToolTab, const char *> tabs[] = { { GitToolTab::changes, "changes" },
            { GitToolTab::history, "history" }, { GitToolTab::branches, "branches" }, { GitToolTab::sync, "sync" },
            { GitToolTab::stash, "stash" }, { GitToolTab::ignore, ".gitignore" } };
        for (const auto &[tab, name] : tabs) {
            harness.window->tabButton(tab)->click();
            const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*harness.window);
            EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", " << name << describe(shortfalls);
        }

        GitWindowHarness nowhere(plain.path());
        ASSERT_TRUE(nowhere.idle());
        QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*nowhere.window);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", no repository" << describe(shortfalls);
        nowhere.window->noRepositoryView()->cloneButton()->click();
        ASSERT_TRUE(
            waitUntil([&] { return nowhere.window->cloneSheet() && nowhere.window->cloneSheet()->isVisible(); }));
        shortfalls = shortfallsAcrossThemeSwitch(*nowhere.window->cloneSheet());
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", clone sheet" << describe(shortfalls);
        nowhere.window->cloneSheet()->reject();
    }
}
