#pragma once

#include "GitRepositoryFixture.h"

#include "git/GitChangesTab.h"
#include "git/GitToolsModel.h"
#include "git/GitToolsView.h"
#include "support/PaintedText.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

// The git window over a shown parent, loaded once; counts the calls of its close callback.
struct GitWindowHarness {
    explicit GitWindowHarness(const QString &folder)
    {
        parent.resize(1200, 800);
        parent.show();
        window = GitToolsView::present(&parent, QUrl::fromLocalFile(folder), [this] { ++closings; });
        window->resize(1100, 720);
    }
    ~GitWindowHarness() { delete window.data(); }

    GitToolsModel &model() const { return window->model(); }
    bool idle() const
    {
        return waitUntil([&] { return !model().isWorking(); });
    }
    // Waits for the reload that an operation ends with.
    bool settled() const
    {
        return waitUntil([&] { return !model().isWorking() && !model().isSavingGitIgnore(); });
    }
    GitChangesTab &changes() const { return *window->changesTab(); }
    // Selects the rows of `paths` as a user would, one click and Ctrl-clicks.
    void selectRows(const QStringList &paths) const
    {
        bool first = true;
        for (const QString &path : paths) {
            clickRow(changes().list(), path, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    // Clicks the row of a git window's list whose key is `key`.
    static void clickRow(QListView *list, const QString &key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        list->window()->activateWindow();
        const QModelIndexList found
            = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, key, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << key.toStdString();
        list->scrollTo(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(found.first()).center());
    }

    QWidget parent;
    QPointer<GitToolsView> window;
    int closings = 0;
};

// The texts a list's delegate draws for the row whose key is `key`, in the order it draws them: what
// the user reads on that row.
inline QStringList drawnTexts(QListView *list, const QString &key)
{
    const QModelIndexList found
        = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, key, 1, Qt::MatchExactly);
    if (found.size() != 1) {
        ADD_FAILURE() << "no row " << key.toStdString();
        return {};
    }
    return paintedTexts(*list, found.first());
}

inline QMessageBox *visibleBox(const QString &title)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text() == title)
            return box;
    }
    return nullptr;
}

inline void press(QMessageBox *box, const QString &buttonTitle)
{
    ASSERT_TRUE(box);
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == buttonTitle) {
            button->click();
            return;
        }
    }
    FAIL() << "no button " << buttonTitle.toStdString();
}
