#pragma once

#include <QString>

namespace lz::app {

// Qt's own texts (the colour and file pickers, the context menus of text
// boxes, the standard buttons) in Spanish, whatever language the system
// speaks: the program speaks only Spanish. Call once the application object
// exists and before any widget. The translation comes from Qt's translations
// (Linux: qt6-translations-l10n) or, on Windows, from the "translations"
// folder beside the program, where the installer puts it. Without it Qt's
// texts stay in English and a line on the standard error says where it was
// looked for. True when it was loaded.
bool installQtTranslation();

// The folder the translation is looked for in.
QString qtTranslationFolder();

} // namespace lz::app
