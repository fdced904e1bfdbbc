/*
 * Rates how risky an item is to open by collecting weighted signals from its origin, name and
 * type. suspiciousFileAssessment first asks mayBeSuspicious, then adds the matching signals and
 * returns none when there are none; the level is computed from the sum of the weights on each
 * request. The name tests and the quarantine test work on text alone, and the extension sets and
 * quarantine path are built once on first use.
 */
#include "core/SuspiciousFileAssessment.h"

#include "core/FileItem.h"
#include "core/SFTPAddress.h"
#include "platform/AppPaths.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QHashFunctions>

namespace {

bool hasExecutableExtension(QStringView path)
{
    const QString extension = PathNames::extension(path);
    return !extension.isEmpty() && executableExtensions().contains(extension.toLower());
}

// Execute permission for owner, group or others; one of the three bits is enough.
constexpr quint16 anyExecuteBit = 0111;

constexpr const char *textContext = "SuspiciousFileAssessment";

// The weights have meaning only against the limits in level(), so changing one can move items to
// another level.
struct SignalText {
    const char *title;
    const char *detail;
    int weight;
};

// The macro only marks the texts for translation; the lookup happens when a signal is added. Its
// context must stay equal to `textContext`, or the translations would not be found.
constexpr SignalText remoteSignal { QT_TRANSLATE_NOOP(
                                        "SuspiciousFileAssessment", "Remote executable, installer or script"),
    QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "Opening this item may run code supplied by a remote server."), 3 };
constexpr SignalText downloadedSignal { QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "Downloaded from the internet"),
    QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "Your web browser marked this item as downloaded from the internet."),
    3 };
constexpr SignalText quarantineSignal { QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "In Corvalent Quarantine"),
    QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "The item was previously isolated from normal browsing."), 4 };
constexpr SignalText disguisedSignal { QT_TRANSLATE_NOOP("SuspiciousFileAssessment",
                                           "Executable disguised as a document or media file"),
    QT_TRANSLATE_NOOP("SuspiciousFileAssessment",
        "Its filename contains a document or media extension before an executable extension."),
    4 };
constexpr SignalText misleadingSignal {
    QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "Filename contains hidden or direction-changing characters"),
    QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "The displayed filename can be misleading in some applications."), 4
};
constexpr SignalText linkSignal { QT_TRANSLATE_NOOP("SuspiciousFileAssessment", "Executable symbolic link"),
    QT_TRANSLATE_NOOP(
        "SuspiciousFileAssessment", "The item points somewhere else; review its destination before opening it."),
    2 };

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
    // A downloaded script alone has 3 and stays at caution, a disguised one alone has 4 and is
    // elevated, and one that is both has 7 and is high. A total of exactly 6 is still elevated.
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
        return QCoreApplication::translate("SuspiciousFileAssessment", "Caution");
    case SuspiciousFileRiskLevel::elevated:
        return QCoreApplication::translate("SuspiciousFileAssessment", "Elevated risk");
    case SuspiciousFileRiskLevel::high:
        // Leaving the switch for this case lets the final return serve it and also gives the
        // function a result on every path.
        break;
    }
    return QCoreApplication::translate("SuspiciousFileAssessment", "High risk");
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
    // The hash depends on the order of the signals, so the same signals added in another order
    // hash differently.
    return qHashRange(assessment.riskSignals.begin(), assessment.riskSignals.end(), seed);
}

// Decides from the cheapest facts first: package, then extension, then mode bits. An extension is
// enough on its own, so a script without execute permission still counts.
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
        // Unknown target permissions count as not executable, and so does a broken link unless an
        // earlier test matched.
        return item.symlinkTargetExists && !item.symlinkTargetIsDirectory && item.symlinkTargetPermissions
            && (*item.symlinkTargetPermissions & anyExecuteBit);
    }
    if (hasExecutableExtension(item.name))
        return true;
    // Mode 0644 shares no bit with the mask, while 0755 does. Absent permissions give false.
    return item.posixPermissions && (*item.posixPermissions & anyExecuteBit);
}

bool mayBeSuspicious(const FileItem &item)
{
    // True only means that a closer look is worthwhile: a local text file with a direction mark in
    // its name passes here and may still get no assessment.
    return isExecutableLike(item) || hasDisguisedExtension(item.name) || hasMisleadingCharacters(item.name);
}

