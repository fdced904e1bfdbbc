/*
 * Pins down the table of new-file templates: the raw value of each kind and the way back from it,
 * its title, default file name and starting contents. A table covers the short templates, and a
 * separate test takes the HTML skeleton apart line by line and then checks the characters of every
 * template.
 */
#include "views/pane/NewFileTemplate.h"

#include <gtest/gtest.h>

TEST(NewFileTemplate, EachTemplateGivesItsTitleNameAndContents)
{
    const struct {
        NewFileTemplate kind;
        const char *raw;
        const char *title;
        const char *name;
        const char *contents;
    } cases[] = {
        { NewFileTemplate::text, "text", "Text File", "New File.txt", "" },
        { NewFileTemplate::php, "php", "PHP File", "index.php", "<?php\n\n" },
        { NewFileTemplate::css, "css", "CSS File", "style.css", "/* Styles */\n\n" },
        { NewFileTemplate::javascript, "javascript", "JavaScript File", "script.js", "// JavaScript\n\n" },
        { NewFileTemplate::json, "json", "JSON File", "data.json", "{}\n" },
        { NewFileTemplate::markdown, "markdown", "Markdown File", "README.md", "# New Document\n\n" },
        { NewFileTemplate::empty, "empty", "Empty File\u2026", "untitled", "" },
    };
    for (const auto &c : cases) {
        // The raw value is checked in both directions, so a kind that is written out as text is
        // read back as the same kind.
        EXPECT_EQ(NewFileTemplates::rawValue(c.kind), QString::fromUtf8(c.raw));
        EXPECT_EQ(NewFileTemplates::fromRawValue(QString::fromUtf8(c.raw)), c.kind);
        EXPECT_EQ(NewFileTemplates::title(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(NewFileTemplates::defaultFileName(c.kind), QString::fromUtf8(c.name));
        EXPECT_EQ(NewFileTemplates::initialContents(c.kind), QString::fromUtf8(c.contents)) << c.raw;
    }
    // The table above has seven rows; the eighth kind is html, whose contents the next test
    // checks.
    EXPECT_EQ(NewFileTemplates::allCases().size(), 8);
    EXPECT_EQ(NewFileTemplates::allCases().first(), NewFileTemplate::text);
    EXPECT_EQ(NewFileTemplates::allCases().last(), NewFileTemplate::empty);
    // Raw values match exactly: another case, a leading space or a trailing space gives no
    // template at all.
    for (const char *other : { "HTML", " html", "Text", "", "javascript " })
        EXPECT_FALSE(NewFileTemplates::fromRawValue(QString::fromLatin1(other))) << other;
}

TEST(NewFileTemplate, HtmlSkeletonIsElevenLinesWithoutCarriageReturnsOrTabs)
{
    const QString html = NewFileTemplates::initialContents(NewFileTemplate::html);
    EXPECT_EQ(html.size(), 193);
    // Eleven parts mean ten line breaks. As the last part is the closing tag and not an empty
    // string, the skeleton ends without a newline.
    const QStringList lines = html.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), QStringLiteral("<!doctype html>"));
    EXPECT_EQ(
        lines.at(4), QStringLiteral("  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    EXPECT_EQ(lines.at(8), QString());
    EXPECT_EQ(lines.last(), QStringLiteral("</html>"));
    for (NewFileTemplate kind : NewFileTemplates::allCases()) {
        const QString contents = NewFileTemplates::initialContents(kind);
        EXPECT_FALSE(contents.contains(QLatin1Char('\r')) || contents.contains(QLatin1Char('\t'))
            || contents.contains(QChar(0xFEFF)));
    }
}
