// A ReplaceFileW that fails half way, made by standing in for the call: the old
// settings must be back under their name, or the result must say where they are.
#include "TempDir.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace lz {
namespace {

namespace fs = std::filesystem;

// What the stand-in does to the files before it reports its error.
enum class Before { Nothing, OldMovedToBackup, OldMovedAndBackupHeld, OldGone };

class ReplaceFailure : public ::testing::Test {
protected:
    // Runs after a failed assertion too. The handle has to be closed here, before m_dir is
    // destroyed, because Windows will not delete a file that is open without delete sharing and
    // the temporary folder would stay behind.
    void TearDown() override {
        testHooks::setReplaceFile({});
        if (m_held != INVALID_HANDLE_VALUE)
            CloseHandle(m_held);
    }

    void failWith(unsigned long error, Before before) {
        testHooks::setReplaceFile([this, error, before](const fs::path& replaced,
                                                        const fs::path& replacement,
                                                        const fs::path& backup) {
            // The new contents must already be on disk under their own name before the old file is
            // touched.
            EXPECT_TRUE(fs::exists(replacement));
            // Three of the four states begin with this move; the checks below then build on it by
            // holding or deleting the backup.
            if (before != Before::Nothing) {
                EXPECT_TRUE(MoveFileExW(replaced.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING));
            }
            // The handle shares reading only. A rename needs delete sharing, so putting the old
            // file back fails while it is open, though the test can still read the backup.
            if (before == Before::OldMovedAndBackupHeld) {
                // As a scanner or a backup tool holds a file: no one may move it.
                m_held = CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                EXPECT_NE(m_held, INVALID_HANDLE_VALUE);
            }
            if (before == Before::OldGone) {
                EXPECT_TRUE(DeleteFileW(backup.c_str()));
            }
            return error;
        });
    }

    // Only the settings file and its backup: the new copy went away.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            found.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to compare with a fixed
        // list.
        std::sort(found.begin(), found.end());
        return found;
    }

    test::TempDir m_dir;
    // CreateFileW reports failure with this value, not with null, so it also serves as the mark
    // for "nothing held".
    HANDLE m_held = INVALID_HANDLE_VALUE;
};

TEST_F(ReplaceFailure, TheOldFileIsPutBackOrTheResultSaysWhereItIs) {
    using Kind = IniWriteResult::Kind;
    const std::string old = "[Lumbrazetal]\r\nEmpresa=VIEJA\r\n";
    const struct {
        const char* name;
        unsigned long error;
        Before before;
        Kind kind;
        // The exact contents of the folder afterwards. For a refused write that is a.ini alone, so
        // neither a backup nor the new copy may be left over.
        std::vector<std::string> files;
    } cases[] = {
        {"1177 after the old file moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         Before::OldMovedToBackup, Kind::Refused, {"a.ini"}},
        {"1176 after the old file moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT,
         Before::OldMovedToBackup, Kind::Refused, {"a.ini"}},
        {"1176 with both names kept", ERROR_UNABLE_TO_MOVE_REPLACEMENT, Before::Nothing,
         Kind::Refused, {"a.ini"}},
        {"access denied", ERROR_ACCESS_DENIED, Before::Nothing, Kind::Refused, {"a.ini"}},
        {"1177 and the moved file held", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         Before::OldMovedAndBackupHeld, Kind::OldFileAside, {"a.ini.bak"}},
        {"1177 and the old file gone", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Before::OldGone,
         Kind::OldFileLost, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. Without this, the a.ini.bak left by the held case would turn
        // up in the list of the next one, which expects no files.
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            fs::remove(entry.path());
        const fs::path file = m_dir / "a.ini";
        test::writeFile(file, old);
        failWith(c.error, c.before);
        const IniWriteResult result = writeIniStrings(file, {{u"Lumbrazetal", u"Empresa", u"NUEVA"}});
        // Closed only after the write has returned, so that the hold lasts through the attempt to
        // put the file back, and before the next round has to delete the backup.
        if (m_held != INVALID_HANDLE_VALUE) {
            CloseHandle(m_held);
            m_held = INVALID_HANDLE_VALUE;
        }
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(names(), c.files);
        // Refused promises more than a failed write: the old bytes are under their own name again,
        // even where they had been moved away.
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(test::readFile(file), old);
        }
        // The result has to lead to the old settings. The suffix is added to the whole name, so
        // a.ini gives a.ini.bak, not a.bak.
        if (c.kind == Kind::OldFileAside) {
            EXPECT_EQ(result.backup, fs::path(file.native() + L".bak"));
            EXPECT_EQ(test::readFile(result.backup), old);
        }
    }
    // With the real call back, the write goes through.
    testHooks::setReplaceFile({});
    // The last case left no file at all, so the old one is written anew. After a successful write
    // its bytes are expected in the backup.
    test::writeFile(m_dir / "a.ini", old);
    EXPECT_TRUE(writeIniStrings(m_dir / "a.ini", {{u"Lumbrazetal", u"Empresa", u"NUEVA"}}));
    EXPECT_EQ(test::readFile(m_dir / "a.ini.bak"), old);
}

} // namespace
} // namespace lz
