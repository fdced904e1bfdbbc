#pragma once

#include "platform/Settings.h"

#include <QString>
#include <QVariant>

// Reading the stores' settings values without ever losing one. A value of the wrong shape (hand
// edited, written by another version) is copied aside under "<key>.unreadable.<time>" before the
// store rewrites the key, and a warning is logged; single bad entries inside a good value are
// dropped by the stores themselves.
namespace StoredSettingsValue {

// The string list under `key`: empty when absent; a lone text counts as a list of one (that is
// how an INI file holds a one-element list). Entries that are not texts are dropped; a value that
// is no list at all is kept aside and reads as empty.
QStringList readTextList(Settings::Handle &settings, const QString &key);

// The dictionary under `key`: empty when absent; a value that is no dictionary is kept aside
// and reads as empty.
QVariantMap readMap(Settings::Handle &settings, const QString &key);

// Copies the present value of `key` to a new "<key>.unreadable.<time>" key; returns that key.
QString keepAside(Settings::Handle &settings, const QString &key);

} // namespace StoredSettingsValue
