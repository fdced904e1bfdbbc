#pragma once

#include "app/AppearanceSettings.h"
#include "app/ThemeManager.h"
#include "core/ExplorerTab.h"
#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "views/window/PaneSlotView.h"

#include <QCoreApplication>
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
    RecoveryManager recovery { folder.path(), RecoveryManager::Timings { std::chrono::milliseconds(30),
                                                  std::chrono::milliseconds(30) }, &progress };
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };
    ThemeManager theme;
    AppearanceSettings settings;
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
