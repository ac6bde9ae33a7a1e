#pragma once

#include "db/Connection.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"
#include "db/StoredProc.h"
#include "db/Transaction.h"
#include "pricing/DiscountBody.h"
#include "pricing/LookupBlock.h"

#include <chrono>

namespace lz {

// The company database with the transactions and statements the price engine
// runs on. The kiosk window owns one.
struct CompanyDatabase {
    db::Connection fbDatabase;
    db::Transaction fbViewTrans{fbDatabase};
    db::Transaction fbUpdateTrans{fbDatabase};
    db::Statement Query{fbDatabase, fbUpdateTrans};
    db::StoredProc fbSP{fbDatabase, fbViewTrans};
    db::StoredProc fbSP1{fbDatabase, fbViewTrans};
    db::StoredProc fbSP2{fbDatabase, fbViewTrans};
    db::ScriptRunner sProcs{fbDatabase, fbUpdateTrans};
    LookupBlock lookupBlock{fbDatabase, fbUpdateTrans};
    DiscountBody discount;
    // A lookup ends transactions older than this before it starts: a kiosk
    // scanning without pause must not hold the shop's oldest snapshot.
    qint64 transactionLifeMs = 2000;

    CompanyDatabase();
};

// Starts the update transaction, then the read transaction, when not active.
void EnsureCompanyTransactions(CompanyDatabase& db);
// Commits / rolls back the update transaction when it is active.
void CommitUpdate(CompanyDatabase& db);
void RollbackUpdate(CompanyDatabase& db);
// Ends both transactions: while one is open the shop's database cannot collect
// the garbage of every till behind it. Nothing is written through them, so
// committing loses nothing. Never raises: a transaction whose connection went
// away is over all the same, and the next lookup attaches again.
void EndCompanyTransactions(CompanyDatabase& db);
// How long ending them may wait on a network that stopped answering.
inline constexpr std::chrono::milliseconds EndBound{2000};
// Ends them when either has lived longer than db.transactionLifeMs.
void EndAgedCompanyTransactions(CompanyDatabase& db);

} // namespace lz
