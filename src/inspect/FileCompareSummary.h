#pragma once

#include "inspect/ComparisonPreviews.h"
#include "inspect/FileComparison.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

// The digest-and-size summary of the file-compare sheet, for files that are neither text nor
// small enough for hex rows: a symbol, a title and a message saying whether the SHA-256 digests
// match, both files' previews when both have one, and the digests and sizes in a grid. The
// previews are decoded once per result on the thread pool; a newer result drops an older one's.
class FileCompareSummary : public QWidget {
    Q_OBJECT
public:
    explicit FileCompareSummary(QWidget *parent);

    void setResult(const FileComparisonResult &result);
    // Whether both previews are shown.
    bool showsPreviews() const;
    // Whether the previews of the latest result are still being looked for.
    bool previewsPending() const { return m_settledRequest != m_request; }

private:
    QCoro::Task<> loadPreviews(QUrl left, QUrl right, quint64 request);
    void showPreviews(const ComparisonPreviews &previews);

    quint64 m_request = 0;
    quint64 m_settledRequest = 0;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_previews = nullptr;
    // Pictures scaled to fit, of a class of the source's own.
    QWidget *m_leftPreview = nullptr;
    QWidget *m_rightPreview = nullptr;
    QLabel *m_leftDigest = nullptr;
    QLabel *m_rightDigest = nullptr;
    QLabel *m_leftSize = nullptr;
    QLabel *m_rightSize = nullptr;
};
