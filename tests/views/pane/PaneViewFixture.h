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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

// Leaves the user's Trash as it found it: what arrived in it while the object lived is removed
// when it goes, once no job runs, so the tests after it in the same process find the Trash as
// they would alone.
class TrashAsFound {
public:
    TrashAsFound()
    {
        for (const QString &folder : folders())
            m_found << QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    ~TrashAsFound()
    {
        waitUntil([] { return !ProgressCenter::shared().isRunning(); });
        const QStringList all = folders();
        for (qsizetype i = 0; i < all.size(); ++i) {
            QDir folder(all[i]);
            for (const QString &name :
                folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (m_found[i].contains(name))
                    continue;
                const QFileInfo entry(folder.filePath(name));
                if (entry.isDir() && !entry.isSymLink())
                    QDir(entry.filePath()).removeRecursively();
                else
                    QFile::remove(entry.filePath());
            }
        }
    }

private:
    static QStringList folders()
    {
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
        return { trash + QStringLiteral("/files"), trash + QStringLiteral("/info") };
    }
    QList<QStringList> m_found;
};

// Real tabs with real panes, each pane showing a folder of the test's own.
struct TabsFixture {
    TrashAsFound trashAsFound;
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
