#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace lz {

// How a text is to be said.
struct SpeechParams {
    // 0 to 100, the loudness the voice is played at.
    int volume = 80;
    // Percent of the voice's own speed: 50 (half as fast) to 200 (twice).
    int ratePercent = 100;
};

// What became of one text.
struct SpeechOutcome {
    // Stopped before its end.
    bool stopped = false;
    // The sound handed to the device, in seconds of playing time.
    double seconds = 0;
    // From the call to the first sound handed to the device; negative when none was.
    double firstSoundSeconds = -1;
    // Empty unless the device refused the sound (its reason, UTF-8).
    std::string problem;
};

// The system's speech engine with a Spanish voice. Its calls block; one
// thread uses it at a time.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // The voice chosen, as the system names it.
    virtual const std::string& voice() const = 0;
    // Says the UTF-8 text to its end, or until `stop` turns true: then the
    // sound stops within a few hundredths of a second.
    virtual SpeechOutcome speak(const std::string& text, const SpeechParams& params,
                                const std::atomic<bool>& stop) = 0;
};

struct SpeechEngineOpen {
    std::unique_ptr<SpeechEngine> engine;
    // Why there is none, in Spanish, for the log and the setup dialog.
    std::string problem;
};

// Opens the engine with a voice for Mexico first, else a Latin American one,
// else any Spanish one; no Spanish voice, no engine. With `capture` set, each
// text's sound goes to a WAV file of its own in that folder ("voz-001.wav",
// …), written at the pace a sound device plays it, instead of the device.
SpeechEngineOpen openSpeechEngine(const std::filesystem::path& capture = {});

} // namespace lz
