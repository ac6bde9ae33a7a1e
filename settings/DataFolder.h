#pragma once

#include <filesystem>

namespace lz {

// What decides where the program keeps what it writes: the settings, the
// placement file, their backups, the log and the scan journal.
struct DataFolderFacts {
    std::filesystem::path programFolder;
    // A settings file already lies beside the program: an older installation,
    // a copy carried on a USB stick, the demo or the tests in a build tree.
    bool settingsBesideProgram = false;
    // Where the installer or the package keeps the data; empty for a copy that
    // was not installed (a build tree on Linux).
    std::filesystem::path installedFolder;
};

// The one rule: a settings file beside the program keeps everything beside the
// program; otherwise the installed data folder; otherwise beside the program.
std::filesystem::path chooseDataFolder(const DataFolderFacts& facts);

// Windows: %ProgramData%\Lumbrazetal. Linux: the package's data folder
// (/var/lib/lumbrazetal, compiled in) when the program runs from where the
// package puts it; empty otherwise.
std::filesystem::path installedDataFolder(const std::filesystem::path& programFolder);

// The facts of this process, read now.
DataFolderFacts currentDataFolderFacts();

// The data folder of this process: chooseDataFolder(currentDataFolderFacts()).
std::filesystem::path dataFolder();

} // namespace lz
