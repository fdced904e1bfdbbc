#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProgressCenter;
class SFTPConnectionManager;

// Where a run goes; the shared ones when not given.
struct SFTPPermissionsServices {
    SFTPConnectionManager *manager = nullptr;
    ProgressCenter *progress = nullptr;
};

// The state of the permissions sheet: one mode for the items, as the octal text the user edits,
// with the grid of bits and the presets as views of that text, and the run that sends it. GUI
// thread only. A run holds the model until it has reported, so it ends (progress finished,
// `onApplied` called) even when the sheet has gone.
class SFTPPermissionsModel : public QObject, public std::enable_shared_from_this<SFTPPermissionsModel> {
    Q_OBJECT
    Q_PROPERTY(QString modeText READ modeText WRITE setModeText NOTIFY modeTextChanged)
    Q_PROPERTY(bool recursively READ recursively WRITE setRecursively NOTIFY recursivelyChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY isApplyingChanged)
    Q_PROPERTY(QString errorText READ errorTextValue NOTIFY errorTextChanged)

public:
    static std::shared_ptr<SFTPPermissionsModel> create(
        QList<FileItem> items, std::function<void()> onApplied, SFTPPermissionsServices services = {});

    const QList<FileItem> &items() const { return m_items; }
    const QString &modeText() const { return m_modeText; }
    // Keeps the octal digits of `text`, at most four: "12a4" gives "124", "07555" gives "0755".
    void setModeText(const QString &text);
    // 3 or 4 octal digits give a mode up to 07777; anything else none.
    std::optional<quint32> parsedMode() const { return parseMode(m_modeText); }
    static std::optional<quint32> parseMode(const QString &text);
    bool isBitSet(quint32 mask) const;
    // Sets or clears `mask` in the mode (0 without one) and writes it back as four digits.
    void setBit(quint32 mask, bool on);
    void choosePreset(const QString &code);
    bool containsFolder() const;
    bool recursively() const { return m_recursively; }
    void setRecursively(bool recursively);
    bool isApplying() const { return m_isApplying; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextValue() const { return m_errorText.value_or(QString()); }

    // Sends the mode; refused while another file operation runs.
    void apply();

Q_SIGNALS:
    void modeTextChanged();
    void recursivelyChanged();
    void isApplyingChanged();
    void errorTextChanged();
    // A run ended without a failure line: the sheet closes.
    void finishedCleanly();

private:
    SFTPPermissionsModel(QList<FileItem> items, std::function<void()> onApplied, SFTPPermissionsServices services);
    friend struct SFTPPermissionsTasks;
    void setApplying(bool applying);
    void setErrorText(const std::optional<QString> &text);

    QList<FileItem> m_items;
    std::function<void()> m_onApplied;
    SFTPPermissionsServices m_services;
    QString m_modeText;
    bool m_recursively = false;
    bool m_isApplying = false;
    std::optional<QString> m_errorText;
};
