// read-profile-string FILE SECTION KEY: prints, as UTF-8, what Windows' own
// GetPrivateProfileStringW reads for the key, so a test can check that a file
// the program saved reads back the Windows way; exits 1 when the key is absent.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: read-profile-string FILE SECTION KEY\n", stderr);
        return 2;
    }
    // A default no saved value can hold tells an absent key from an empty one.
    const wchar_t* absent = L"\x1F";
    wchar_t value[4096];
    const DWORD length = GetPrivateProfileStringW(argv[2], argv[3], absent, value, 4096, argv[1]);
    if (length == 1 && value[0] == absent[0])
        return 1;
    const std::string text = utf8(value, static_cast<int>(length));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
