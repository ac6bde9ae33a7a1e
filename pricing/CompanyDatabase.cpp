/*
 * Configures the company database and starts, commits, rolls back and ends its update and read
 * transactions. Each function tests whether a transaction is active first, so repeated calls do no
 * harm. Work starts them, and ending them, on demand or by age, releases both together.
 */
#include "pricing/CompanyDatabase.h"

#include "db/Deadline.h"

#include <algorithm>

namespace lz {

CompanyDatabase::CompanyDatabase() {
    fbDatabase.setDefaultTransaction(&fbViewTrans);
    fbDatabase.setDefaultUpdateTransaction(&fbUpdateTrans);
    fbDatabase.setAutoReconnect(true);
    fbDatabase.params() << "user_name=SYSDBA";
    Query.setAutoStartTransaction(true);
    Query.setTrimChar(true);
}

void EnsureCompanyTransactions(CompanyDatabase& db) {
    if (!db.fbUpdateTrans.active())
        db.fbUpdateTrans.start();
    if (!db.fbViewTrans.active())
        db.fbViewTrans.start();
}

void CommitUpdate(CompanyDatabase& db) {
    if (db.fbUpdateTrans.active())
        db.fbUpdateTrans.commit();
}

void RollbackUpdate(CompanyDatabase& db) {
    if (db.fbUpdateTrans.active())
        db.fbUpdateTrans.rollback();
}

void EndCompanyTransactions(CompanyDatabase& db) {
    if (!db.fbUpdateTrans.active() && !db.fbViewTrans.active())
        return;
    // The commit waits on the network: when it stops answering, the link is
    // broken after a bound and the next lookup attaches again.
    const db::Deadline deadline(db.fbDatabase, EndBound);
    // Each transaction has its own try, so a failure on the first does not leave the second open.
    // A failed commit is followed by a rollback, whose error is swallowed because this function
    // must not raise.
    for (db::Transaction* t : {&db.fbUpdateTrans, &db.fbViewTrans}) {
        if (!t->active())
            continue;
        try {
            t->commit();
        } catch (const Error&) {
            try {
                t->rollback();
            } catch (const Error&) {
            }
        }
    }
    // One deadline spans both transactions, so they share the 2000 ms.
    if (deadline.expired())
        db.fbDatabase.markLost();
}

void EndAgedCompanyTransactions(CompanyDatabase& db) {
    // The older one decides for both: ages of 500 and 2100 ms against a limit of 2000 end the two.
    if (std::max(db.fbUpdateTrans.ageMs(), db.fbViewTrans.ageMs()) >= db.transactionLifeMs)
        EndCompanyTransactions(db);
}

} // namespace lz
