/*
 * Makes one kind of entry after another in a temporary folder, opens it with openForReading and
 * compares the kind reported with the one made. Only the regular file may yield a descriptor,
 * which is read to its end and closed; the other kinds must give a negative one and an error
 * number.
 */
#include "TempDir.h"

#include "platform/FileReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lz {
namespace {

std::string readAll(int fd) {
    std::string bytes;
    char chunk[256];
    for (;;) {
#ifdef _WIN32
        const int n = _read(fd, chunk, sizeof chunk);
#else
        const auto n = ::read(fd, chunk, sizeof chunk);
#endif
        // Zero is the end of the file and a negative count an error; both return what was read so
        // far, so a failed read shows up as a text mismatch in the caller.
        if (n <= 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

// Only a regular file opens, and it reads whole; what else is at the name is
// told, not opened: a folder, a device (Windows opens NUL in any folder), a
// FIFO (without waiting for a writer), a link.
TEST(OpenForReading, OpensOnlyARegularFileAndTellsWhatElseIsThere) {
    test::TempDir dir;
    struct Case {
        const char* name;
        // Runs only when the loop reaches its case, so an entry is made just before it is opened.
        std::function<std::filesystem::path()> make;
        FileKind kind;
    };
    const Case cases[] = {
        {"regular file",
         [&] {
             test::writeFile(dir / "ajustes.ini", "[Lumbrazetal]\r\n");
             return dir / "ajustes.ini";
         },
         FileKind::Regular},
        {"nothing", [&] { return dir / "falta.ini"; }, FileKind::Absent},
        {"folder",
         [&] {
             std::filesystem::create_directory(dir / "carpeta");
             return dir / "carpeta";
         },
         FileKind::Other},
#ifdef _WIN32
        {"device", [&] { return dir / "NUL"; }, FileKind::Other},
#else
        {"FIFO",
         [&] {
             ::mkfifo((dir / "fifo").c_str(), 0600);
             return dir / "fifo";
         },
         FileKind::Other},
        {"link to a regular file",
         [&] {
             test::writeFile(dir / "destino", "ajeno");
             std::filesystem::create_symlink(dir / "destino", dir / "enlace");
             return dir / "enlace";
         },
         FileKind::Link},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadOpening opened = openForReading(c.make());
        EXPECT_EQ(opened.kind, c.kind);
        EXPECT_FALSE(opened.denied);
        if (c.kind == FileKind::Regular) {
            // Leaves the test on failure, so readAll is not handed a negative descriptor.
            ASSERT_GE(opened.fd, 0);
            // The \r\n must come back as written, without being turned into \n.
            EXPECT_EQ(readAll(opened.fd), "[Lumbrazetal]\r\n");
            closeDescriptor(opened.fd);
        } else {
            EXPECT_LT(opened.fd, 0);
            EXPECT_NE(opened.error, 0);
        }
    }
}

} // namespace
} // namespace lz
