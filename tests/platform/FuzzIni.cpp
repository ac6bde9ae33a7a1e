// libFuzzer target: any bytes as an INI file. Reading must not fail, and a write
// must make the written key read back while leaving other keys as they were.
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path fuzzFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("lz-fuzz-ini-" + std::to_string(::getpid()) + ".ini");
    return file;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto beforeA = lz::readIniValue(file, u"S", u"a");
    const auto beforeT = lz::readIniValue(file, u"T", u"k");
    const auto k = lz::readIniString(file, u"s", u"K", u"default");
    check(k.size() <= lz::profileValueLimit, "value limit");

    check(lz::writeIniString(file, u"S", u"k", u"v\u00f1"), "write accepted");
    check(lz::readIniValue(file, u"S", u"k") == std::u16string(u"v\u00f1"),
          "written key reads back");
    check(lz::readIniValue(file, u"S", u"a") == beforeA, "other key of the section unchanged");
    check(lz::readIniValue(file, u"T", u"k") == beforeT, "key of another section unchanged");
    std::filesystem::remove(file);
    return 0;
}
