/*
 * Checks the discount stored procedures by installing and running them in temporary Firebird
 * databases. Policies and maximum discounts are written through a Session, while a separate
 * CompanyDatabase attachment installs the procedure and then executes it. Outputs are read as
 * text, so the six decimals are compared exactly. Both forms of the maximum-discount procedure are
 * covered, as is an installation without a connection.
 */
#include "pricing/DiscountProcedure.h"
#include "db/StoredProc.h"
#include "fixture/Fixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

using namespace lz;
using namespace lz::fixture;

namespace {

struct Outputs {
    QString descuento, topado, cli, vol, promo;
};

Outputs runDiscount(CompanyDatabase& company, int article, const QString& procedure) {
    EnsureCompanyTransactions(company);
    auto& sp = company.fbSP1;
    sp.setProcedureName(procedure);
    sp.setInput(0, 1);
    sp.setInput(1, article);
    // The policies' date and hour limits below are set around this fixed day and noon.
    sp.setInput(2, QDate(2026, 12, 13));
    sp.setInput(3, QTime(12, 0));
    sp.setInput(4, 1);
    sp.executeProcedure();
    return {sp.output("DESCUENTO").asString(), sp.output("FUE_TOPADO").asString(),
            sp.output("DESCUENTO_CLI").asString(), sp.output("DESCUENTO_VOL").asString(),
            sp.output("DESCUENTO_PROMO").asString()};
}

void attach(CompanyDatabase& company, const QString& path) {
    company.fbDatabase.setDatabaseName(path);
    company.fbDatabase.params() = Access{}.params();
    company.fbDatabase.setConnected(true);
}

QStringList grantees(Session& s, const QString& procedure) {
    s.st.clear();
    // Firebird pads system names with blanks, hence the trim; 'X' is the execute privilege, and
    // the ordering lets the lists be compared directly.
    s.st.sql() << "select trim(rdb$user) from rdb$user_privileges"
               << "where rdb$relation_name = ? and rdb$privilege = 'X' order by 1";
    s.st.setParam(0, procedure);
    s.st.execute();
    QStringList out;
    for (; !s.st.eof(); s.st.next())
        out << s.st.field(0).asString();
    s.st.close();
    return out;
}

} // namespace

