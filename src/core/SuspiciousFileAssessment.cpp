#include "core/SuspiciousFileAssessment.h"

#include "core/FileItem.h"
#include "platform/AppPaths.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QHashFunctions>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SuspiciousFileAssessment", text);
}

bool hasExecutableExtension(QStringView path)
{
    const QString extension = PathNames::extension(path);
    return !extension.isEmpty() && executableExtensions().contains(extension.toLower());
}

constexpr quint16 anyExecuteBit = 0111;

} // namespace

int SuspiciousFileAssessment::totalWeight() const
{
    int total = 0;
    for (const SuspiciousFileRiskSignal &signal : riskSignals)
        total += signal.weight;
    return total;
}

SuspiciousFileRiskLevel SuspiciousFileAssessment::level() const
{
    const int total = totalWeight();
    if (total > 6)
        return SuspiciousFileRiskLevel::high;
    if (total > 3)
        return SuspiciousFileRiskLevel::elevated;
    return SuspiciousFileRiskLevel::caution;
}

QString SuspiciousFileAssessment::levelTitle() const
{
    switch (level()) {
    case SuspiciousFileRiskLevel::caution:
        return tr("Caution");
    case SuspiciousFileRiskLevel::elevated:
        return tr("Elevated risk");
    case SuspiciousFileRiskLevel::high:
        break;
    }
    return tr("High risk");
}

QStringList SuspiciousFileAssessment::signalTitles() const
{
    QStringList titles;
    titles.reserve(riskSignals.size());
    for (const SuspiciousFileRiskSignal &signal : riskSignals)
        titles.append(signal.title);
    return titles;
}

QString SuspiciousFileAssessment::signalTitlesLine() const
{
    return signalTitles().join(QStringLiteral(" \u2022 "));
}

size_t qHash(const SuspiciousFileRiskSignal &signal, size_t seed) noexcept
{
    return qHashMulti(seed, signal.title, signal.detail, signal.weight);
}

size_t qHash(const SuspiciousFileAssessment &assessment, size_t seed) noexcept
{
    return qHashRange(assessment.riskSignals.begin(), assessment.riskSignals.end(), seed);
}

bool isExecutableLike(const FileItem &item)
{
    if (item.isPackage)
        return true;
    if (item.isSymbolicLink) {
        // Every link's own mode is 0777 here, so the link is judged by where it leads; a link to a
        // folder runs nothing.
        if (item.symlinkTargetIsPackage || hasExecutableExtension(item.name)
            || hasExecutableExtension(item.symlinkTargetPath()))
            return true;
        return item.symlinkTargetExists && !item.symlinkTargetIsDirectory && item.symlinkTargetPermissions
            && (*item.symlinkTargetPermissions & anyExecuteBit);
    }
    if (hasExecutableExtension(item.name))
        return true;
    return item.posixPermissions && (*item.posixPermissions & anyExecuteBit);
}

std::optional<SuspiciousFileAssessment> suspiciousFileAssessment(const FileItem &item)
{
    const bool disguised = hasDisguisedExtension(item.name);
    const bool misleading = !disguised && hasMisleadingCharacters(item.name);
    const bool executable = isExecutableLike(item);
    if (!disguised && !executable && !misleading)
        return std::nullopt;

    SuspiciousFileAssessment assessment;
    const auto add = [&](QString title, QString detail, int weight) {
        assessment.riskSignals.append({ std::move(title), std::move(detail), weight });
    };
    if (!item.isLocal() && SFTPConnectionManager::isSFTPURL(item.url()))
        add(tr("Remote executable, installer or script"),
            tr("Opening this item may run code supplied by a remote server."), 3);
    if (item.isDownloadedFromInternet)
        add(tr("Downloaded from the internet"), tr("Your web browser marked this item as downloaded from the internet."),
            3);
    if (item.isLocal() && isInQuarantineFolder(item.location()))
        add(tr("In Corvalent Quarantine"), tr("The item was previously isolated from normal browsing."), 4);
    if (executable) {
        if (disguised)
            add(tr("Executable disguised as a document or media file"),
                tr("Its filename contains a document or media extension before an executable extension."), 4);
        if (misleading)
            add(tr("Filename contains hidden or direction-changing characters"),
                tr("The displayed filename can be misleading in some applications."), 4);
        if (item.isSymbolicLink)
            add(tr("Executable symbolic link"),
                tr("The item points somewhere else; review its destination before opening it."), 2);
    }
    if (assessment.riskSignals.isEmpty())
        return std::nullopt;
    return assessment;
}

bool hasDisguisedExtension(const QString &name)
{
    if (name.count(QLatin1Char('.')) < 2)
        return false;
    const QStringList parts = name.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || !executableExtensions().contains(parts.last()))
        return false;
    const QSet<QString> &documents = documentAndMediaExtensions();
    return std::any_of(parts.begin(), parts.end() - 1, [&](const QString &part) { return documents.contains(part); });
}

bool hasMisleadingCharacters(const QString &name)
{
    // All three ranges lie in the Basic Multilingual Plane, so UTF-16 units can be tested directly:
    // surrogate halves never fall inside them.
    return std::any_of(name.begin(), name.end(), [](QChar character) {
        const char16_t unit = character.unicode();
        return (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x202A && unit <= 0x202E)
            || (unit >= 0x2066 && unit <= 0x2069);
    });
}

const QSet<QString> &executableExtensions()
{
    static const QSet<QString> extensions {
        // Applications, installers and scripts of other systems, still dangerous to hand on.
        QStringLiteral("app"), QStringLiteral("command"), QStringLiteral("dmg"), QStringLiteral("pkg"),
        QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("jar"), QStringLiteral("sh"),
        QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("js"),
        QStringLiteral("vbs"), QStringLiteral("ps1"),
        // Linux launchers, installers and shells.
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("flatpakref"), QStringLiteral("snap"),
        QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("ksh"), QStringLiteral("csh"),
        QStringLiteral("fish"), QStringLiteral("php"), QStringLiteral("pyw"),
    };
    return extensions;
}

const QSet<QString> &documentAndMediaExtensions()
{
    static const QSet<QString> extensions {
        QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("rtf"),
        QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("heic"), QStringLiteral("mp3"),
        QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("zip"),
    };
    return extensions;
}

const QString &quarantineFolderPath()
{
    static const QString path = QDir::cleanPath(AppPaths::applicationFolderPath() + QStringLiteral("/Quarantine"));
    return path;
}

const QUrl &quarantineFolderURL()
{
    static const QUrl url = QUrl::fromLocalFile(quarantineFolderPath());
    return url;
}

bool isInQuarantineFolder(const QString &path)
{
    const QString &folder = quarantineFolderPath();
    // Listed paths are already clean; only odd ones pay for standardising.
    const bool needsCleaning = path.contains(QLatin1String("/.")) || path.contains(QLatin1String("//"))
        || (path.size() > 1 && path.endsWith(QLatin1Char('/')));
    const QString clean = needsCleaning ? QDir::cleanPath(path) : path;
    return clean == folder || (clean.startsWith(folder) && clean.size() > folder.size() && clean[folder.size()] == u'/');
}

bool isInQuarantineFolder(const QUrl &url)
{
    return url.isLocalFile() && isInQuarantineFolder(url.toLocalFile());
}
