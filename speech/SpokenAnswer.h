#pragma once

#include "pricing/PriceResult.h"

#include <QString>

#include <optional>

namespace lz::speech {

// The running sum as the screen shows it beside the answer.
struct SpokenSum {
    int count = 0;
    Money total;
};

// What is said for a scan's answer, in the order the screen gives it: the
// article, its price, unit, offer and normal price, then the running sum; a
// scale label's weight and amount; a code not found; a customer's card, whose
// points are said only where the sound is private.
QString spokenResult(const PriceResult& result, const std::optional<SpokenSum>& sum,
                     bool privateAudio);
// A notice standing alone on the screen (a misread label, no service).
QString spokenNotice(const QString& notice);
// The article's picture came after its price was said.
QString spokenPicture(const QString& description);
// Said when the voice card starts the spoken answers.
QString spokenWelcome();
// Said for the volume cards.
QString spokenVolume(int volume);

} // namespace lz::speech
