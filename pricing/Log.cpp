/*
 * Defines the lz.db logging category, which the header only declares.
 */
#include "pricing/Log.h"

Q_LOGGING_CATEGORY(lzDb, "lz.db")
