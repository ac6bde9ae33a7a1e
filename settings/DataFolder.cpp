/*
 * Finds the folder for the program's data in two steps: it gathers the facts of this process, then
 * applies a rule that only looks at those facts. Nothing is cached, so each dataFolder() call asks
 * the file system again.
 */
#include "settings/DataFolder.h"

#include "platform/Program.h"
#include "platform/SpecialFolders.h"
#include "settings/ArchivoConfig.h"

#include <system_error>

#ifndef LZ_INSTALL_BINDIR
// When the build defines no folder this is empty, and a Linux copy then counts as not installed.
#define LZ_INSTALL_BINDIR ""
#endif
#ifndef LZ_INSTALL_DATADIR
#define LZ_INSTALL_DATADIR ""
#endif

namespace lz {

std::filesystem::path chooseDataFolder(const DataFolderFacts& facts) {
    if (facts.settingsBesideProgram || facts.installedFolder.empty())
        return facts.programFolder;
    return facts.installedFolder;
}

std::filesystem::path installedDataFolder(const std::filesystem::path& programFolder) {
#ifdef _WIN32
    (void)programFolder;
    const std::u16string common = specialFolderPath(SpecialFolder::CommonAppData);
    if (common.empty())
        return {};
    return std::filesystem::path(common) / u"Lumbrazetal";
#else
    const std::filesystem::path bindir = LZ_INSTALL_BINDIR;
    const std::filesystem::path datadir = LZ_INSTALL_DATADIR;
    if (bindir.empty() || datadir.empty())
        return {};
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a symbolic link to bindir matches. A
    // missing folder sets ec instead of throwing.
    if (!std::filesystem::equivalent(programFolder, bindir, ec) || ec)
        return {};
    return datadir;
#endif
}

DataFolderFacts currentDataFolderFacts() {
    DataFolderFacts facts;
    facts.programFolder = programPath().parent_path();
    std::error_code ec;
    facts.settingsBesideProgram =
        std::filesystem::is_regular_file(facts.programFolder / settingsFileName, ec);
    facts.installedFolder = installedDataFolder(facts.programFolder);
    return facts;
}

std::filesystem::path dataFolder() {
    return chooseDataFolder(currentDataFolderFacts());
}

} // namespace lz
