#pragma once

#include <QElapsedTimer>
#include <QString>

namespace lz {

// Whether the QUELVARA_GET_DSCTO_ART installed in the company database is
// ours. A kiosk that cannot replace another body (another kiosk still holds
// it) never prices with it: it runs our body in place and tries the install
// again later.
struct DiscountBody {
    // Missing: none installed, the lookup reports the procedure missing.
    enum class Installed { Unchecked, Ours, Other, Missing };
    Installed installed = Installed::Unchecked;
    // Since the last install attempt; the next one waits retryAfterMs.
    QElapsedTimer lastAttempt;
    qint64 retryAfterMs = 5 * 60 * 1000;
    // The last failure logged: a kiosk retrying every few minutes logs it once.
    QString logged;
    // The install's success was logged since the last failure: a restart of
    // the kiosk logs it again, a retry that finds it in place does not.
    bool installLogged = false;

    bool runInPlace() const { return installed == Installed::Other; }
};

} // namespace lz
