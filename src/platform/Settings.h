#pragma once

#include <QMap>
#include <QStringList>
#include <QVariant>

// The user's settings: an INI file for organisation and application "Corvalent"
// (normally ~/.config/Corvalent/Corvalent.conf), read once and then kept in memory. A change is
// seen at once by every reader in the process; the file is written after it, in the order of the
// changes, by OrderedWrites, so the caller never waits on the disk. Any thread.
namespace Settings {

inline constexpr const char *organization = "Corvalent";
inline constexpr const char *application = "Corvalent";

// Sets the application's names and the INI format; call once before any settings are read.
void configureApplication();

// A handle on the user's settings, with QSettings' meaning of keys ("a/b" is the key "b" of the
// group "a"; removing "a" removes the group).
class Handle {
public:
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    QStringList allKeys() const;
    void setValue(const QString &key, const QVariant &value);
    // Several values in one write of the file, whatever the writes' thread is doing.
    void setValues(const QMap<QString, QVariant> &values);
    void remove(const QString &key);
    void clear();
    // Waits until every change so far is in the file, then reads the file again (what another
    // process wrote). Blocks on the disk: never on the GUI thread of the application.
    void sync();
    QString fileName() const;
};

inline Handle open()
{
    return {};
}

} // namespace Settings
