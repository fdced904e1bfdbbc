/*
 * Lists and edits a repository's remotes and exchanges commits with them by running git in the
 * snapshot's root folder. Work handed to awaitDetached() captures copies of the root path and the
 * texts, so it does not lean on the caller's references. Names and URLs follow a "--", which keeps
 * one that begins with a dash from being read as an option. The given snapshot stays as it was, so
 * a change shows only in one read afterwards.
 */
#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "platform/DetachedTask.h"

QCoro::Task<QList<GitRemote>> GitCommands::listRemotes(const GitRepositorySnapshot &snapshot)
{
    return awaitDetached([root = snapshot.rootPath()] {
        const QList<GitConfigOverride> overrides = contentCommandOverrides(root);
        QList<GitRemote> remotes;
        const QString names = run(gitArgumentsIn(root, { QStringLiteral("remote") }), Caller::Automatic, overrides);
        // One run lists the names, then each remote takes two more: two remotes cost five runs,
        // all with the overrides read once above.
        for (const QString &name : names.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // An empty argument asks for the fetch URL, "--push" for the push URL. An answer that
            // is blank once trimmed counts as no URL.
            const auto urlOf = [&](const QString &fetchOrPush) -> std::optional<QString> {
                QStringList arguments = { QStringLiteral("remote"), QStringLiteral("get-url") };
                if (!fetchOrPush.isEmpty())
                    arguments << fetchOrPush;
                const QString url
                    = run(gitArgumentsIn(root, arguments << QStringLiteral("--") << name), Caller::Automatic, overrides)
                          .trimmed();
                return url.isEmpty() ? std::nullopt : std::optional(url);
            };
            // A failure here is not caught and ends the whole listing, while one for the push URL
            // below leaves just that field empty.
            GitRemote remote { name, urlOf({}), std::nullopt };
            try {
                remote.pushURL = urlOf(QStringLiteral("--push"));
            } catch (const GitCommandError &) {
                // Only the fetch URL is essential.
            }
            remotes.append(std::move(remote));
        }
        return remotes;
    });
}

QCoro::Task<> GitCommands::addRemote(const QString &name, const QString &url, const GitRepositorySnapshot &snapshot)
{
    // Trimmed before the check, so a name or URL of spaces alone is refused and git gets the same
    // text that was checked.
    return awaitDetached([name = name.trimmed(), url = url.trimmed(), root = snapshot.rootPath()] {
        if (name.isEmpty() || url.isEmpty())
            throw GitCommandError(tr("Enter a remote name and URL."));
        run(gitArgumentsIn(root, { QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("--"), name, url }));
    });
}

QCoro::Task<> GitCommands::removeRemote(const GitRemote &remote, const GitRepositorySnapshot &snapshot)
{
    return runIn(
        snapshot.rootPath(), { QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("--"), remote.name });
}

QCoro::Task<> GitCommands::setRemoteURL(
    const GitRemote &remote, const QString &url, const GitRepositorySnapshot &snapshot)
{
    // Only the typed URL is trimmed; the name goes back to git as the record holds it.
    return awaitDetached([name = remote.name, url = url.trimmed(), root = snapshot.rootPath()] {
        if (url.isEmpty())
            throw GitCommandError(tr("Enter a remote URL."));
        run(gitArgumentsIn(
            root, { QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--"), name, url }));
    });
}

QCoro::Task<> GitCommands::fetch(const QString &remoteName, const GitRepositorySnapshot &snapshot)
{
    // Pruning also drops the remote-tracking branches whose branch is gone from the remote.
    return runIn(
        snapshot.rootPath(), { QStringLiteral("fetch"), QStringLiteral("--prune"), QStringLiteral("--"), remoteName });
}

QCoro::Task<> GitCommands::pull(const GitRepositorySnapshot &snapshot)
{
    // Fast-forward only: when both sides have commits of their own, git refuses and makes no merge
    // commit. No remote is named, so git's configuration picks it.
    return runIn(snapshot.rootPath(), { QStringLiteral("pull"), QStringLiteral("--ff-only") });
}

QCoro::Task<> GitCommands::push(const QString &remoteName, const GitRepositorySnapshot &snapshot)
{
    // With an upstream, `remoteName` is not used and git's configuration decides where the push
    // goes. Without one, the branch is pushed to `remoteName`, which also becomes its upstream, so
    // a snapshot read later takes the first path.
    if (snapshot.upstream())
        return runIn(snapshot.rootPath(), { QStringLiteral("push") });
    return runIn(snapshot.rootPath(),
        { QStringLiteral("push"), QStringLiteral("--set-upstream"), QStringLiteral("--"), remoteName,
            snapshot.branch() });
}
