#include "watchdog/Guardian.h"

#include "platform/ChildProcess.h"
#include "platform/EndRequest.h"
#include "platform/Error.h"
#include "platform/InstanceLock.h"
#include "platform/Program.h"
#include "watchdog/GuardianHangWatch.h"
#include "watchdog/GuardianProtocol.h"
#include "watchdog/GuardianSchedule.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace lz {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How often the guardian looks at the kiosk's window, and how long each look
// waits for an answer: a hang is told within about a second of the limit.
constexpr auto LookEvery = 1000ms;
constexpr auto AnswerWithin = 1000ms;
// Once the installer asks to end, a kiosk that does not answer for this long
// is ended: the installer does not wait half a minute.
constexpr auto HangLimitWhileEnding = 5000ms;

struct KioskEnd {
    std::optional<unsigned> status; // nothing: it could not be started
    bool hung = false;
};

class Guardian {
public:
    Guardian() : m_hangLimit(guardianHangLimit(std::getenv("LZ_VIGILANTE_BLOQUEO_S"))) {}

    int run() {
        const std::filesystem::path program = programPath();
        // Holds the end request's name from the start, so that the installer
        // waits for the guardian too; one started while it ends things starts
        // no kiosk.
        if (m_endRequest.waitFor(0ms))
            return 0;
        std::u16string_view restartReason;
        for (;;) {
            const KioskEnd end = runKiosk(program, restartReason);
            if (m_ending || sessionEnding())
                return 0;
            // Any other status, 0 too, is a crash or a kill.
            if (!end.hung && end.status == unsigned(guardian::EndedForGood))
                return 0;
            if (!end.hung && end.status == unsigned(guardian::RestartRequested)) {
                restartReason = {};
                continue;
            }
            restartReason = end.hung ? guardian::RestartAfterHang : guardian::RestartAfterCrash;
            // The installer may ask to end while no kiosk runs to hear it.
            if (m_endRequest.waitFor(m_schedule.ended(Clock::now())))
                return 0;
        }
    }

private:
    KioskEnd runKiosk(const std::filesystem::path& program, std::u16string_view restartReason) {
        std::vector<std::u16string> arguments{std::u16string(guardian::SupervisedOption)};
        if (!restartReason.empty())
            arguments.emplace_back(restartReason);
        KioskEnd end;
        try {
            ChildProcess kiosk(program, arguments);
            GuardianHangWatch watch(m_hangLimit);
            while (!(end.status = kiosk.waitForEnd(LookEvery))) {
                // The installer repeats its request until every holder of its
                // name has ended: the kiosk hears the next one.
                if (!m_ending && m_endRequest.waitFor(0ms)) {
                    m_ending = true;
                    watch.shortenTo(HangLimitWhileEnding);
                }
                const bool answered =
                    kiosk.answersMessages(AnswerWithin) != ChildProcess::Answer::Silent;
                if (watch.hung(Clock::now(), answered)) {
                    kiosk.terminate(guardian::EndedAsHung);
                    end.status = kiosk.waitForEnd(10s);
                    end.hung = true;
                    break;
                }
            }
        } catch (const Error&) {
            // Not started (its file replaced this moment, the system short of
            // memory): tried again as after a crash.
        }
        return end;
    }

    const std::chrono::milliseconds m_hangLimit;
    EndRequestWaiter m_endRequest;
    GuardianSchedule m_schedule;
    bool m_ending = false;
};

} // namespace

int runGuardian(const std::string& kioskKey) {
    // A second start (the Start menu while the kiosk runs) leaves it to the
    // running guardian and brings its kiosk forward, as a second kiosk would.
    const InstanceLock self(kioskKey + "-vigilante");
    if (!self.held()) {
        askLockHolderToFront(kioskKey);
        return 0;
    }
    try {
        return Guardian().run();
    } catch (const Error&) {
        // Without its own path it cannot start the kiosk: nothing to watch.
        return 1;
    }
}

} // namespace lz
