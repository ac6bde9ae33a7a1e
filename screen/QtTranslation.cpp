#include "screen/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace lz::app {

QString qtTranslationFolder() {
#ifdef Q_OS_WIN
    // Not Qt's own idea of its folders: without a qt.conf it places them
    // around the program's folder, and a folder beside Program Files is not
    // ours to read from.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

bool installQtTranslation() {
    auto translator = std::make_unique<QTranslator>();
    const QString folder = qtTranslationFolder();
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Mexico), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        qWarning("No se encontró la traducción de Qt al español (qtbase_es.qm) en %s: los "
                 "diálogos y menús propios de Qt quedan en inglés.",
                 qUtf8Printable(QDir::toNativeSeparators(folder)));
        return false;
    }
    // The application owns it: it lives as long as the texts it translates.
    translator->setParent(QCoreApplication::instance());
    return QCoreApplication::installTranslator(translator.release());
}

} // namespace lz::app
