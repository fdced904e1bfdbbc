/*
 * Maps each new-file template to its identifier, menu title, icon name, proposed file name and
 * starting text. The functions keep no state besides one constant list, which fixes the menu order
 * and is also what fromRawValue searches. A new template therefore needs a place in allCases as
 * well as a case in each switch; left out of the list, it would be missing from menus and its raw
 * value would not be recognised.
 */
#include "views/pane/NewFileTemplate.h"

#include <QCoreApplication>

namespace NewFileTemplates {

const QList<NewFileTemplate> &allCases()
{
    // Built once, on the first call, and shared from then on, so callers may keep the reference.
    static const QList<NewFileTemplate> cases { NewFileTemplate::text, NewFileTemplate::php, NewFileTemplate::html,
        NewFileTemplate::css, NewFileTemplate::javascript, NewFileTemplate::json, NewFileTemplate::markdown,
        NewFileTemplate::empty };
    return cases;
}

QString rawValue(NewFileTemplate kind)
{
    // None of these switches has a default, so a compiler that warns about unhandled enumerators
    // can point at a template left out. The return after the switch serves only a value outside
    // the enumeration.
    switch (kind) {
    case NewFileTemplate::text:
        return QStringLiteral("text");
    case NewFileTemplate::php:
        return QStringLiteral("php");
    case NewFileTemplate::html:
        return QStringLiteral("html");
    case NewFileTemplate::css:
        return QStringLiteral("css");
    case NewFileTemplate::javascript:
        return QStringLiteral("javascript");
    case NewFileTemplate::json:
        return QStringLiteral("json");
    case NewFileTemplate::markdown:
        return QStringLiteral("markdown");
    case NewFileTemplate::empty:
        return QStringLiteral("empty");
    }
    return {};
}

std::optional<NewFileTemplate> fromRawValue(const QString &raw)
{
    // Searches through rawValue instead of keeping a second table, so the two directions cannot
    // disagree: "json" is compared with text, php, html, css and javascript before it matches.
    for (NewFileTemplate kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString title(NewFileTemplate kind)
{
    // Context and text are written as literals in each call because Qt's translation tools collect
    // them from the source; a string put together at run time would not be found.
    switch (kind) {
    case NewFileTemplate::text:
        return QCoreApplication::translate("NewFileTemplate", "Text File");
    case NewFileTemplate::php:
        return QCoreApplication::translate("NewFileTemplate", "PHP File");
    case NewFileTemplate::html:
        return QCoreApplication::translate("NewFileTemplate", "HTML File");
    case NewFileTemplate::css:
        return QCoreApplication::translate("NewFileTemplate", "CSS File");
    case NewFileTemplate::javascript:
        return QCoreApplication::translate("NewFileTemplate", "JavaScript File");
    case NewFileTemplate::json:
        return QCoreApplication::translate("NewFileTemplate", "JSON File");
    case NewFileTemplate::markdown:
        return QCoreApplication::translate("NewFileTemplate", "Markdown File");
    case NewFileTemplate::empty:
        return QCoreApplication::translate("NewFileTemplate", "Empty File…");
    }
    return {};
}

QString systemImage(NewFileTemplate kind)
{
    // These are symbol names, not file names or theme icons: the command bar passes them to
    // Symbols::icon to draw the menu entry.
    switch (kind) {
    case NewFileTemplate::text:
        return QStringLiteral("doc.text");
    case NewFileTemplate::php:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case NewFileTemplate::html:
        return QStringLiteral("globe");
    case NewFileTemplate::css:
        return QStringLiteral("paintbrush");
    case NewFileTemplate::javascript:
        return QStringLiteral("curlybraces");
    case NewFileTemplate::json:
        return QStringLiteral("ellipsis.curlybraces");
    case NewFileTemplate::markdown:
        return QStringLiteral("text.document");
    case NewFileTemplate::empty:
        return QStringLiteral("doc");
    }
    return {};
}

QString defaultFileName(NewFileTemplate kind)
{
    // Each name but the last carries its extension, so the file gets its type even if the user
    // accepts the proposal unchanged.
    switch (kind) {
    case NewFileTemplate::text:
        return QStringLiteral("New File.txt");
    case NewFileTemplate::php:
        return QStringLiteral("index.php");
    case NewFileTemplate::html:
        return QStringLiteral("index.html");
    case NewFileTemplate::css:
        return QStringLiteral("style.css");
    case NewFileTemplate::javascript:
        return QStringLiteral("script.js");
    case NewFileTemplate::json:
        return QStringLiteral("data.json");
    case NewFileTemplate::markdown:
        return QStringLiteral("README.md");
    case NewFileTemplate::empty:
        return QStringLiteral("untitled");
    }
    return {};
}

QString initialContents(NewFileTemplate kind)
{
    switch (kind) {
    // Both start with no bytes at all; they differ in title, icon and proposed name.
    case NewFileTemplate::text:
    case NewFileTemplate::empty:
        return {};
    case NewFileTemplate::php:
        // The PHP tag stays open: a closing tag is optional at the end of a file, and text after
        // one would be sent as output.
        return QStringLiteral("<?php\n\n");
    case NewFileTemplate::html:
        // The page has no line feed after its last tag, unlike the other non-empty templates.
        return QStringLiteral("<!doctype html>\n"
                              "<html lang=\"en\">\n"
                              "<head>\n"
                              "  <meta charset=\"utf-8\">\n"
                              "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                              "  <title>New Page</title>\n"
                              "</head>\n"
                              "<body>\n"
                              "\n"
                              "</body>\n"
                              "</html>");
    case NewFileTemplate::css:
        return QStringLiteral("/* Styles */\n\n");
    case NewFileTemplate::javascript:
        return QStringLiteral("// JavaScript\n\n");
    case NewFileTemplate::json:
        // An empty object, because a file with no content is not valid JSON.
        return QStringLiteral("{}\n");
    case NewFileTemplate::markdown:
        return QStringLiteral("# New Document\n\n");
    }
    return {};
}

} // namespace NewFileTemplates
