#pragma once

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

// A ZIP written entry by entry at `name` in `tree`, whatever the case of its extension.
inline QString zipWith(TempTree &tree, const QString &name, const QList<CraftedEntry> &entries)
{
    // The crafting script picks the format by the lower-case name.
    const QString crafted = tree.path(name.toLower() + QStringLiteral(".crafted.zip"));
    craftArchive(crafted, entries);
    const QString path = tree.path(name);
    EXPECT_TRUE(QFile::rename(crafted, path));
    return path;
}
