#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class SFTPConnectionManager;

// The state of one PHP password-hash sheet: the password typed twice, the last hash, the running
// generation and the last failure. The hash is made by php on the SFTP server of an "sftp"
// location, else by a php of this computer. Nothing is stored; the passwords are emptied after
// a hash is made and when the sheet goes (`forgetPasswords`).
class PHPPasswordHashModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
    Q_PROPERTY(bool showsPassword READ showsPassword WRITE setShowsPassword NOTIFY changed)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY changed)
    Q_PROPERTY(QString generatedHash READ generatedHash NOTIFY changed)
    Q_PROPERTY(QString copiedItem READ copiedItem NOTIFY changed)
public:
    // `localPHPPaths` are where a local php is looked for (tests give their own).
    PHPPasswordHashModel(
        QUrl location, SFTPConnectionManager &connections, QStringList localPHPPaths, QObject *parent = nullptr);
    explicit PHPPasswordHashModel(QUrl location, QObject *parent = nullptr);

    const QUrl &location() const { return m_location; }
    bool isRemote() const;
    bool isLocalPHPAvailable() const;

    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    const QString &confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &confirmation);
    // The password is not empty and the confirmation is the same text (canonically equivalent).
    bool passwordsMatch() const;
    bool showsPassword() const { return m_showsPassword; }
    void setShowsPassword(bool shows);

    bool isGenerating() const { return m_isGenerating; }
    const QString &generatedHash() const { return m_generatedHash; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void clearErrorMessage();
    // "command", "template" or "hash": what was copied last; empty after a generation starts.
    const QString &copiedItem() const { return m_copiedItem; }
    void setCopiedItem(const QString &word);

    // The passwords match, php can be asked and no generation runs.
    bool canGenerate() const;
    // Starts a generation with the password; returns at once.
    void generate();
    void forgetPasswords();

    // The command to copy for the password, or the template without one; `forScreen` writes dots
    // in the password's place while the fields are masked.
    QString commandText(bool forScreen = false) const;
    QString availabilityMessage() const;

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> generationTask(QPointer<PHPPasswordHashModel> model, QString password, QUrl remote,
        SFTPConnectionManager *connections, QStringList paths);

    QUrl m_location;
    SFTPConnectionManager &m_connections;
    QStringList m_localPHPPaths;
    QString m_password;
    QString m_confirmation;
    bool m_showsPassword = false;
    bool m_isGenerating = false;
    QString m_generatedHash;
    std::optional<QString> m_errorMessage;
    QString m_copiedItem;
};
