#pragma once

#include <QList>
#include <QString>

#include <optional>

// The templates a new file is made from, in the order every menu lists them. The view sets the
// proposed name and the contents from a template; the user edits only the name.
enum class NewFileTemplate { text, php, html, css, javascript, json, markdown, empty };

namespace NewFileTemplates {

const QList<NewFileTemplate> &allCases();
QString rawValue(NewFileTemplate kind);
// Exactly one of the eight raw values (case-sensitive); anything else names no template.
std::optional<NewFileTemplate> fromRawValue(const QString &raw);
// The menu title, translated.
QString title(NewFileTemplate kind);
QString systemImage(NewFileTemplate kind);
QString defaultFileName(NewFileTemplate kind);
// Line feeds only: no carriage return, tab or byte-order mark.
QString initialContents(NewFileTemplate kind);

} // namespace NewFileTemplates
