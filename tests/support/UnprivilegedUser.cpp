/*
 * Runs a test body under a freshly made account and then returns the process to root. The account
 * is created on first use by account tools, shared by the three public functions through one
 * static object, and removed when the program ends; a user id of 0 in it means that creation
 * failed. For root, a run goes through a fixed order: make a home, save environment and groups,
 * drop the ids, run the body, take the ids back, restore the environment, remove the home. Without
 * root the body is simply called.
 */
#include "support/UnprivilegedUser.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs an account tool (useradd, groupadd); false with `error` set when it fails. They refuse
// while another one holds the password file's lock (the suite's programs start in parallel): it is
// tried again a little later.
bool runAccountTool(const QString &tool, const QStringList &arguments, std::string &error)
{
    // Any non-zero exit is tried again, not just a held lock, so a permanent error costs 50 runs
    // with 100 ms after each, about 5 seconds of pauses, before false comes back with the last
    // message.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QProcess process;
        process.start(tool, arguments);
        // A tool that cannot start, or is still running after 30 seconds, ends the attempts at
        // once.
        if (!process.waitForFinished(30000)) {
            error = tool.toStdString() + " did not run: " + process.errorString().toStdString();
            return false;
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        error = tool.toStdString() + " failed: " + process.readAllStandardError().trimmed().toStdString();
        QThread::msleep(100);
    }
    return false;
}

// The user, a member of a second group of its own besides its default one, so that a test can
// tell the group a file keeps from the one a new file gets.
struct ThrowAwayUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    gid_t otherGroup = 0;
    std::string error;

    // Leaves uid at 0 and the reason in error when a step fails; the callers test uid, since a
    // constructor has no result to give.
    ThrowAwayUser()
    {
        name = "cvu" + QString::number(QRandomGenerator::global()->generate(), 16).toStdString();
        const std::string groupName = name + "x";
        if (!runAccountTool(QStringLiteral("groupadd"), { QString::fromStdString(groupName) }, error))
            return;
        // The entry lives in storage that later lookups may overwrite, so its id is copied out at
        // once.
        const group *other = ::getgrnam(groupName.c_str());
        if (!other) {
            error = "the new group " + groupName + " is not in the group file";
            return;
        }
        otherGroup = other->gr_gid;
        if (!runAccountTool(QStringLiteral("useradd"),
                { QStringLiteral("-M"), QStringLiteral("-d"), QStringLiteral("/nonexistent"), QStringLiteral("-s"),
                    QStringLiteral("/usr/sbin/nologin"), QStringLiteral("-G"), QString::fromStdString(groupName),
                    QString::fromStdString(name) },
                error))
            return;
        const passwd *entry = ::getpwnam(name.c_str());
        if (!entry) {
            error = "the new user " + name + " is not in the password file";
            return;
        }
        // A retry that succeeded in the end leaves the text of the earlier failed attempt behind.
        error.clear();
        uid = entry->pw_uid;
        gid = entry->pw_gid;
    }

    // Undoes just the steps that succeeded: otherGroup is set before useradd runs, so the group is
    // removed even when no user came of it. The tools need root, which is back by the time the
    // program ends.
    ~ThrowAwayUser()
    {
        if (uid != 0)
            QProcess::execute(QStringLiteral("userdel"), { QString::fromStdString(name) });
        if (otherGroup != 0)
            QProcess::execute(QStringLiteral("groupdel"), { QString::fromStdString(name + "x") });
    }

    ThrowAwayUser(const ThrowAwayUser &) = delete;
    ThrowAwayUser &operator=(const ThrowAwayUser &) = delete;
};

// The account is made by the first call and kept for the rest of the program; a failed creation is
// kept too and is not tried again.
const ThrowAwayUser &throwAwayUser()
{
    static const ThrowAwayUser user;
    return user;
}

// Each pair is a variable and the path appended to the new home to get its value. makeHome creates
// these folders and runAsUnprivilegedUser sets the variables from the same list, so an entry added
// here is covered in both places.
constexpr std::array environmentFolders {
    std::pair { "HOME", "" },
    std::pair { "XDG_CONFIG_HOME", "/.config" },
    std::pair { "XDG_DATA_HOME", "/.local/share" },
    std::pair { "XDG_CACHE_HOME", "/.cache" },
    std::pair { "XDG_RUNTIME_DIR", "/runtime" },
    std::pair { "TMPDIR", "/tmp" },
};

