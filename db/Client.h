#pragma once

// The Firebird client library's entry points, for the access layer's own files.

#include "db/Error.h"

#include <firebird/Interface.h>

namespace lz::db::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A status vector for one call. check() raises the DbError it holds.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    operator Firebird::CheckStatusWrapper*() { return &m_wrapper; }
    bool failed() const;
    DbError error() const;
    void check() const {
        if (failed())
            throw error();
    }
    void clear() { m_wrapper.clearException(); }

private:
    Firebird::IStatus* m_status;
    mutable Firebird::CheckStatusWrapper m_wrapper;
};

} // namespace lz::db::detail
