#include "platform/NumberedName.h"

#include <gtest/gtest.h>

// The number goes before the last extension; a hidden name's dot and a trailing dot are no
// extension's.
TEST(NumberedName, TheNumberGoesBeforeTheLastExtension)
{
    const struct {
        const char *name;
        int number;
        const char *numbered;
    } cases[] = {
        { "report.pdf", 2, "report 2.pdf" },
        { "archive.tar.gz", 3, "archive.tar 3.gz" },
        { "a.b.c.d", 10, "a.b.c 10.d" },
        { "notes", 2, "notes 2" },
        { ".bashrc", 2, ".bashrc 2" },
        { ".config.json", 2, ".config 2.json" },
        { "ends with.", 2, "ends with. 2" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberedName(QString::fromUtf8(c.name), c.number), QString::fromUtf8(c.numbered)) << c.name;
}

// A name is its own or a numbered one only with digits, and at least one, where the number goes.
TEST(NumberedName, RecognisesTheNameAndItsNumberedForms)
{
    const struct {
        const char *candidate;
        const char *name;
        bool matches;
    } cases[] = {
        { "report.pdf", "report.pdf", true },
        { "report 2.pdf", "report.pdf", true },
        { "report 12.pdf", "report.pdf", true },
        { "report .pdf", "report.pdf", false },
        { "report x.pdf", "report.pdf", false },
        { "report 2x.pdf", "report.pdf", false },
        { "report2.pdf", "report.pdf", false },
        { "report 2.txt", "report.pdf", false },
        { "other 2.pdf", "report.pdf", false },
        { "notes 3", "notes", true },
        { "notes ", "notes", false },
        { ".bashrc 2", ".bashrc", true },
        { "archive.tar 2.gz", "archive.tar.gz", true },
        { "archive 2.tar.gz", "archive.tar.gz", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isNameOrNumbered(QString::fromUtf8(c.candidate), QString::fromUtf8(c.name)), c.matches)
            << c.candidate << " for " << c.name;
}
