#pragma once

#include "core/FileChecksums.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <stop_token>

struct FileItem;

// The checksum tool's state and its run: the four digests of each file, one file after another on
// the detached-work pool, so the GUI thread never reads a file. During a run only `completedCount`
// moves; the results and the failure lines are published together when the run ends, the last
// count in the same step. Destroying the model (closing the sheet) stops the run: no further file
// is started, the file in hand stops at its next chunk, and nothing is published.
class ChecksumToolModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCalculating READ isCalculating NOTIFY isCalculatingChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY completedCountChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    explicit ChecksumToolModel(QList<QUrl> urls, QObject *parent = nullptr);
    // Keeps the URL of each item, in the given order.
    explicit ChecksumToolModel(const QList<FileItem> &items, QObject *parent = nullptr);
    ~ChecksumToolModel() override;

    const QList<QUrl> &urls() const { return m_urls; }
    // Of the last finished run, in the order of `urls`, failed files left out.
    const QList<FileChecksums> &results() const { return m_results; }
    bool isCalculating() const { return m_isCalculating; }
    int completedCount() const { return m_completedCount; }
    // The failure lines of the last run ("name: reason"), joined by line feeds.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void clearErrorMessage();

    // Starts a run over every file; nothing while one runs.
    void calculate();

    // The text block of one file: its path, then one "TITLE: hex" line per algorithm, no final
    // line feed.
    static QString copyText(const FileChecksums &checksums);
    // Every result's block, one empty line between them.
    QString copyAllText() const;

Q_SIGNALS:
    void resultsChanged();
    void isCalculatingChanged();
    void completedCountChanged();
    void errorMessageChanged();

private:
    struct Run;
    void advance(int completed);
    void publish(QList<FileChecksums> results, QStringList failures);

    QList<QUrl> m_urls;
    QList<FileChecksums> m_results;
    bool m_isCalculating = false;
    int m_completedCount = 0;
    std::optional<QString> m_errorMessage;
    std::stop_source m_stop;
};
