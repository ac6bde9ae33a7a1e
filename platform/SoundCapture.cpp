/*
 * Writes speech samples to numbered WAV files at the pace of a real device, so the caller meets
 * the same waits and a stop has the same effect. begin opens a file whose header still gives zero
 * sizes, write appends samples and sleeps, and end waits out the playing time and fills in the
 * sizes. m_start and m_bytes link the three: together they give the moment the sound so far would
 * finish.
 */
#include "platform/SoundSink.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace lz {

namespace {

using Clock = std::chrono::steady_clock;
// As far ahead of the playing time as a device's buffer lets a writer be.
constexpr auto Ahead = std::chrono::milliseconds(100);
constexpr auto Tick = std::chrono::milliseconds(5);

void put32(std::ostream& out, std::uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char((v >> 24) & 0xff)};
    out.write(b, 4);
}

void put16(std::ostream& out, std::uint16_t v) {
    const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(b, 2);
}

// The header takes 44 bytes, 36 of them between the RIFF size and the samples. Its length must
// stay fixed, as end writes it again over the first one.
void header(std::ostream& out, int rate, std::uint32_t dataBytes) {
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, std::uint32_t(rate));
    put32(out, std::uint32_t(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
}

class SoundCapture : public SoundSink {
public:
    SoundCapture(std::filesystem::path folder, int rate)
        : m_folder(std::move(folder)), m_rate(rate) {}

    bool begin() override {
        char name[32];
        std::snprintf(name, sizeof name, "voz-%03d.wav", ++m_count);
        m_file.close();
        // Closing a stream that is not open, as for the first text, sets its fail bit, so the
        // state is cleared afterwards.
        m_file.clear();
        m_file.open(m_folder / name, std::ios::binary | std::ios::trunc);
        if (!m_file) {
            m_problem = "No se puede escribir " + (m_folder / name).string();
            return false;
        }
        header(m_file, m_rate, 0);
        m_bytes = 0;
        m_start = Clock::now();
        return true;
    }

    bool write(const std::int16_t* samples, std::size_t count,
               const std::atomic<bool>& stop) override {
        // The whole block goes to the file before any waiting; a stop shortens only the wait, and
        // end trims the surplus.
        for (std::size_t i = 0; i < count; ++i)
            put16(m_file, std::uint16_t(samples[i]));
        m_bytes += std::uint32_t(count * 2);
        // Waits as a device's full buffer would.
        while (!stop && playedUntil() > Clock::now() + Ahead)
            std::this_thread::sleep_for(Tick);
        return bool(m_file);
    }

    void end(const std::atomic<bool>& stop) override {
        while (!stop && playedUntil() > Clock::now())
            std::this_thread::sleep_for(Tick);
        if (stop) {
            // What a device would not have played yet is not kept either.
            const auto played = std::chrono::duration<double>(Clock::now() - m_start).count();
            // Whole samples first, then doubled, so that the cut never splits one: 0.5 s at 16000
            // Hz gives 8000 samples, 16000 bytes and a file of 16044.
            const auto bytes = std::uint32_t(played * m_rate) * 2;
            if (bytes < m_bytes)
                m_bytes = bytes;
        }
        m_file.seekp(0);
        header(m_file, m_rate, m_bytes);
        m_file.close();
        if (stop) {
            char name[32];
            std::snprintf(name, sizeof name, "voz-%03d.wav", m_count);
            std::error_code ignored;
            std::filesystem::resize_file(m_folder / name, 44 + m_bytes, ignored);
        }
    }

    const std::string& problem() const override { return m_problem; }

private:
    Clock::time_point playedUntil() const {
        // The product needs 64 bits: 22050 samples times 1000000 is past 32. At 22050 Hz, 44100
        // bytes end one second after m_start.
        return m_start + std::chrono::microseconds(std::int64_t(m_bytes / 2) * 1000000 / m_rate);
    }

    std::filesystem::path m_folder;
    int m_rate;
    int m_count = 0;
    std::ofstream m_file;
    std::uint32_t m_bytes = 0;
    Clock::time_point m_start;
    std::string m_problem;
};

} // namespace

std::unique_ptr<SoundSink> openSoundCapture(const std::filesystem::path& folder, int sampleRate) {
    return std::make_unique<SoundCapture>(folder, sampleRate);
}

} // namespace lz
