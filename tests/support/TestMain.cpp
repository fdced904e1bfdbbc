// The main() of every test program. Each process gets a home of its own (HOME, the XDG folders
// and TMPDIR in a fresh temporary folder), so tests that ctest runs in parallel never share
// settings, trash or temporary files, and nothing touches the real user's files.
#include "app/LanguageManager.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string makeIsolatedHome()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvalent-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    const std::string root = pattern;
    const auto make = [&](const char *variable, const std::string &relative) {
        const std::string path = root + "/" + relative;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv(variable, path.c_str(), 1);
    };
    make("HOME", "home");
    make("XDG_CONFIG_HOME", "home/.config");
    make("XDG_DATA_HOME", "home/.local/share");
    make("XDG_CACHE_HOME", "home/.cache");
    make("XDG_RUNTIME_DIR", "runtime");
    make("TMPDIR", "tmp");
    return root;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string root = makeIsolatedHome();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "C.UTF-8", 0);
    QApplication app(argc, argv);
    Settings::configureApplication();
    // In English as the app starts in it: counted texts take their singular and plural forms.
    LanguageManager::installTranslator(app, QStringLiteral("en"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!std::getenv("CORVALENT_KEEP_TEST_HOME")) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    return result;
}
