/*
 * Encodes what the program says as UTF-8 and writes it unbuffered by delay, flushing the chosen
 * stream after each text.
 */
#include "platform/Console.h"

#include "platform/TextEncoding.h"

#include <cstdio>

namespace lz {

bool attachParentConsole() {
    return true;
}

void tellUser(Said kind, std::u16string_view text, std::u16string_view) {
    const std::string bytes = utf16ToUtf8(text);
    std::FILE* stream = kind == Said::Problem ? stderr : stdout;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

} // namespace lz
