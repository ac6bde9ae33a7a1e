#include "db/ClientLibrary.h"

#include "tests/connect/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using lz::db::ClientLibrary;
using lz::db::ClientSearch;

namespace {

#ifdef _WIN32
const fs::path LibraryName = L"fbclient.dll";
#else
const fs::path LibraryName = "libfbclient.so.2";
#endif

// None leaves the folder empty, Current copies a client that can be used, and Old one that must be
// refused as older than Firebird 3.
enum class Client { None, Current, Old };

// Goes through UTF-16, so folder names outside the local code page survive, and with native
// separators, so the path matches the one in a problem text.
fs::path u16path(const QString& s) {
    return fs::path(QDir::toNativeSeparators(s).toStdU16String());
}
QString text(const fs::path& p) {
    return QString::fromStdU16String(p.u16string());
}

// A folder that holds a stand-in client of the given kind, or none.
class ClientFolder {
public:
    // The copy takes the real library name, because the search looks for that name in a folder.
    explicit ClientFolder(Client client) {
        if (client != Client::None) {
            fs::copy_file(client == Client::Current ? LZ_STANDIN_CLIENT_3 : LZ_STANDIN_CLIENT_OLD,
                          library());
        }
    }
    fs::path path() const { return u16path(m_dir.path()); }
    fs::path library() const { return path() / LibraryName; }

private:
    // Deletes the folder together with the copied library when the object goes.
    QTemporaryDir m_dir;
};

// Asks whether both paths lead to the same file, so a different spelling of a path does not
// matter. A missing file or an empty path gives false instead of an exception.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The library is taken from the first place that holds one that loads, and a
// client older than Firebird 3 found first is reported, not passed over.
struct PlacesCase {
    const char* name;
    std::vector<Client> places;
    // Index of the place whose library is loaded, or nothing.
    std::optional<std::size_t> loaded;
    // Index of the place named as an old client, or nothing.
    std::optional<std::size_t> old;
};

// Makes a failing test print the case's name instead of the bytes of the struct.
void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.name; }

class ClientPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(ClientPlaces, LoadsFromTheFirstPlaceWithAClientOrSaysWhatIsMissing) {
    const PlacesCase& c = GetParam();
    // The folders are declared before the library, so they are removed after it has been
    // destroyed.
    std::vector<std::unique_ptr<ClientFolder>> folders;
    ClientSearch search;
    for (Client kind : c.places) {
        folders.push_back(std::make_unique<ClientFolder>(kind));
        search.places.push_back(folders.back()->library());
    }
    const ClientLibrary library(search);
    // The three outcomes exclude one another: a library loaded, an old client named, or a list of
    // the places tried.
    if (c.loaded) {
        ASSERT_NE(library.masterEntry(), nullptr) << library.problem().toStdString();
        EXPECT_TRUE(sameFile(library.file(), search.places[*c.loaded])) << library.file();
        EXPECT_TRUE(library.problem().isEmpty());
        return;
    }
    EXPECT_EQ(library.masterEntry(), nullptr);
    const QString problem = library.problem();
    if (c.old) {
        EXPECT_TRUE(problem.contains(QStringLiteral("anterior a Firebird 3")))
            << problem.toStdString();
        EXPECT_TRUE(problem.contains(text(search.places[*c.old]))) << problem.toStdString();
        // The text also names the entry point that the client lacks, the one Firebird 3
        // introduced.
        EXPECT_TRUE(problem.contains(QStringLiteral("fb_get_master_interface")));
    } else {
        EXPECT_TRUE(problem.startsWith(QStringLiteral("Falta el cliente de Firebird")))
            << problem.toStdString();
        // A place left out of the text would be one the operator does not know to check.
        for (const fs::path& place : search.places)
            EXPECT_TRUE(problem.contains(text(place))) << problem.toStdString();
    }
}

