// The POSIX side of the operating-system services.
#include "TempDir.h"

#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "platform/Program.h"
#include "platform/Registry.h"
#include "platform/ShellOpen.h"
#include "platform/SpecialFolders.h"
#include "platform/TextEncoding.h"
#include "platform/UserName.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace lz {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable, which lets a table row ask for "unset" as well as
    // "empty". The old value is copied before the change. The name is kept as a pointer, so it
    // must outlive the object; the callers pass literals.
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
    // Only the first entry of XDG_CONFIG_DIRS counts, and an empty one falls back to /etc/xdg:
    // ":/opt/b" does not move on to /opt/b. An empty variable is the same as an unset one. With
    // neither XDG_DATA_HOME nor HOME there is no local folder to name, and the answer is an empty
    // string.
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
    // The short path shows that the empty answer above came from the length and not from the
    // folder being absent, since this one does not exist either. The two guards are undone in
    // reverse order, so the original value comes back last.
    ScopedEnv data2("XDG_DATA_HOME", shortPath.c_str());
    EXPECT_FALSE(specialFolderPath(SpecialFolder::LocalAppData).empty());
    EXPECT_FALSE(std::filesystem::exists(shortPath));
}

TEST(PosixServices, UserNameIsTheEffectiveUsersAccount) {
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // A misleading USER shows that the name comes from the account of the effective user and not
    // from the environment.
    ScopedEnv user("USER", "somebody-else");
    EXPECT_EQ(processUserName(), utf8ToUtf16(pw->pw_name));
}

