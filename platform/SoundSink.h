#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace lz {

// Where a speech engine's samples go (16-bit mono). Each call returns at the
// pace the sound plays, a tenth of a second ahead at most, so that a stop is
// heard at once.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Starts one text's sound; false (and problem()) when the sink cannot play.
    virtual bool begin() = 0;
    // Plays the samples; returns early when `stop` turns true.
    virtual bool write(const std::int16_t* samples, std::size_t count,
                       const std::atomic<bool>& stop) = 0;
    // Waits until what was written has been played, or drops it at once when
    // `stop` is or turns true.
    virtual void end(const std::atomic<bool>& stop) = 0;
    virtual const std::string& problem() const = 0;
};

// The system's default sound device (ALSA's "default" on Linux, which leads
// to PipeWire or PulseAudio where they run).
std::unique_ptr<SoundSink> openSoundDevice(int sampleRate);

// One WAV file per text in `folder` ("voz-001.wav", …), written at the pace a
// device would play it.
std::unique_ptr<SoundSink> openSoundCapture(const std::filesystem::path& folder, int sampleRate);

} // namespace lz