// In OldClientFoundFirstIsReported the search passes the empty place 0 and stops at the old client
// in place 1, although place 2 holds a usable one. No library is loaded and the text names place
// 1.
INSTANTIATE_TEST_SUITE_P(
    Search, ClientPlaces,
    ::testing::Values(
        PlacesCase{"FirstPlaceWins", {Client::Current, Client::Current}, 0, {}},
        PlacesCase{"MissingPlaceIsPassedOver", {Client::None, Client::Current}, 1, {}},
        PlacesCase{
            "OldClientFoundFirstIsReported", {Client::None, Client::Old, Client::Current}, {}, 1},
        PlacesCase{"NoneFoundListsEveryPlace", {Client::None, Client::None}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef _WIN32

const std::u16string InstancesKey = u"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";

// Beside the program, then the installation the registry names, then the
// system's search path (PATH).
struct WindowsCase {
    const char* name;
    Client besideProgram;
    // Nothing: the registry names no installation.
    std::optional<Client> installation;
    Client onPath;
    // NoPlace stands for a search that ends without a library.
    enum Place { Program, Installation, Path, NoPlace } loadedFrom;
};

void PrintTo(const WindowsCase& c, std::ostream* os) { *os << c.name; }

class WindowsSearch : public ::testing::TestWithParam<WindowsCase> {};

// Puts a folder first on the process's PATH for as long as it lives.
class PathFirst {
public:
    // An environment variable on Windows holds at most 32767 characters, so the buffer takes the
    // whole PATH with its final null. The folder goes in front, ahead of any client already
    // installed on the machine.
    explicit PathFirst(const fs::path& folder) {
        std::vector<wchar_t> old(32768);
        const DWORD n = GetEnvironmentVariableW(L"PATH", old.data(), DWORD(old.size()));
        m_old.assign(old.data(), n);
        SetEnvironmentVariableW(L"PATH", (folder.wstring() + L";" + m_old).c_str());
    }
    // Puts the old value back, so the next case does not search a folder that has been deleted.
    ~PathFirst() { SetEnvironmentVariableW(L"PATH", m_old.c_str()); }

private:
    std::wstring m_old;
};

TEST_P(WindowsSearch, LooksBesideTheProgramThenInTheRegisteredInstallationThenOnThePath) {
    const WindowsCase& c = GetParam();
    // All three folders exist in every case, and an empty one stands for a place without a client.
    const ClientFolder program(c.besideProgram);
    const ClientFolder installation(c.installation.value_or(Client::None));
    const ClientFolder onPath(c.onPath);
    const PathFirst path(onPath.path());
    // A registry in memory keeps a Firebird installed on the machine from changing the result.
    lz::test::MemoryRegistry registry;
    // An empty optional writes nothing, which differs from a registered folder without a client:
    // the problem text is another one.
    if (c.installation)
        registry.set(lz::RegistryRoot::LocalMachine, InstancesKey, u"DefaultInstance",
                     installation.path().u16string() + u"\\");

    const ClientSearch search = lz::db::clientSearch(program.path(), registry);
    EXPECT_EQ(search.installationListed, c.installation.has_value());
    // Held in an optional so that it can be destroyed before the end of the test.
    std::optional<ClientLibrary> library(std::in_place, search);
    // Problem and file are copied out first, because the library is gone when they are checked.
    const QString problem = library->problem();
    const fs::path loaded = library->file();
    // Windows does not delete a library file while it is loaded, so the temporary folders could
    // not be removed.
    library.reset(); // before the folders go

    switch (c.loadedFrom) {
    case WindowsCase::Program:
        EXPECT_TRUE(sameFile(loaded, program.library())) << loaded;
        break;
    case WindowsCase::Installation:
        EXPECT_TRUE(sameFile(loaded, installation.library())) << loaded;
        break;
    case WindowsCase::Path:
        EXPECT_TRUE(sameFile(loaded, onPath.library())) << loaded;
        break;
    // The text must name the program's folder and the search path, and then either the registered
    // folder or the fact that none is registered.
    case WindowsCase::NoPlace:
        EXPECT_TRUE(loaded.empty()) << loaded;
        EXPECT_TRUE(problem.contains(text(program.library()))) << problem.toStdString();
        EXPECT_TRUE(
            problem.contains(QStringLiteral("la ruta de búsqueda del sistema (fbclient.dll)")))
            << problem.toStdString();
        if (c.installation)
            EXPECT_TRUE(problem.contains(text(installation.library()))) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(
                QStringLiteral("el registro de Windows no indica ninguna instalación de Firebird")))
                << problem.toStdString();
        break;
    }
}

// The first three cases take the winning place away one by one, while the places behind it still
// hold a client, so the order itself is tested. The last two find nothing, with and without a
// registered installation.
INSTANTIATE_TEST_SUITE_P(
    Order, WindowsSearch,
    ::testing::Values(WindowsCase{"BesideTheProgramFirst", Client::Current, Client::Current,
                                  Client::Current, WindowsCase::Program},
                      WindowsCase{"RegisteredInstallationNext", Client::None, Client::Current,
                                  Client::Current, WindowsCase::Installation},
                      WindowsCase{"SearchPathLast", Client::None, std::nullopt, Client::Current,
                                  WindowsCase::Path},
                      WindowsCase{"RegisteredInstallationWithoutClient", Client::None, Client::None,
                                  Client::None, WindowsCase::NoPlace},
                      WindowsCase{"NothingRegisteredNothingFound", Client::None, std::nullopt,
                                  Client::None, WindowsCase::NoPlace}),
    [](const auto& info) { return std::string(info.param.name); });

// A client planted in the current directory (the working folder of a shortcut,
// the data folder anyone may write) is not loaded by the search for a bare
// name, which the system's own search would load.
TEST(ClientSearchWindows, TheSystemsSearchSkipsTheCurrentDirectory) {
    const ClientFolder planted(Client::Current);
    // The current directory belongs to the whole process and has to be put back for the tests that
    // follow.
    const fs::path previous = fs::current_path();
    fs::current_path(planted.path());
    // The bare name is searched for while the planted folder is current. The temporary library is
    // released at the end of this statement, so it cannot influence the next load.
    const fs::path ours = ClientLibrary(ClientSearch{{LibraryName}, false}).file();
    fs::path systems;
    // The control: the system's own search for the same name does find the planted file, which
    // shows that the empty result above comes from the narrowed search.
    if (const HMODULE module = LoadLibraryW(LibraryName.c_str())) {
        std::vector<wchar_t> name(MAX_PATH);
        systems = std::wstring(name.data(), GetModuleFileNameW(module, name.data(), MAX_PATH));
        FreeLibrary(module);
    }
    // Put back before the checks and before the planted folder is removed, as Windows does not
    // delete a directory in use as the current one.
    fs::current_path(previous);

    EXPECT_TRUE(ours.empty()) << ours;
    EXPECT_TRUE(sameFile(systems, planted.library())) << "the check shows nothing: " << systems;
}

// A client given by its full path still loads with the narrowed search for its
// own imports (its folder, the program's, the system's).
TEST(ClientSearchWindows, AClientByItsFullPathLoadsWithTheNarrowedSearch) {
    const ClientFolder client(Client::Current);
    const ClientSearch byPath{{client.library()}, false};
    const ClientLibrary library(byPath);
    EXPECT_NE(library.masterEntry(), nullptr) << library.problem().toStdString();
    EXPECT_TRUE(sameFile(library.file(), client.library())) << library.file();
}

// The installation's folder is read from the program's own view of the
// machine's registry, where a 64-bit Firebird records it.
TEST(ClientSearchRegistry, ReadsTheInstallationFromTheMachinesRegistry) {
    const ClientFolder installation(Client::Current);
    HKEY key = nullptr;
    // Writes to the machine's part of the registry, so the test needs the rights for it; without
    // them it stops here.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              reinterpret_cast<const wchar_t*>(InstancesKey.c_str()), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The value ends in a backslash, so the search has to join folder and file name correctly in
    // that form.
    const std::wstring folder = installation.path().wstring() + L"\\";
    // The size is in bytes and includes the final null, as REG_SZ expects.
    RegSetValueExW(key, L"DefaultInstance", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    const ClientFolder program(Client::None);
    const ClientSearch search = lz::db::clientSearch(program.path(), lz::nativeRegistry());
    // The value is removed before the first check, so a failure below does not leave it behind.
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(InstancesKey.c_str()),
                       L"DefaultInstance");

    // Program folder, registered installation, search path: the installation is the second, at
    // index 1.
    ASSERT_EQ(search.places.size(), 3u);
    EXPECT_TRUE(sameFile(search.places[1], installation.library())) << search.places[1];
}

#else

// POSIX has one place: the loader's own search, which finds the installed client.
TEST(ClientSearchPosix, LoadsTheSystemsClient) {
    // The program folder given here does not exist and must not appear in the list.
    const ClientSearch search = lz::db::clientSearch("/nonexistent", lz::nativeRegistry());
    ASSERT_EQ(search.places, std::vector<fs::path>{LibraryName});
    const ClientLibrary library(search);
    EXPECT_NE(library.masterEntry(), nullptr) << library.problem().toStdString();
}

#endif

} // namespace
