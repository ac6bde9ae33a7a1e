/*
 * Keeps one built installation per name on disk and copies it for each caller. A lock file covers
 * both the building and the copying, so test processes take turns. The template is built again
 * when its ready mark is missing or older than the running program.
 */
#include "tests/setup/InstallationTemplate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace lz::test {

namespace {

// Walks files only, so empty folders are not copied. QFile::copy does not overwrite, so a file
// already in the target makes this return false.
bool copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = to + "/" + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

} // namespace

QString installationFromTemplate(const QString& name, const QString& target,
                                 const std::function<void(const QString& folder)>& build) {
    const QString root = QStringLiteral(LZ_SETUP_TEMPLATES);
    QDir().mkpath(root);
    QLockFile lock(root + "/" + name + ".lock");
    // Zero keeps a long build from losing its lock by age to a waiting process.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        ADD_FAILURE() << "cannot lock the installation template " << name.toStdString();
        return {};
    }
    const QString folder = root + "/" + name;
    const QFileInfo ready(folder + ".ready");
    // A template older than this program may come from an older fixture.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (!ready.exists() || ready.lastModified() < program.lastModified()) {
        // The mark goes first and returns last, so a build cut short is repeated.
        QFile::remove(ready.filePath());
        QDir(folder).removeRecursively();
        build(folder);
        QFile stamp(ready.filePath());
        if (!stamp.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot mark the installation template " << name.toStdString();
    }
    if (!copyFolder(folder, target))
        ADD_FAILURE() << "cannot copy the installation template " << name.toStdString();
    return target + "/";
}

} // namespace lz::test
