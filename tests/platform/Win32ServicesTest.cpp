// The Win32 side of the operating-system services, run under Wine in CI.
#include "platform/ProfileString.h"
#include "platform/Program.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "platform/UserName.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace lz {
namespace {

// A key tree the test writes under HKLM\SOFTWARE or HKCU\Software through the
// given registry view, deleted afterwards.
class ScratchKey {
public:
    // Only picks a name; the key comes into being with the first set. The random number keeps runs
    // on one machine from meeting in the same key.
    ScratchKey(HKEY root, const std::wstring& parent, REGSAM view)
        : m_root(root), m_parent(parent), m_view(view),
          m_name(L"LumbrazetalTest" + std::to_wstring(std::random_device{}())) {}
    // The parent is opened through the same view the values were written in, since in the other
    // view of HKLM\SOFTWARE the name would not be found and the keys would stay. The tree call
    // takes the subkeys along, and its result is ignored, as there may be nothing to delete.
    ~ScratchKey() {
        HKEY parent = nullptr;
        if (RegOpenKeyExW(m_root, m_parent.c_str(), 0, KEY_ALL_ACCESS | m_view, &parent) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(parent, m_name.c_str());
            RegCloseKey(parent);
        }
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    // For the sub key "Conexiones\Local" this gives parent, test name and sub key joined by
    // backslashes. An empty sub names the scratch key itself, with no backslash at the end.
    std::wstring path(const std::wstring& sub = L"") const {
        return m_parent + L"\\" + m_name + (sub.empty() ? L"" : L"\\" + sub);
    }
    // On Windows wchar_t is a 16-bit UTF-16 unit, so copying unit by unit keeps letters such as ñ
    // intact.
    std::u16string path16(const std::wstring& sub = L"") const {
        const std::wstring p = path(sub);
        return std::u16string(p.begin(), p.end());
    }

    // RegCreateKeyExW makes any missing keys on the way and opens the key if it exists, so several
    // values can go into one key in turn. The ASSERT macros leave only this function, which must
    // return void for them; the calling test runs on with the failure recorded.
    void set(const std::wstring& sub, const std::wstring& name, DWORD type, const void* data,
             DWORD size) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(m_root, path(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | m_view,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The registry counts bytes and stores the closing zero too: "SRV" is (3 + 1) * 2 = 8 bytes.
    void setText(const std::wstring& sub, const std::wstring& name, const std::wstring& text,
                 DWORD type = REG_SZ) const {
        set(sub, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void setDword(const std::wstring& sub, const std::wstring& name, DWORD value) const {
        set(sub, name, REG_DWORD, &value, sizeof value);
    }

private:
    HKEY m_root;
    std::wstring m_parent;
    REGSAM m_view;
    std::wstring m_name;
};

TEST(Win32Registry, ReadsValuesWrittenThroughThe32BitView) {
    ScratchKey scratch(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_WOW64_32KEY);
    scratch.setText(L"Conexiones\\Local", L"Nombre del servidor", L"SRV");
    scratch.setDword(L"Conexiones\\Local", L"Protocolo", 1);
    scratch.setText(L"Conexiones\\Local", L"Directorio de datos", L"D:\\Datos Año\\");
    scratch.setText(L"Conexiones\\Local", L"Expandable", L"%TEMP%\\x", REG_EXPAND_SZ);
    // Larger than 32 bits can hold. A reader that kept only the low half would give 705032704 in
    // place of 5000000000.
    const unsigned long long big = 5000000000ULL;
    scratch.set(L"Conexiones\\Local", L"Quad", REG_QWORD, &big, sizeof big);
    scratch.setText(L"Conexiones\\Remota", L"Protocolo", L"1");
    scratch.setText(L"Conexiones\\Tercera", L"x", L"");

    const auto key =
        systemRegistry().open(RegistryRoot::LocalMachine, scratch.path16(L"Conexiones\\Local"));
    // Stops the test here, because the lines below would otherwise go through a null pointer.
    ASSERT_NE(key, nullptr);
    // Asked for in lower case though written with a capital N: value names in the registry ignore
    // case.
    EXPECT_EQ(key->readText(u"nombre del servidor"), u"SRV");
    EXPECT_EQ(key->readText(u"Directorio de datos"), u"D:\\Datos Año\\");
    // A number can be read both ways, as decimal text and as an integer. The reverse does not
    // hold: text is no integer, not even the "1" stored under Remota.
    EXPECT_EQ(key->readText(u"Protocolo"), u"1");
    EXPECT_EQ(key->readInteger(u"Protocolo"), 1);
    EXPECT_EQ(key->readText(u"Expandable"), u"%TEMP%\\x") << "stored text, not expanded";
    EXPECT_EQ(key->readText(u"Quad"), u"5000000000");
    EXPECT_EQ(key->readText(u"Missing"), std::nullopt);
    EXPECT_EQ(key->readInteger(u"Missing"), std::nullopt);
    EXPECT_EQ(key->readInteger(u"Nombre del servidor"), std::nullopt);

    const auto remote =
        systemRegistry().open(RegistryRoot::LocalMachine, scratch.path16(L"Conexiones\\Remota"));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->readInteger(u"Protocolo"), std::nullopt) << "text is not an integer value";

    const auto list =
        systemRegistry().open(RegistryRoot::LocalMachine, scratch.path16(L"Conexiones"));
    ASSERT_NE(list, nullptr);
    // Only the direct children, by bare name and without the path above them. Comparing vectors
    // makes the order part of the check.
    EXPECT_EQ(list->subkeyNames(), (std::vector<std::u16string>{u"Local", u"Remota", u"Tercera"}));
    // A key that does not exist gives null, which callers have to test for before reading.
    EXPECT_EQ(systemRegistry().open(RegistryRoot::LocalMachine, scratch.path16(L"Nada")), nullptr);
}

TEST(Win32Registry, DoesNotSeeTheMachines64BitView) {
    // HKLM\SOFTWARE has separate contents for the two views, so a key made through the 64-bit one
    // must stay unseen. The value goes straight into the scratch key, so the path opened below is
    // one that does exist in that view.
    ScratchKey only64(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_WOW64_64KEY);
    only64.setText(L"", L"v", L"64");
    EXPECT_EQ(systemRegistry().open(RegistryRoot::LocalMachine, only64.path16()), nullptr);
}

TEST(Win32Registry, ReadsTheCurrentUsersKeys) {
    ScratchKey scratch(HKEY_CURRENT_USER, L"Software", KEY_WOW64_32KEY);
    scratch.setText(L"Barra Microsip", L"Usuario", L"CAJERO");
    scratch.setText(L"Barra Microsip", L"Conexión", L"Local");
    const auto key =
        systemRegistry().open(RegistryRoot::CurrentUser, scratch.path16(L"Barra Microsip"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->readText(u"Usuario"), u"CAJERO");
    EXPECT_EQ(key->readText(u"Conexión"), u"Local");
    // The same path under the other root must not open, which shows that the root argument decides
    // where the search starts.
    EXPECT_EQ(systemRegistry().open(RegistryRoot::LocalMachine, scratch.path16(L"Barra Microsip")),
              nullptr);
}

TEST(Win32ProfileString, TellsAnEmptyValueFromAnAbsentKey) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("lz-profile-" + std::to_string(std::random_device{}()) + ".ini");
    {
        // The inner block closes the stream, so the bytes are on disk before the first lookup.
        std::ofstream out(file, std::ios::binary);
        out << "[S]\r\nempty=\r\nquoted=\"\"\r\nnovalue\r\n";
    }
    // An empty value is an optional holding "", an absent key is nullopt. A pair of quotes with
    // nothing between them counts as empty, while a name with no equals sign counts as absent,
    // just as a missing key or section does.
    EXPECT_EQ(readProfileValue(file, u"S", u"empty"), u"");
    EXPECT_EQ(readProfileValue(file, u"S", u"quoted"), u"");
    EXPECT_EQ(readProfileValue(file, u"S", u"novalue"), std::nullopt);
    EXPECT_EQ(readProfileValue(file, u"S", u"missing"), std::nullopt);
    EXPECT_EQ(readProfileValue(file, u"T", u"empty"), std::nullopt);
    // Reached even when a check above fails, because they are all EXPECT and do not leave the
    // test.
    std::filesystem::remove(file);
}

TEST(Win32Services, SpecialFoldersAreExistingFolders) {
    for (const auto folder : {SpecialFolder::CommonAppData, SpecialFolder::LocalAppData}) {
        const std::u16string path = specialFolderPath(folder);
        // Has to stop the round, since back() on an empty string is undefined.
        ASSERT_FALSE(path.empty());
        EXPECT_LE(path.size(), 260u);
        // Code that joins a name to this path has to add the separator itself.
        EXPECT_NE(path.back(), u'\\');
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path)));
    }
    EXPECT_NE(specialFolderPath(SpecialFolder::CommonAppData),
              specialFolderPath(SpecialFolder::LocalAppData));
}

TEST(Win32Services, UserNameIsNotEmpty) {
    const std::u16string name = processUserName();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 254u);
}

TEST(Win32Services, ProgramPathAndVersionRecord) {
    const auto path = programPath();
    EXPECT_TRUE(path.is_absolute());
    // Ties the test to the name of its executable, so renaming that target means changing this
    // line too.
    EXPECT_EQ(path.filename(), "lz_platform_tests.exe");
    // The test executable carries the program's version record, made 1.2.3.4.
    EXPECT_EQ(programVersion(), (FileVersion{1, 2, 3, 4}));
}

} // namespace
} // namespace lz
