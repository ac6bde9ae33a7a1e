#pragma once

#include <QString>

#include <functional>

namespace lz::test {

// Makes a stand-in Microsip installation in target and returns its base (the
// folder with a trailing "/"). The first test process of a build builds it
// with build(folder) under a lock; every process then copies it, which takes a
// fraction of the time building takes.
QString installationFromTemplate(const QString& name, const QString& target,
                                 const std::function<void(const QString& folder)>& build);

} // namespace lz::test