TEST(PosixServices, ProgramPathIsThisExecutable) {
    const auto path = programPath();
    EXPECT_TRUE(path.is_absolute());
    // Tied to the name of the test program: renaming that target means changing this line.
    EXPECT_EQ(path.filename(), "lz_platform_tests");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(PosixServices, ProgramVersionIsStampedByTheBuild) {
    // The first three parts come from the build's macros and the fourth is fixed at 0.
    EXPECT_EQ(programVersion(),
              (FileVersion{LZ_VERSION_MAJOR, LZ_VERSION_MINOR, LZ_VERSION_PATCH, 0}));
}

// POSIX has no registry, so both roots answer with a null key and callers must be ready for it.
TEST(PosixServices, NoRegistryKeyOpens) {
    EXPECT_EQ(systemRegistry().open(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsip\\Conexiones"),
              nullptr);
    EXPECT_EQ(systemRegistry().open(RegistryRoot::CurrentUser, u"Software"), nullptr);
}

// A file that cannot be examined gives 0, which matches none of the modes expected below. The mask
// leaves the permission bits alone and drops setuid, setgid and sticky.
mode_t modeOf(const std::filesystem::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The mode a settings file gets when it is first written into the folder, with
// no umask to take bits away: what is seen is the writer's own choice.
mode_t newFileMode(const test::TempDir& dir) {
    const auto file = dir / "new.ini";
    // The umask belongs to the whole process, so it is put back straight after the write, before
    // anything is checked.
    const mode_t oldMask = umask(0);
    const bool written = writeIniString(file, u"S", u"passw", u"c2VjcmV0");
    umask(oldMask);
    EXPECT_TRUE(written);
    return modeOf(file);
}

TEST(PosixIniPermissions, NewFileIsOwnerOnlyAndExistingModeIsKept) {
    test::TempDir dir;
    EXPECT_EQ(newFileMode(dir), 0600u);

    test::writeFile(dir / "old.ini", "[S]\r\n");
    // 0644 is wider than a new file's 0600, so a writer that applied its own default to an
    // existing file would be noticed.
    ASSERT_EQ(chmod((dir / "old.ini").c_str(), 0644), 0);
    ASSERT_TRUE(writeIniString(dir / "old.ini", u"S", u"k", u"v"));
    EXPECT_EQ(modeOf(dir / "old.ini"), 0644u);
}

// The package's data folder is setgid to its group: every kiosk user of the
// group reads and rewrites the settings, and others still read nothing.
TEST(PosixIniPermissions, NewFileInAGroupSharedFolderIsTheGroups) {
    test::TempDir dir;
    // 02770 is setgid plus full access for owner and group. The folder's mode is the only thing
    // that differs from the test above, and it turns 0600 into 0660.
    ASSERT_EQ(chmod(dir.path().c_str(), 02770), 0);
    EXPECT_EQ(newFileMode(dir), 0660u);
}

TEST(PosixIniReplace, ThePreviousFileStaysAsBakWithItsMode) {
    test::TempDir dir;
    const auto file = dir / "LumbrazetalConfig.ini";
    test::writeFile(file, "[S]\r\npassw=b2xk\r\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    // Both keys go in one call, so the backup must show the file as it was before either of them.
    // 0640 is neither of the modes given to new files, which shows that it was carried over to
    // both files.
    ASSERT_TRUE(writeIniStrings(file, {{u"S", u"passw", u"bmV3"}, {u"S", u"k", u"v"}}));
    EXPECT_EQ(test::readFile(file), "[S]\r\npassw=bmV3\r\nk=v\r\n");
    const auto backup = dir / "LumbrazetalConfig.ini.bak";
    EXPECT_EQ(test::readFile(backup), "[S]\r\npassw=b2xk\r\n");
    EXPECT_EQ(modeOf(backup), 0640u);
    EXPECT_EQ(modeOf(file), 0640u);
    // Nothing else is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Files of this process cannot grow past the given size while it lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, because its default action would end the process; with it ignored,
    // an oversized write fails with an error instead. Only the soft limit is lowered: an ordinary
    // user may raise that again up to the hard limit, and the destructor depends on it.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes before the handler, so at no moment is the low limit in force with the
        // signal able to kill the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(PosixIniReplace, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    const std::string old = "[S]\r\na=1\r\n";
    // Each row makes the write fail for a different reason, with prepare altering the file after
    // it has been filled. The full disk is imitated by the size limit instead, so its prepare does
    // nothing.
    const struct {
        const char* name;
        void (*prepare)(const std::filesystem::path& file);
        bool fullDisk;
    } cases[] = {
        {"full disk", [](const std::filesystem::path&) {}, true},
        {"read-only file", [](const std::filesystem::path& f) { chmod(f.c_str(), 0444); }, false},
        {"folder in its place",
         [](const std::filesystem::path& f) {
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir / "a.ini";
        test::writeFile(file, old);
        c.prepare(file);
        // The first value would fit within the 1000-byte limit and the 4000-character one cannot,
        // so the failure comes in a batch that has one harmless change in it. That change must not
        // show in the file either.
        const std::vector<IniWrite> writes = {{u"S", u"a", u"2"},
                                              {u"S", u"big", std::u16string(4000, u'v')}};
        bool written = true;
        {
            // The limit ends with this block, because it holds for every file of the process,
            // including any report the test framework writes. The optional lets the other rows run
            // without it.
            std::optional<FileSizeLimit> limit;
            if (c.fullDisk) {
                limit.emplace(1000);
            }
            written = static_cast<bool>(writeIniStrings(file, writes));
        }
        EXPECT_FALSE(written);
        // In the folder row there is no file left to compare.
        if (std::filesystem::is_regular_file(file)) {
            EXPECT_EQ(test::readFile(file), old);
        }
        // No temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        // The full-disk row stays out because its limit has been lifted by now.
        if (!c.fullDisk) {
            // One key at a time fares the same.
            EXPECT_FALSE(writeIniString(file, u"S", u"a", u"3"));
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        }
    }
}

// A recorder that writes each argument it got on a line of its own, then the
// signals it started with blocked, then renames its record into place. The
// mask is read with the shell's builtins alone: a shell waiting for a command
// it started (grep) blocks every signal meanwhile, which a command reading the
// shell's status then sees instead of the mask it started with.
std::filesystem::path recorder(const test::TempDir& dir, const std::string& name,
                               const std::filesystem::path& record) {
    const auto script = dir / name;
    // The record is built under a temporary name and renamed when complete, so whoever waits for
    // the final name never reads half of it. The quotes keep a path with blanks in one piece for
    // the shell.
    const std::string temp = "\"" + record.string() + ".tmp\"";
    test::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + temp +
                                "\nwhile read -r line; do case \"$line\" in SigBlk*) printf "
                                "'%s\\n' \"$line\";; esac; done < /proc/$$/status >> " +
                                temp + "\nmv " + temp + " \"" + record.string() + "\"\n");
    // The script is started as a program, so it needs the execute bit.
    EXPECT_EQ(chmod(script.c_str(), 0700), 0);
    return script;
}

// The opener runs on its own after shellOpen returns, so its record is polled for: at most 1000
// times 10 ms, about 10 seconds.
bool awaitFile(const std::filesystem::path& file) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(file);
}

// Puts the default opener back even when an assertion leaves the test early. Without it, later
// tests would start a script whose folder is already gone.
struct OpenerReset {
    ~OpenerReset() { setShellOpener("xdg-open"); }
};

// The opener gets the address as one argument, untouched, and starts with no
// signal blocked, although the program blocks its end signals in every thread.
TEST(PosixFileInPlace, AReadStopsAtItsLimitAndATouchLeavesALinksTargetAlone) {
    test::TempDir dir;
    const auto file = dir / "foto";
    test::writeFile(file, std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass at 1000. At 999 the result is empty and not the
    // first 999 bytes, so a caller never mistakes a part for the whole.
    EXPECT_EQ(1000u, readFileInPlace(file, 1000).value_or("").size());
    EXPECT_FALSE(readFileInPlace(file, 999));

    struct stat before {};
    ASSERT_EQ(0, ::lstat(file.c_str(), &before));
    // Access time first, then modification time, both set to a fixed moment long past so that a
    // touch shows. The file's real time was saved above as the mark to compare with.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), old, 0));
    const auto link = dir / "enlace";
    std::filesystem::create_symlink(file, link);
    // Touching through a link must report failure, and the target must still have the old time
    // afterwards.
    EXPECT_NE(0, touchInPlace(link));
    struct stat after {};
    ASSERT_EQ(0, ::stat(file.c_str(), &after));
    EXPECT_EQ(1000000000, after.st_mtim.tv_sec);
    EXPECT_EQ(0, touchInPlace(file));
    ASSERT_EQ(0, ::stat(file.c_str(), &after));
    // A touch that did nothing would leave 1000000000, far below the time the file was created.
    EXPECT_GE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(PosixShellOpen, TheAddressReachesTheOpenerAsOneArgumentWithNoSignalBlocked) {
    test::TempDir dir;
    const auto record = dir / "args";
    const OpenerReset reset;
    setShellOpener(recorder(dir, "opener", record).string());

    sigset_t end, old;
    sigemptyset(&end);
    sigaddset(&end, SIGTERM);
    sigaddset(&end, SIGINT);
    // A started program inherits the signal mask. If shellOpen passed this one on, the record
    // would show bits 1 and 14 for SIGINT (2) and SIGTERM (15), that is 4002 at the end instead of
    // zeros.
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &end, &old));
    // The blank, semicolon, command substitution and ampersand would each be split or acted on by
    // a shell. The recorder prints one line per argument, so a divided address would give more
    // lines than expected.
    const std::u16string address = u"https://www.example/a b;$(touch x)&c=ñ";
    const bool opened = shellOpen(address);
    // Unblocked before the assertions, so a failing one cannot leave the mask on for the tests
    // that follow.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(awaitFile(record));
    EXPECT_EQ(test::readFile(record), utf16ToUtf8(address) + "\nSigBlk:\t0000000000000000\n");
    // Where the file would appear if a shell had carried out $(touch x).
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

// No variable of the environment chooses what the program starts.
TEST(PosixShellOpen, TheEnvironmentDoesNotReplaceTheOpener) {
    test::TempDir dir;
    const OpenerReset reset;
    setShellOpener(recorder(dir, "chosen", dir / "chosen.txt").string());
    // The planted script is a working opener too, so if the variable had any say its record would
    // appear. The temporary path lasts until the end of this statement, which is enough because
    // setenv copies the value.
    ScopedEnv env("LZ_SHELL_OPENER", recorder(dir, "planted", dir / "planted.txt").c_str());
    ASSERT_TRUE(shellOpen(u"https://www.example"));
    ASSERT_TRUE(awaitFile(dir / "chosen.txt"));
    // Looked at only after the chosen opener's record has appeared, so the start has already taken
    // place.
    EXPECT_FALSE(std::filesystem::exists(dir / "planted.txt"));
}

TEST(PosixShellOpen, AMissingOpenerOrAnEmptyAddressIsReported) {
    const OpenerReset reset;
    setShellOpener("/nonexistent/opener");
    // A program that cannot be started must come back as false, even though the opener otherwise
    // runs on separately.
    EXPECT_FALSE(shellOpen(u"https://www.example"));
    EXPECT_FALSE(shellOpen(u""));
}

} // namespace
} // namespace lz
