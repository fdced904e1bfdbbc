#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

struct FileItem;

// One reason why opening an item may run code.
struct SuspiciousFileRiskSignal {
    QString title; // short, translated
    QString detail; // one translated sentence
    int weight = 0; // 2, 3 or 4

    QString id() const { return title + QLatin1Char('-') + detail; }
    bool operator==(const SuspiciousFileRiskSignal &) const = default;
};

enum class SuspiciousFileRiskLevel { caution, elevated, high };

// Why an item looks dangerous to open: never empty (an ordinary item has no assessment).
struct SuspiciousFileAssessment {
    // In the order the checks found them. ("signals" is a Qt keyword.)
    QList<SuspiciousFileRiskSignal> riskSignals;

    int totalWeight() const;
    // Above 6 is high, above 3 elevated, anything less caution.
    SuspiciousFileRiskLevel level() const;
    QString levelTitle() const;
    QStringList signalTitles() const;
    // The titles in one line, joined with " • ": the form every one-line list of reasons uses.
    QString signalTitlesLine() const;

    bool operator==(const SuspiciousFileAssessment &) const = default;
};

size_t qHash(const SuspiciousFileRiskSignal &signal, size_t seed = 0) noexcept;
size_t qHash(const SuspiciousFileAssessment &assessment, size_t seed = 0) noexcept;

// Judges from the record alone whether opening `item` may run code, and why. Reads nothing from
// the file system, so views may call it for every row they draw (a few hash lookups and one walk
// over the name). A symbolic link is judged by its target: a link to a folder is not executable,
// whatever the link's own mode says.
std::optional<SuspiciousFileAssessment> suspiciousFileAssessment(const FileItem &item);

// Whether `item` may run code when opened: an application, a known executable, installer or
// script extension, or (for a file, folder or a link's target) any execute permission bit.
bool isExecutableLike(const FileItem &item);

// Whether `item` is executable-like or has a disguised or misleading name: the only items
// `suspiciousFileAssessment` can flag, so the only ones whose download mark matters. Listings read
// the mark of these alone, which spares most entries an extended-attribute call.
bool mayBeSuspicious(const FileItem &item);

// A document or media extension before an executable one ("invoice.pdf.sh").
bool hasDisguisedExtension(const QString &name);
// Zero-width or direction-changing characters that can make a name read differently.
bool hasMisleadingCharacters(const QString &name);

// The lower-case extensions that launch, install or run code, here and on other systems.
const QSet<QString> &executableExtensions();
const QSet<QString> &documentAndMediaExtensions();

// The folder "Quarantine" inside the application folder, where isolated items are moved. Computed
// once; the folder itself is not created here.
const QUrl &quarantineFolderURL();
const QString &quarantineFolderPath();
// Whether the local file URL `url` is the quarantine folder or lies inside it.
bool isInQuarantineFolder(const QUrl &url);
bool isInQuarantineFolder(const QString &path);
