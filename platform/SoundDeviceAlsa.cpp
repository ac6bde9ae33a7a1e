#include "platform/SoundSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace lz {

namespace {

// A tenth of a second of buffer: a stop is heard within it.
constexpr unsigned LatencyUs = 100000;

class SoundDevice : public SoundSink {
public:
    explicit SoundDevice(int rate) : m_rate(rate) {}
    ~SoundDevice() override {
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool begin() override {
        // Opened at the first text and kept: a sound server or dmix shares it.
        if (!m_pcm) {
            int e = snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
            if (e < 0) {
                m_pcm = nullptr;
                return failed("No se puede abrir el sonido", e);
            }
            e = snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                   unsigned(m_rate), 1, LatencyUs);
            if (e < 0) {
                snd_pcm_close(m_pcm);
                m_pcm = nullptr;
                return failed("El sonido no acepta la voz", e);
            }
        }
        const int e = snd_pcm_prepare(m_pcm);
        return e < 0 ? failed("El sonido no se puede preparar", e) : true;
    }

    bool write(const std::int16_t* samples, std::size_t count,
               const std::atomic<bool>& stop) override {
        // A few hundredths at a time, so that a stop waits for no more.
        const std::size_t chunk = std::size_t(m_rate / 50);
        while (count > 0 && !stop) {
            const std::size_t n = std::min(count, chunk);
            snd_pcm_sframes_t done = snd_pcm_writei(m_pcm, samples, n);
            if (done < 0)
                done = snd_pcm_recover(m_pcm, int(done), 1);
            if (done < 0)
                return failed("El sonido se interrumpió", int(done));
            samples += done;
            count -= std::size_t(done);
        }
        return true;
    }

    void end(const std::atomic<bool>& stop) override {
        // Waits for the buffer to empty rather than draining it: a drain cannot be cut short.
        while (!stop) {
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(m_pcm, &delay) < 0 || delay <= 0 ||
                snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        snd_pcm_drop(m_pcm);
    }

    const std::string& problem() const override { return m_problem; }

private:
    bool failed(const char* what, int error) {
        m_problem = std::string(what) + ": " + snd_strerror(error);
        return false;
    }

    int m_rate;
    snd_pcm_t* m_pcm = nullptr;
    std::string m_problem;
};

} // namespace

std::unique_ptr<SoundSink> openSoundDevice(int sampleRate) {
    return std::make_unique<SoundDevice>(sampleRate);
}

} // namespace lz
