#pragma once

#include "app/AppearanceSettings.h"
#include "app/ThemeManager.h"
#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/TabsModel.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "views/window/PaneSlotView.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

// The window's models over a private application folder, with the settings emptied first.
struct WindowFixture : ::testing::Test {
    WindowFixture() { Settings::open().clear(); }
    ~WindowFixture() override
    {
        PaneViewFactory::setBuilder({});
        Settings::open().clear();
    }

    TempTree folder;
    UndoCenter undo;
    RecentLocationsStore recents;
    ProgressCenter progress { undo, std::chrono::milliseconds(10000) };
    RecoveryManager recovery { folder.path(),
        RecoveryManager::Timings { std::chrono::milliseconds(30), std::chrono::milliseconds(30) }, &progress };
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };
    ThemeManager theme;
    AppearanceSettings settings;

    // An interrupted operation found in the application folder, as at start.
    // A Trash of `source` cut short. With the default paths its rollback reports an error; an item
    // still at `source` with no Trash place recorded rolls back cleanly.
    void loadInterruptedOperation(const QByteArray &source = "/s/a", const QByteArray &trash = "/t/a")
    {
        QFile journal(recovery.operations().legacyJournalPath());
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("{\"version\":1,\"id\":\"0C6F5A29-9E0B-4F3B-8D0A-0B6E5C1D2E3F\",\"kind\":\"trash\","
                      "\"startedAt\":\"2024-01-02T03:04:05Z\",\"items\":[{\"id\":"
                      "\"11111111-2222-3333-4444-555555555555\",\"sourcePath\":\""
            + source + "\",\"replacingExistingDestination\":false,"
            + (trash.isEmpty() ? QByteArray() : "\"trashPath\":\"" + trash + "\",") + "\"state\":\"completed\"}]}");
        journal.close();
        recovery.operations().loadInterruptedOperation();
        ASSERT_TRUE(recovery.operations().hasPendingOperation());
    }
};

// Lets the zero-delay timers already queued run: returns once a timer queued after them fired.
inline bool runQueuedTurns()
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return waitUntil([&fired] { return fired; });
}

// A pane view that only records what the window told it.
class RecordingPaneView : public PaneSlotView {
public:
    RecordingPaneView(const PaneViewOptions &options, QWidget *parent)
        : PaneSlotView(parent)
        , options(options)
    {
    }
    void setActive(bool active) override { options.isActive = active; }
    void setUsesRoundedChrome(bool rounded) override { options.usesRoundedChrome = rounded; }

    PaneViewOptions options;
};

inline void registerRecordingPaneViews()
{
    PaneViewFactory::setBuilder(
        [](const PaneViewOptions &options, QWidget *parent) { return new RecordingPaneView(options, parent); });
}
