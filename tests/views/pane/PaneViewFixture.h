#pragma once

#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QMessageBox>

// Real tabs with real panes, each pane showing a folder of the test's own.
struct TabsFixture {
    TempTree tree;
    RecoveryManager recovery { tree.makeFolder(QStringLiteral(".app")) };
    RecentLocationsStore recents;
    UndoCenter undo;
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };

    ExplorerTab &tab() const { return *tabs.selectedTab(); }
    PaneViewModel &left() const { return *tab().leftPane(); }
    PaneViewModel &right() const { return *tab().rightPane(); }
};

inline QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Shows `folder` in `pane` and waits until it lists `count` items.
inline bool showFolder(PaneViewModel &pane, const QString &folder, qsizetype count)
{
    pane.navigate(fileURL(folder));
    return waitUntil([&] { return pane.currentURL() == fileURL(folder) && pane.items().size() == count; });
}

// The button of `box` titled `text`, or null.
inline QAbstractButton *buttonTitled(const QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

inline QStringList buttonTitles(const QMessageBox *box)
{
    QStringList titles;
    for (QAbstractButton *button : box->buttons())
        titles << button->text();
    return titles;
}
