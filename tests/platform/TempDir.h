/*
 * Gives a test a folder of its own and moves whole files in and out of it as raw bytes. A TempDir
 * creates the folder, its / operator names files inside, and writeFile and readFile work on those
 * paths. The folder goes when the object does, so files in it must be closed by then.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace lz::test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        const auto base = std::filesystem::temp_directory_path();
        for (int i = 0; i < 100; ++i) {
            m_path = base / ("lz-platform-" + std::to_string(rd()));
            // False means the name was already taken, and another random number is tried, up to
            // 100 times. Other errors throw from the call itself.
            if (std::filesystem::create_directory(m_path)) {
                return;
            }
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempDir() {
        // With an error code the removal does not throw over a file still in use, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string and no error. Binary mode keeps CR LF as two
// bytes, which byte comparisons depend on.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace lz::test
