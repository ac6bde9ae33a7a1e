#include "platform/SpeechEngine.h"

#include "platform/SoundSink.h"
#include "platform/SpanishVoice.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace lz {

namespace {

using Clock = std::chrono::steady_clock;

// The espeak-ng library keeps one state for the whole process, and its
// termination waits forever on a thread of its own when it was initialised a
// second time: it is initialised once and kept; one engine uses it at a time.
std::mutex libraryLock;
bool libraryOpen = false;

int libraryRate() {
    static const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate;
}

constexpr int NormalWordsPerMinute = 175;

struct Utterance {
    SoundSink* sink;
    const std::atomic<bool>* stop;
    int rate;
    Clock::time_point start;
    SpeechOutcome outcome;
    bool failed = false;
};

int onSamples(short* wav, int count, espeak_EVENT* events) {
    auto* u = static_cast<Utterance*>(events->user_data);
    if (*u->stop || u->failed)
        return 1;
    if (wav && count > 0) {
        if (u->outcome.firstSoundSeconds < 0)
            u->outcome.firstSoundSeconds =
                std::chrono::duration<double>(Clock::now() - u->start).count();
        if (!u->sink->write(wav, std::size_t(count), *u->stop)) {
            u->failed = true;
            return 1;
        }
        u->outcome.seconds += double(count) / u->rate;
    }
    return *u->stop ? 1 : 0;
}

// The first language a voice names (its list is priority byte, text, …, 0).
std::string firstLanguage(const espeak_VOICE& v) {
    return v.languages && v.languages[0] ? std::string(v.languages + 1) : std::string();
}

class EspeakEngine : public SpeechEngine {
public:
    EspeakEngine(std::string voice, int rate, std::unique_ptr<SoundSink> sink)
        : m_voice(std::move(voice)), m_rate(rate), m_sink(std::move(sink)) {}
    ~EspeakEngine() override {
        std::lock_guard lock(libraryLock);
        libraryOpen = false;
    }
    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

    const std::string& voice() const override { return m_voice; }

    SpeechOutcome speak(const std::string& text, const SpeechParams& params,
                        const std::atomic<bool>& stop) override {
        Utterance u{m_sink.get(), &stop, m_rate, Clock::now(), {}};
        if (!m_sink->begin()) {
            u.outcome.problem = m_sink->problem();
            return u.outcome;
        }
        espeak_SetParameter(
            espeakRATE, std::clamp(NormalWordsPerMinute * params.ratePercent / 100, 80, 450), 0);
        // espeak-ng's own 100 is its normal loudness; past 150 the voice distorts.
        espeak_SetParameter(espeakVOLUME, std::clamp(params.volume, 0, 100) * 3 / 2, 0);
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &u);
        m_sink->end(stop);
        u.outcome.stopped = stop;
        if (u.failed)
            u.outcome.problem = m_sink->problem();
        return u.outcome;
    }

private:
    std::string m_voice;
    int m_rate;
    std::unique_ptr<SoundSink> m_sink;
};

} // namespace

SpeechEngineOpen openSpeechEngine(const std::filesystem::path& capture) {
    {
        std::lock_guard lock(libraryLock);
        if (libraryOpen)
            return {nullptr, "La voz ya está en uso en este programa."};
        libraryOpen = true;
    }
    auto release = [] {
        std::lock_guard lock(libraryLock);
        libraryOpen = false;
    };
    const int rate = libraryRate();
    if (rate <= 0) {
        release();
        return {nullptr, "No se encontró el sintetizador de voz (espeak-ng)."};
    }
    // Each voice is ranked by the best of the languages it names (the Latin
    // American voice names Mexico's among them) and tried in that order, one
    // the library refuses giving way to the next. Only espeak-ng's own voices:
    // its list names mbrola's too, which need a program and voices the package
    // does not bring, and whose absence shows only once they are to speak.
    std::vector<std::pair<int, const espeak_VOICE*>> candidates;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        int rank = -1;
        for (const char* l = (*v)->languages; l && *l; l += std::strlen(l + 1) + 2) {
            const int r = spanishVoiceRank(l + 1);
            if (r >= 0 && (rank < 0 || r < rank))
                rank = r;
        }
        const char* file = (*v)->identifier ? (*v)->identifier : "";
        if (rank >= 0 && std::strncmp(file, "mb/", 3) != 0)
            candidates.emplace_back(rank, *v);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const espeak_VOICE* best = nullptr;
    for (const auto& [rank, v] : candidates) {
        if (espeak_SetVoiceByName(v->name) == EE_OK) {
            best = v;
            break;
        }
    }
    if (!best) {
        release();
        return {nullptr, "No hay una voz en español instalada."};
    }
    std::string voice =
        std::string(best->name ? best->name : "") + " (" + firstLanguage(*best) + ", espeak-ng)";
    espeak_SetSynthCallback(onSamples);
    auto sink = capture.empty() ? openSoundDevice(rate) : openSoundCapture(capture, rate);
    return {std::make_unique<EspeakEngine>(std::move(voice), rate, std::move(sink)), {}};
}

} // namespace lz