std::optional<SuspiciousFileAssessment> suspiciousFileAssessment(const FileItem &item)
{
    if (!mayBeSuspicious(item))
        return std::nullopt;
    const bool disguised = hasDisguisedExtension(item.name);
    // A name that matches both tests is reported as disguised only, so the two weights of 4 are
    // not added together for one name.
    const bool misleading = !disguised && hasMisleadingCharacters(item.name);
    const bool executable = isExecutableLike(item);

    SuspiciousFileAssessment assessment;
    const auto add = [&](const SignalText &signal) {
        assessment.riskSignals.append({ QCoreApplication::translate(textContext, signal.title),
            QCoreApplication::translate(textContext, signal.detail), signal.weight });
    };
    if (!item.isLocal() && SFTPAddress::isSFTPURL(item.url()))
        add(remoteSignal);
    if (item.isDownloadedFromInternet)
        add(downloadedSignal);
    // The remote signal needs a non-local item and this one a local item, so they never appear
    // together.
    if (item.isLocal() && isInQuarantineFolder(item.location()))
        add(quarantineSignal);
    // Name tricks and links add weight only when the item could run something; a misleading name
    // on a plain document adds nothing.
    if (executable) {
        if (disguised)
            add(disguisedSignal);
        if (misleading)
            add(misleadingSignal);
        if (item.isSymbolicLink)
            add(linkSignal);
    }
    // Being executable is no signal in itself, so an ordinary local program ends here without an
    // assessment.
    if (assessment.riskSignals.isEmpty())
        return std::nullopt;
    return assessment;
}

bool hasDisguisedExtension(const QString &name)
{
    // Fewer than two dots cannot give three parts, so most names leave here without the cost of
    // splitting.
    if (name.count(QLatin1Char('.')) < 2)
        return false;
    const QStringList parts = name.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Empty parts were skipped, so ".pdf.exe" has two dots but only two parts and is not counted
    // as disguised.
    if (parts.size() < 3 || !executableExtensions().contains(parts.last()))
        return false;
    const QSet<QString> &documents = documentAndMediaExtensions();
    // "Report.PDF.exe" becomes "report", "pdf", "exe" and matches on "pdf". The document part need
    // not stand next to the last one: "a.pdf.v2.exe" matches too.
    return std::any_of(parts.begin(), parts.end() - 1, [&](const QString &part) { return documents.contains(part); });
}

// Looks for zero-width characters and direction controls. With U+202E before "gpj.exe", for
// example, the rest of the name is displayed reversed, as "exe.jpg".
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

// Entries must be lower case and without a dot, because callers lower the extension before looking
// it up.
const QSet<QString> &executableExtensions()
{
    static const QSet<QString> extensions {
        // Applications, installers and scripts of other systems, still dangerous to hand on.
        QStringLiteral("app"),
        QStringLiteral("command"),
        QStringLiteral("dmg"),
        QStringLiteral("pkg"),
        QStringLiteral("exe"),
        QStringLiteral("msi"),
        QStringLiteral("jar"),
        QStringLiteral("sh"),
        QStringLiteral("py"),
        QStringLiteral("pl"),
        QStringLiteral("rb"),
        QStringLiteral("js"),
        QStringLiteral("vbs"),
        QStringLiteral("ps1"),
        // Linux launchers, installers and shells.
        QStringLiteral("desktop"),
        QStringLiteral("appimage"),
        QStringLiteral("run"),
        QStringLiteral("bin"),
        QStringLiteral("deb"),
        QStringLiteral("rpm"),
        QStringLiteral("flatpakref"),
        QStringLiteral("snap"),
        QStringLiteral("bash"),
        QStringLiteral("zsh"),
        QStringLiteral("ksh"),
        QStringLiteral("csh"),
        QStringLiteral("fish"),
        QStringLiteral("php"),
        QStringLiteral("pyw"),
    };
    return extensions;
}

// Only consulted for the parts before the last extension, so these types raise nothing by
// themselves. Entries must be lower case here too.
const QSet<QString> &documentAndMediaExtensions()
{
    static const QSet<QString> extensions {
        QStringLiteral("pdf"),
        QStringLiteral("doc"),
        QStringLiteral("docx"),
        QStringLiteral("xls"),
        QStringLiteral("xlsx"),
        QStringLiteral("ppt"),
        QStringLiteral("pptx"),
        QStringLiteral("rtf"),
        QStringLiteral("txt"),
        QStringLiteral("csv"),
        QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
        QStringLiteral("png"),
        QStringLiteral("gif"),
        QStringLiteral("heic"),
        QStringLiteral("mp3"),
        QStringLiteral("mp4"),
        QStringLiteral("mov"),
        QStringLiteral("zip"),
    };
    return extensions;
}

const QString &quarantineFolderPath()
{
    // Computed once, so the application folder must be settled before the first call. The path is
    // cleaned because isInQuarantineFolder compares it as text.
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
    // The test for "/." also catches hidden names such as "/home/.cache"; that costs a needless
    // cleaning but does not change the result.
    const QString clean = needsCleaning ? QDir::cleanPath(path) : path;
    // The folder itself counts as inside. The slash test keeps out a sibling such as
    // "Quarantine2", and the size test before it keeps the index in range.
    return clean == folder
        || (clean.startsWith(folder) && clean.size() > folder.size() && clean[folder.size()] == u'/');
}

bool isInQuarantineFolder(const QUrl &url)
{
    // A remote folder may have the same path text, so only local URLs are compared.
    return url.isLocalFile() && isInQuarantineFolder(url.toLocalFile());
}
