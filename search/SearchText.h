#pragma once

#include <QString>

#include <string>
#include <vector>

namespace lz::search {

// A text as the search compares it: lower case, accents and the tilde taken
// off (á, Á and a are one letter; so are ñ and n), every run of anything but
// letters and digits one blank, no blank at either end. UTF-8.
std::string folded(const QString& text);

// The words of a folded text.
std::vector<std::string> words(const std::string& folded);

// Whether the text is a short key a customer may type: 1 to 6 digits.
bool isShortKey(const QString& text);

} // namespace lz::search
