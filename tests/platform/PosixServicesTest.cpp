// The POSIX side of the operating-system services.
#include "TempDir.h"

#include "platform/IniFile.h"
#include "platform/Program.h"
#include "platform/Registry.h"
#include "platform/ShellOpen.h"
#include "platform/SpecialFolders.h"
#include "platform/TextEncoding.h"
#include "platform/UserName.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <string>

namespace lz {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = getenv(name)) {
            m_old = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(PosixSpecialFolders, MapToXdgPlaces) {
    struct Case {
        const char* configDirs;
        const char* dataHome;
        const char* home;
        std::u16string common;
        std::u16string local;
    };
    const Case cases[] = {
        {"/opt/a:/opt/b", "/data/home", "/home/u", u"/opt/a", u"/data/home"},
        {nullptr, nullptr, "/home/u", u"/etc/xdg", u"/home/u/.local/share"},
        {"", "", "/home/u", u"/etc/xdg", u"/home/u/.local/share"},
        {":/opt/b", nullptr, nullptr, u"/etc/xdg", u""},
    };
    for (const Case& c : cases) {
        ScopedEnv config("XDG_CONFIG_DIRS", c.configDirs);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(specialFolderPath(SpecialFolder::CommonAppData), c.common);
        EXPECT_EQ(specialFolderPath(SpecialFolder::LocalAppData), c.local);
    }
}

TEST(PosixSpecialFolders, OverLongPathIsEmptyAndNothingIsCreated) {
    test::TempDir dir;
    const std::string longPath = (dir.path() / std::string(300, 'd')).string();
    ScopedEnv data("XDG_DATA_HOME", longPath.c_str());
    EXPECT_EQ(specialFolderPath(SpecialFolder::LocalAppData), u"");
    const std::string shortPath = (dir.path() / "never").string();
    ScopedEnv data2("XDG_DATA_HOME", shortPath.c_str());
    EXPECT_FALSE(specialFolderPath(SpecialFolder::LocalAppData).empty());
    EXPECT_FALSE(std::filesystem::exists(shortPath));
}

TEST(PosixServices, UserNameIsTheEffectiveUsersAccount) {
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    ScopedEnv user("USER", "somebody-else");
    EXPECT_EQ(processUserName(), utf8ToUtf16(pw->pw_name));
}

TEST(PosixServices, ProgramPathIsThisExecutable) {
    const auto path = programPath();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "lz_platform_tests");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(PosixServices, ProgramVersionIsStampedByTheBuild) {
    EXPECT_EQ(programVersion(),
              (FileVersion{LZ_VERSION_MAJOR, LZ_VERSION_MINOR, LZ_VERSION_PATCH, 0}));
}

TEST(PosixServices, NoRegistryKeyOpens) {
    EXPECT_EQ(systemRegistry().open(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsip\\Conexiones"),
              nullptr);
    EXPECT_EQ(systemRegistry().open(RegistryRoot::CurrentUser, u"Software"), nullptr);
}

TEST(PosixIniPermissions, NewFileIsOwnerOnlyAndExistingModeIsKept) {
    test::TempDir dir;
    const mode_t oldMask = umask(0);
    ASSERT_TRUE(writeIniString(dir / "new.ini", u"S", u"passw", u"c2VjcmV0"));
    umask(oldMask);
    struct stat st {};
    ASSERT_EQ(stat((dir / "new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    test::writeFile(dir / "old.ini", "[S]\r\n");
    ASSERT_EQ(chmod((dir / "old.ini").c_str(), 0644), 0);
    ASSERT_TRUE(writeIniString(dir / "old.ini", u"S", u"k", u"v"));
    ASSERT_EQ(stat((dir / "old.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(PosixShellOpen, TheAddressReachesTheOpenerAsOneArgumentUntouched) {
    test::TempDir dir;
    const auto recorder = dir / "opener";
    const auto record = dir / "args";
    // The recorder writes each argument it got on a line of its own.
    test::writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                  record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" +
                                  record.string() + "\"\n");
    ASSERT_EQ(chmod(recorder.c_str(), 0700), 0);
    ScopedEnv env("LZ_SHELL_OPENER", recorder.c_str());

    const std::u16string address = u"http://www.example/a b;$(touch x)&c=ñ";
    ASSERT_TRUE(shellOpen(address));
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::readFile(record), utf16ToUtf8(address) + "\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

TEST(PosixShellOpen, AMissingOpenerOrAnEmptyAddressIsReported) {
    ScopedEnv env("LZ_SHELL_OPENER", "/nonexistent/opener");
    EXPECT_FALSE(shellOpen(u"www.example"));
    EXPECT_FALSE(shellOpen(u""));
}

} // namespace
} // namespace lz
