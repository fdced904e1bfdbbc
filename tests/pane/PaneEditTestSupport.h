#pragma once

#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Small helpers shared by the tests of the pane's edit commands.

inline QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Shows `folder` and waits until its listing of `expectedItems` entries is in.
inline void showFolder(PaneViewModel &pane, const QString &folder, int expectedItems)
{
    pane.navigate(url(folder));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == expectedItems; }));
}

inline QString message(const PaneViewModel &pane)
{
    return pane.errorMessage().value_or(QString());
}

inline bool operationsIdle()
{
    return !ProgressCenter::shared().isRunning();
}
