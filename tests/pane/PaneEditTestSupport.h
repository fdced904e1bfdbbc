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

// The listed item named `name`; a failure of the test when the pane does not list it.
inline FileItem listed(const PaneViewModel &pane, const QString &name)
{
    for (const FileItem &item : pane.items()) {
        if (item.name == name)
            return item;
    }
    ADD_FAILURE() << "not listed: " << name.toStdString();
    return {};
}

inline QString message(const PaneViewModel &pane)
{
    return pane.errorMessage().value_or(QString());
}

inline bool operationsIdle()
{
    return !ProgressCenter::shared().isRunning();
}
