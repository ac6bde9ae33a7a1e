#pragma once

#include <QLoggingCategory>

// What the price engine does by itself that an operator would never see:
// a discount procedure it could not install, a gathered lookup given up.
Q_DECLARE_LOGGING_CATEGORY(lzDb)
