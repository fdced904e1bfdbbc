// GLib names a struct member "signals", which Qt defines as a keyword: include GIO first, without it.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/DesktopApplications.h"

#include "platform/AppError.h"
#include "platform/GLibPointers.h"
#include "platform/NativeNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace {

QString fromUtf8(const char *text)
{
    // GLib returns null for a missing text; it becomes an empty string, which callers here test
    // for.
    return text ? QString::fromUtf8(text) : QString();
}

GObjectPtr<GFile> fileFor(const QString &path)
{
    return GObjectPtr<GFile>(g_file_new_for_path(NativeNames::encode(path).constData()));
}

[[noreturn]] void throwGError(GError *raw, const QString &fallback)
{
    // Takes ownership of the raw error, so it is freed as the exception leaves. A null error or an
    // empty message falls back to the given text.
    const GErrorPtr error(raw);
    const QString text = error && error->message && *error->message ? QString::fromUtf8(error->message) : fallback;
    throw AppError(text);
}

void launch(GAppInfo *application, GFile *file)
{
    // A list of one node on the stack is enough: the launch only reads it and takes over neither
    // the node nor the file.
    GList files { file, nullptr, nullptr };
    GError *error = nullptr;
    if (!g_app_info_launch(application, &files, nullptr, &error))
        throwGError(error, QCoreApplication::translate("DesktopApplications", "The application could not be started."));
}

QString contentTypeOf(GFile *file, const QString &path)
{
    // The query's error is not asked for, since failure simply leads to the guess below. Without
    // the no-follow flag, a symbolic link gives the type of what it points to.
    GObjectPtr<GFileInfo> info(
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info && g_file_info_get_content_type(info.get()))
        return QString::fromUtf8(g_file_info_get_content_type(info.get()));
    // With no data passed, the guess rests on the file name alone.
    const GCharPtr guessed(g_content_type_guess(QFileInfo(path).fileName().toUtf8().constData(), nullptr, 0, nullptr));
    return fromUtf8(guessed.get());
}

} // namespace

namespace DesktopApplications {

void openWithDefault(const QString &path)
{
    const GObjectPtr<GFile> file = fileFor(path);
    GError *error = nullptr;
    const GObjectPtr<GAppInfo> application(g_file_query_default_handler(file.get(), nullptr, &error));
    // Checked before the launch, which needs an application; the fallback text names the file in
    // case GIO gives no message.
    if (!application)
        throwGError(error,
            QCoreApplication::translate("DesktopApplications", "No application is set to open %1.")
                .arg(QFileInfo(path).fileName()));
    launch(application.get(), file.get());
}

void openWith(const QString &path, const QString &applicationID)
{
    const GObjectPtr<GDesktopAppInfo> application(g_desktop_app_info_new(applicationID.toUtf8().constData()));
    if (!application)
        throw AppError(QCoreApplication::translate("DesktopApplications", "The application %1 is not installed.")
                           .arg(applicationID));
    // The temporary file object lives until the end of the full expression, so it outlasts the
    // launch call.
    launch(G_APP_INFO(application.get()), fileFor(path).get());
}

// The registry's applications for a content type, the default first.
static QList<DesktopApplication> applicationsForType(const QString &type)
{
    QList<DesktopApplication> result;
    if (type.isEmpty())
        return result;
    const QByteArray utf8Type = type.toUtf8();
    // The registry's list keeps its own order (recent use first); the default leads, as menus expect.
    const GObjectPtr<GAppInfo> defaultApplication(g_app_info_get_default_for_type(utf8Type.constData(), FALSE));
    // The caller owns this list and a reference to each entry; both are released together at the
    // end.
    GList *list = g_app_info_get_all_for_type(utf8Type.constData());
    if (defaultApplication) {
        // Compared with g_app_info_equal because the default was fetched separately and may be
        // another object for the same application. The callback returns 0 for a match, as the
        // search expects.
        GList *found = g_list_find_custom(list, defaultApplication.get(),
            [](gconstpointer a, gconstpointer b) { return g_app_info_equal(G_APP_INFO(a), G_APP_INFO(b)) ? 0 : 1; });
        if (found) {
            // The node is unlinked without being freed, then put in front: B, A, C with default A
            // becomes A, B, C. It keeps its reference, so the final free still covers it exactly
            // once. When the default is not in the list, the order stays as it was.
            list = g_list_remove_link(list, found);
            list = g_list_concat(found, list);
        }
    }
    for (GList *entry = list; entry; entry = entry->next) {
        auto *application = static_cast<GAppInfo *>(entry->data);
        DesktopApplication item { fromUtf8(g_app_info_get_id(application)), fromUtf8(g_app_info_get_name(application)),
            {} };
        // Only themed icons have names; an icon given as a file leaves iconName empty. The first
        // name is taken, as themed icons list theirs in order of preference.
        if (GIcon *icon = g_app_info_get_icon(application); icon && G_IS_THEMED_ICON(icon)) {
            const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names && names[0])
                item.iconName = QString::fromUtf8(names[0]);
        }
        // An application without an id is left out, because openWith and displayName can only find
        // one by its id.
        if (!item.id.isEmpty())
            result.append(item);
    }
    g_list_free_full(list, g_object_unref);
    return result;
}

QList<DesktopApplication> applicationsFor(const QString &path)
{
    return applicationsForType(contentTypeOf(fileFor(path).get(), path));
}

QList<DesktopApplication> applicationsForName(const QString &fileName)
{
    // No file object is made here, unlike in applicationsFor, so the name need not exist on disk.
    const GCharPtr guessed(g_content_type_guess(fileName.toUtf8().constData(), nullptr, 0, nullptr));
    return applicationsForType(fromUtf8(guessed.get()));
}

QString displayName(const QString &applicationID)
{
    const GObjectPtr<GDesktopAppInfo> application(g_desktop_app_info_new(applicationID.toUtf8().constData()));
    // An application that is not installed and one with an empty name end alike, with the id shown
    // instead.
    const QString name = application ? fromUtf8(g_app_info_get_display_name(G_APP_INFO(application.get()))) : QString();
    return name.isEmpty() ? applicationID : name;
}

bool openFolderWithDefault(const QString &path, const QString &ownApplicationID)
{
    const GObjectPtr<GAppInfo> application(g_app_info_get_default_for_type("inode/directory", FALSE));
    // Comparing ids keeps the program from launching itself for a folder it was asked to pass on.
    // False means nothing was started; a failed launch throws instead.
    if (!application || fromUtf8(g_app_info_get_id(application.get())) == ownApplicationID)
        return false;
    launch(application.get(), fileFor(path).get());
    return true;
}

bool isAppImage(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const auto named
        = [](const QString &name) { return name.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive); };
    // isFile follows links, so a dangling link is already out. For a link, either name will do:
    // "tool" pointing to "Tool.AppImage" counts through its target, and "Tool.AppImage" pointing
    // to "tool-1" through its own name.
    return named(info.fileName()) || (info.isSymLink() && named(QFileInfo(info.canonicalFilePath()).fileName()));
}

void launchAppImage(const QString &path, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    // The started program reads end of file at once instead of sharing this program's standard
    // input.
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, so the program is not ended when the QProcess object goes out of scope. Only a
    // failure to start is reported here, not how the program fares later.
    if (!process.startDetached())
        throw AppError(QCoreApplication::translate("DesktopApplications", "%1 could not be started: %2")
                           .arg(QFileInfo(path).fileName(), process.errorString()));
}

} // namespace DesktopApplications
