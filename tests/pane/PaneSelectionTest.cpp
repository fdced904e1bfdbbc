/*
 * Checks the selection rules as plain functions, without a pane: what a click with given modifiers
 * does to the selection and its anchor, and which items an action on a row applies to. The URLs
 * are made up from short names, and each expectation is a set plus, for clicks, the anchor left
 * behind.
 */
#include "pane/PaneSelection.h"

#include <gtest/gtest.h>

namespace {

QUrl url(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral("/f/") + QString::fromUtf8(name));
}

QSet<QUrl> urls(std::initializer_list<const char *> names)
{
    QSet<QUrl> set;
    for (const char *name : names)
        set.insert(url(name));
    return set;
}

} // namespace

TEST(PaneSelection, OutcomeOfAClickByModifiers)
{
    QList<FileItem> items;
    for (const char *name : { "a", "b", "c", "d" })
        items << FileItem::local(url(name).toLocalFile());
    // A plain click replaces the selection and Ctrl toggles the clicked item, also when Shift is
    // held. Shift alone selects the range in either direction and leaves the anchor: from "b", a
    // click on "d" gives b, c and d. When a range has no usable end, the click counts as a plain
    // one.
    const struct {
        const char *clicking;
        std::initializer_list<const char *> selection;
        const char *anchor; // "" for none
        Qt::KeyboardModifiers modifiers;
        std::initializer_list<const char *> expected;
        const char *expectedAnchor;
    } cases[] = {
        { "c", { "a" }, "a", Qt::NoModifier, { "c" }, "c" },
        { "c", { "a" }, "a", Qt::ControlModifier, { "a", "c" }, "c" },
        { "a", { "a", "c" }, "c", Qt::ControlModifier, { "c" }, "a" },
        { "a", { "a", "c" }, "c", Qt::ControlModifier | Qt::ShiftModifier, { "c" }, "a" },
        { "d", { "b" }, "b", Qt::ShiftModifier, { "b", "c", "d" }, "b" },
        { "a", { "c" }, "c", Qt::ShiftModifier, { "a", "b", "c" }, "c" },
        { "b", { "x" }, "x", Qt::ShiftModifier, { "b" }, "b" }, // anchor not among the items
        { "x", { "b" }, "b", Qt::ShiftModifier, { "x" }, "x" }, // the clicked URL not among them
        { "b", {}, "", Qt::ShiftModifier, { "b" }, "b" },
    };
    for (const auto &c : cases) {
        // Tests the first character, so "" becomes no anchor at all.
        const std::optional<QUrl> anchor = *c.anchor ? std::optional(url(c.anchor)) : std::nullopt;
        const PaneSelection::Outcome outcome
            = PaneSelection::outcome(url(c.clicking), items, urls(c.selection), anchor, c.modifiers);
        EXPECT_EQ(outcome.selection, urls(c.expected)) << c.clicking << " " << int(c.modifiers);
        EXPECT_EQ(outcome.anchor, url(c.expectedAnchor)) << c.clicking << " " << int(c.modifiers);
    }
}

TEST(PaneSelection, AnActionOnARowAppliesToTheSelectionOnlyWhenTheRowIsPartOfASeveralItemSelection)
{
    EXPECT_EQ(PaneSelection::actionTargetURLs(url("a"), urls({ "a", "b" })), urls({ "a", "b" }));
    EXPECT_EQ(PaneSelection::actionTargetURLs(url("c"), urls({ "a", "b" })), urls({ "c" }));
    EXPECT_EQ(PaneSelection::actionTargetURLs(url("a"), urls({ "a" })), urls({ "a" }));
    EXPECT_EQ(PaneSelection::actionTargetURLs(url("a"), {}), urls({ "a" }));
}