// The user's fresh home with its XDG folders, under the test program's own temporary root
// (the parent of its HOME), which is opened for passing through.
std::optional<std::string> makeHome(const ThrowAwayUser &user, std::string &error)
{
    namespace fs = std::filesystem;
    const char *home = std::getenv("HOME");
    const fs::path root = fs::path(home && *home ? home : "/tmp").parent_path();
    std::error_code failure;
    // This replaces the mode with 0711: the user can reach a folder below whose name it knows, but
    // cannot list the root.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, failure);
    // mkdtemp writes the chosen name over the X characters, so from here on pattern is the real
    // path of the home.
    std::string pattern = (root / "unprivileged-XXXXXX").string();
    if (failure || !::mkdtemp(pattern.data())) {
        error = "cannot make a home for the unprivileged user under " + root.string();
        return std::nullopt;
    }
    for (const auto &[variable, relative] : environmentFolders) {
        const std::string folder = pattern + relative;
        fs::create_directories(folder, failure);
        // The folder was created by root, so it is handed over here; mode 0700 then keeps it to
        // the user, which the XDG rules demand of the runtime folder.
        if (failure || ::chown(folder.c_str(), user.uid, user.gid) != 0 || ::chmod(folder.c_str(), 0700) != 0) {
            error = "cannot prepare " + folder;
            return std::nullopt;
        }
    }
    // The data folder's parent inside the home must be the user's too.
    if (::chown((pattern + "/.local").c_str(), user.uid, user.gid) != 0) {
        error = "cannot prepare " + pattern + "/.local";
        return std::nullopt;
    }
    return pattern;
}

} // namespace

void runAsUnprivilegedUser(const std::function<void()> &body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    const ThrowAwayUser &user = throwAwayUser();
    // A failing ASSERT returns from this function, and up to here neither ids nor environment have
    // changed, so nothing needs putting back.
    ASSERT_NE(user.uid, 0u) << "no unprivileged user: " << user.error;
    std::string error;
    const std::optional<std::string> home = makeHome(user, error);
    ASSERT_TRUE(home) << error;

    // Values are copied because setenv may invalidate what getenv returned, and an empty optional
    // keeps an unset variable apart from one set to nothing.
    std::vector<std::pair<const char *, std::optional<std::string>>> savedEnvironment;
    for (const auto &[variable, relative] : environmentFolders) {
        const char *value = std::getenv(variable);
        savedEnvironment.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
        ::setenv(variable, (*home + relative).c_str(), 1);
    }
    // The first getgroups call asks for the count and the second fills the list; a result of -1 is
    // raised to 0 and so gives an empty list.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    const gid_t rootGroup = ::getegid();

    // The user id goes last, because changing groups and group ids needs root. The saved user id
    // stays 0, which is what permits the way back below.
    const bool switched = ::setgroups(1, &user.otherGroup) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0
        && ::setresuid(user.uid, user.uid, 0) == 0;
    // A change of ids makes the process undumpable, which gives /proc/self to root.
    ::prctl(PR_SET_DUMPABLE, 1);
    // An ASSERT in the body returns from the body alone, so control still reaches the steps that
    // restore root.
    if (switched) {
        body();
    } else {
        ADD_FAILURE() << "cannot take the ids of user " << user.name;
    }

    // Here the user id comes first: only with it back at 0 may the group ids and the group list be
    // set. The same calls also repair a switch that stopped halfway.
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(rootGroup, rootGroup, rootGroup) != 0
        || ::setgroups(groups.size(), groups.data()) != 0) {
        // Root cannot come back: every later test would run with the wrong ids.
        std::fprintf(stderr, "cannot return to root after running as %s\n", user.name.c_str());
        std::abort();
    }
    ::prctl(PR_SET_DUMPABLE, 1);
    for (const auto &[variable, value] : savedEnvironment) {
        if (value)
            ::setenv(variable, value->c_str(), 1);
        else
            ::unsetenv(variable);
    }
    // The home belongs to the user, so it is removed once root is back; a failure to remove it
    // does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(*home, ignored);
}

bool handToUnprivilegedUser(const QString &path)
{
    if (::geteuid() != 0)
        return true;
    const ThrowAwayUser &user = throwAwayUser();
    if (user.uid == 0) {
        ADD_FAILURE() << "no unprivileged user: " << user.error;
        return false;
    }
    // System calls take the path as bytes in the file system's encoding.
    const QByteArray native = QFile::encodeName(path);
    if (::chown(native.constData(), user.uid, user.gid) != 0) {
        ADD_FAILURE() << "cannot give " << native.constData() << " to " << user.name;
        return false;
    }
    // Walks up until a folder is its own parent. For /tmp/a/mount it opens /tmp/a, then /tmp, and
    // stops at the root folder. The add option keeps the other mode bits as they are.
    for (std::filesystem::path folder = std::filesystem::path(native.toStdString()).parent_path();
         folder != folder.parent_path(); folder = folder.parent_path()) {
        std::error_code failure;
        std::filesystem::permissions(
            folder, std::filesystem::perms::others_exec, std::filesystem::perm_options::add, failure);
        if (failure) {
            ADD_FAILURE() << "cannot open " << folder << " for passing through";
            return false;
        }
    }
    return true;
}

gid_t unprivilegedUserOtherGroup()
{
    const ThrowAwayUser &user = throwAwayUser();
    // The test is marked as failed, but the function still returns, so a caller gets a value in
    // either case.
    if (user.uid == 0)
        ADD_FAILURE() << "no unprivileged user: " << user.error;
    return user.otherGroup;
}