TEST(DiscountProcedure, CombinesPoliciesAsMicrosipDoes) {
    struct PolicyRow {
        const char* percent;
        bool exclusive;
        char kind;
    };
    struct Case {
        const char* what;
        std::vector<PolicyRow> policies;
        const char* maximum; // nullptr: no maximum row
        Outputs expected;
    };
    // Kinds C, V and P are reported in the CLI, VOL and PROMO outputs. Non-exclusive policies
    // compound: 10 and 5 percent leave 0.90 x 0.95 = 0.855, a discount of 14.5 and not 15. When an
    // exclusive policy or the maximum decides, the whole result is expected in DESCUENTO_CLI and
    // the other two parts are zero.
    const Case cases[] = {
        {"none", {}, nullptr, {"0.000000", "N", "0.000000", "0.000000", "0.000000"}},
        {"compounding",
         {{"10", false, 'P'}, {"5", false, 'C'}},
         nullptr,
         {"14.500000", "N", "5.000000", "0.000000", "10.000000"}},
        {"exclusive beats larger non-exclusive",
         {{"20", false, 'V'}, {"5", true, 'P'}},
         nullptr,
         {"5.000000", "N", "5.000000", "0.000000", "0.000000"}},
        {"largest exclusive",
         {{"5", true, 'P'}, {"8", true, 'V'}, {"3", true, 'C'}},
         nullptr,
         {"8.000000", "N", "8.000000", "0.000000", "0.000000"}},
        {"exclusive zero has no effect",
         {{"0", true, 'P'}, {"20", false, 'V'}},
         nullptr,
         {"20.000000", "N", "0.000000", "20.000000", "0.000000"}},
        {"cap",
         {{"10", false, 'P'}, {"5", false, 'C'}},
         "12",
         {"12.000000", "S", "12.000000", "0.000000", "0.000000"}},
        {"under the cap",
         {{"10", false, 'P'}},
         "12",
         {"10.000000", "N", "0.000000", "0.000000", "10.000000"}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("D.fdb");
    createCompany(path, Access{});
    Session s(path, Access{});
    int article = 1;
    // Article ids count up from 1 with the cases, so policies do not mix, and the second loop must
    // walk the cases in the same order.
    for (const Case& c : cases) {
        for (const PolicyRow& p : c.policies) {
            Policy policy;
            policy.percent = p.percent;
            policy.exclusive = p.exclusive;
            policy.kind = QChar(p.kind);
            policy.articleId = article;
            addPolicy(s, policy);
        }
        if (c.maximum)
            setMaxDiscount(s, article, c.maximum);
        ++article;
    }
    // Policies out of their date, hour or for another customer do not count.
    Policy stale;
    // Article 1 belongs to the case without policies, so if one of these three counted, its
    // expected 0 would change. Each limit is cleared before the next is set, so that a single
    // reason excludes the policy each time.
    stale.percent = "50";
    stale.articleId = 1;
    stale.dateTo = QDate(2026, 12, 12);
    addPolicy(s, stale);
    stale.dateTo = QVariant();
    stale.timeFrom = QTime(13, 0);
    addPolicy(s, stale);
    stale.timeFrom = QVariant();
    stale.customerId = 7;
    addPolicy(s, stale);

    CompanyDatabase company;
    attach(company, path);
    InstallDiscountProcedure(company);
    article = 1;
    for (const Case& c : cases) {
        const Outputs o = runDiscount(company, article++, "QUELVARA_GET_DSCTO_ART");
        EXPECT_EQ(o.descuento, c.expected.descuento) << c.what;
        EXPECT_EQ(o.topado, c.expected.topado) << c.what;
        EXPECT_EQ(o.cli, c.expected.cli) << c.what;
        EXPECT_EQ(o.vol, c.expected.vol) << c.what;
        EXPECT_EQ(o.promo, c.expected.promo) << c.what;
    }
}

TEST(DiscountProcedure, InstallsAndGrantsTheVariantThatFitsEachMicrosipVersion) {
    struct Case {
        MaxDiscountForm form;
        const char* installed;
        const char* refused;
    };
    const Case cases[] = {
        {MaxDiscountForm::TwoOutputs, "QUELVARA_GET_DSCTO_ART", "QUELVARA_GET_DSCTO_ART_ANT"},
        {MaxDiscountForm::OneOutput, "QUELVARA_GET_DSCTO_ART_ANT", "QUELVARA_GET_DSCTO_ART"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("V.fdb");
        createCompany(path, Access{}, {c.form, true});
        Session s(path, Access{});
        addArticle(s, {1, "A", "Pieza", "1", {"A"}, {}});
        Policy p;
        p.percent = "10";
        p.articleId = 1;
        addPolicy(s, p);
        setMaxDiscount(s, 1, "7");

        CompanyDatabase company;
        attach(company, path);
        for (int run = 0; run < 2; ++run) { // a second start replaces them silently
            InstallDiscountProcedure(company);
            // Installing has to finish its own update transaction, on the first run and when
            // replacing.
            EXPECT_FALSE(company.fbUpdateTrans.active());
        }
        EXPECT_EQ(grantees(s, c.installed), (QStringList{"SYSDBA", "USUARIO_MICROSIP"}))
            << c.installed;
        EXPECT_EQ(s.scalar("select count(*) from rdb$procedures where rdb$procedure_name = ?",
                           {QString(c.refused)}),
                  "0");
        // A 10 percent policy held to 7 shows that the installed variant really reads the maximum
        // in this form of the procedure.
        const Outputs o = runDiscount(company, 1, c.installed);
        EXPECT_EQ(o.descuento, "7.000000") << c.installed;
        EXPECT_EQ(o.topado, "S");
    }
}

// Must neither raise an error nor open the connection on its own.
TEST(DiscountProcedure, InstallWithoutAttachedDatabaseDoesNothing) {
    CompanyDatabase company;
    InstallDiscountProcedure(company);
    EXPECT_FALSE(company.fbDatabase.connected());
}
