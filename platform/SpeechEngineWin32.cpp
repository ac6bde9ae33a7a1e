/*
 * Speaks text through SAPI with the best-ranked Spanish voice it finds. openSpeechEngine starts
 * COM, has consider search each voice category into one shared Choice, and hands the voice, set to
 * that choice, to a SapiEngine. speak then starts the text asynchronously and polls every few
 * milliseconds, so that the stop flag is seen while the sound plays.
 */
#include "platform/SpeechEngine.h"

#include "platform/SpanishVoice.h"

#include <windows.h>

#include <sapi.h>

#include <chrono>
#include <cmath>
#include <cwchar>
#include <vector>

namespace lz {

namespace {

using Clock = std::chrono::steady_clock;

// The desktop voices, then those Windows 10 and 11 install with a language's
// speech pack (a Mexican one among them), which SAPI lists only when asked.
const wchar_t* const VoiceCategories[] = {
    SPCAT_VOICES, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech_OneCore\\Voices"};

// Owns one COM reference and releases it once; it moves but does not copy, so no AddRef is needed.
template <typename T> class Com {
public:
    Com() = default;
    ~Com() {
        if (m_p)
            m_p->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Com& operator=(Com&& o) noexcept {
        // The old pointer passes to the source and is released when that goes: at once for a
        // temporary, at the end of its scope for a named object.
        std::swap(m_p, o.m_p);
        return *this;
    }
    // Call it only while empty: a pointer already held would be overwritten without its Release.
    T** out() { return &m_p; }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

class CoText {
public:
    ~CoText() { CoTaskMemFree(m_p); }
    WCHAR** out() { return &m_p; }
    const WCHAR* get() const { return m_p ? m_p : L""; }

private:
    WCHAR* m_p = nullptr;
};

std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    // The first call only measures. The length is explicit, so no terminator is counted: a single
    // "ñ" gives n = 2.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// The language tag of a voice's first language ("Language" holds LCIDs in hex,
// separated by ';').
std::string languageOf(ISpObjectToken* token) {
    Com<ISpDataKey> attributes;
    if (FAILED(token->OpenKey(L"Attributes", attributes.out())))
        return {};
    CoText language;
    if (FAILED(attributes->GetStringValue(L"Language", language.out())))
        return {};
    // wcstoul stops at the ';', so only the first entry counts: "80A;C0A" gives 0x80A, which
    // becomes es-MX.
    const LCID lcid = LCID(std::wcstoul(language.get(), nullptr, 16));
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) == 0)
        return {};
    return utf8(name);
}

struct Choice {
    Com<ISpObjectToken> token;
    int rank = -1;
    std::string description;
};

void consider(const wchar_t* category, Choice& best) {
    Com<ISpObjectTokenCategory> cat;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                IID_ISpObjectTokenCategory, reinterpret_cast<void**>(cat.out()))) ||
        FAILED(cat->SetId(category, FALSE)))
        return;
    Com<IEnumSpObjectTokens> tokens;
    if (FAILED(cat->EnumTokens(nullptr, nullptr, tokens.out())) || !tokens)
        return;
    for (;;) {
        Com<ISpObjectToken> token;
        if (tokens->Next(1, token.out(), nullptr) != S_OK)
            break;
        const int rank = spanishVoiceRank(languageOf(token.get()));
        // Only a strictly better rank replaces the choice, so on a tie the earlier voice stays,
        // and the desktop category, searched first, wins over the second.
        if (rank < 0 || (best.rank >= 0 && rank >= best.rank))
            continue;
        CoText description;
        token->GetStringValue(nullptr, description.out());
        best.description = utf8(description.get()) + " (" + languageOf(token.get()) + ", SAPI)";
        best.rank = rank;
        best.token = std::move(token);
    }
}

class SapiEngine : public SpeechEngine {
public:
    SapiEngine(Com<ISpVoice> voice, std::string name)
        : m_voice(std::move(voice)), m_name(std::move(name)) {}
    ~SapiEngine() override {
        // Members are destroyed only after this body, so the voice is let go here by hand, while
        // COM is still up.
        m_voice = Com<ISpVoice>();
        CoUninitialize();
    }
    SapiEngine(const SapiEngine&) = delete;
    SapiEngine& operator=(const SapiEngine&) = delete;

    const std::string& voice() const override { return m_name; }

    SpeechOutcome speak(const std::string& text, const SpeechParams& params,
                        const std::atomic<bool>& stop) override {
        SpeechOutcome outcome;
        const auto start = Clock::now();
        m_voice->SetVolume(USHORT(params.volume < 0     ? 0
                                  : params.volume > 100 ? 100
                                                        : params.volume));
        // SAPI's rate 10 is about three times the normal speed, -10 a third.
        const double percent = params.ratePercent < 50    ? 50
                               : params.ratePercent > 200 ? 200
                                                          : params.ratePercent;
        // The scale is logarithmic: 100 gives 0, 200 gives 10 * 0.693 / 1.099 = 6.3, rounded to 6,
        // and 50 gives -6.
        m_voice->SetRate(long(std::lround(10 * std::log(percent / 100.0) / std::log(3.0))));
        const std::wstring wide = wideFromUtf8(text);
        // Asynchronous, so the loop below can watch the stop flag; not XML, so a '<' is not read
        // as markup; purging, so nothing left queued is spoken first.
        if (FAILED(m_voice->Speak(wide.c_str(), SPF_ASYNC | SPF_IS_NOT_XML | SPF_PURGEBEFORESPEAK,
                                  nullptr))) {
            outcome.problem = "La voz no pudo hablar.";
            return outcome;
        }
        for (;;) {
            if (stop) {
                // A null text with the purge flag speaks nothing and drops what is playing.
                m_voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
                outcome.stopped = true;
                break;
            }
            // Speaking is noticed only at a poll, so the time may be a few milliseconds late, and
            // it stays negative if the text ends before a poll sees it.
            if (outcome.firstSoundSeconds < 0) {
                SPVOICESTATUS status{};
                if (SUCCEEDED(m_voice->GetStatus(&status, nullptr)) &&
                    (status.dwRunningState & SPRS_IS_SPEAKING))
                    outcome.firstSoundSeconds =
                        std::chrono::duration<double>(Clock::now() - start).count();
            }
            // Doubles as the sleep between polls: it returns S_OK once the speech is over and
            // otherwise gives up after 5 ms.
            if (m_voice->WaitUntilDone(5) == S_OK)
                break;
        }
        outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return outcome;
    }

private:
    Com<ISpVoice> m_voice;
    std::string m_name;
};

} // namespace

SpeechEngineOpen openSpeechEngine(const std::filesystem::path&) {
    // The engine lives on the thread that opens it.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return {nullptr, "No se pudo iniciar la voz de Windows."};
    Com<ISpVoice> voice;
    if (FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                reinterpret_cast<void**>(voice.out())))) {
        // Once COM has started, each failure return calls CoUninitialize itself; on success that
        // duty passes to the engine's destructor.
        CoUninitialize();
        return {nullptr, "Windows no tiene el servicio de voz (SAPI)."};
    }
    Choice best;
    for (const wchar_t* category : VoiceCategories)
        consider(category, best);
    if (!best.token || FAILED(voice->SetVoice(best.token.get()))) {
        voice = Com<ISpVoice>();
        CoUninitialize();
        return {nullptr, "No hay una voz en español instalada."};
    }
    return {std::make_unique<SapiEngine>(std::move(voice), best.description), {}};
}

} // namespace lz
