/*
 * Writes a price lookup's reads as Firebird EXECUTE BLOCK texts and turns the rows they return
 * into PriceResult values. run() and runMany() first ask ready(), which calls build() when the
 * attachment or the discount mode has changed, or when the wait after a failed build is over.
 * build() prepares the step statements for their types and writes two texts from shared pieces.
 * Values are bound and read by position, so the texts, the Output enum and the setParam indexes
 * must change together. On failure fellBack() logs why, and an empty answer tells the caller to go
 * step by step.
 */
#include "pricing/LookupBlock.h"

#include "db/Text.h"
#include "pricing/Clock.h"
#include "pricing/CompanyDatabase.h"
#include "pricing/CustomerPoints.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/KeyParameter.h"
#include "pricing/Log.h"
#include "pricing/LookupSteps.h"

namespace lz {

namespace {

using namespace lookup;

// Tax rows the block hands back; an article with more is priced step by step.
constexpr int TaxSlots = 4;

// The block's outputs, in order.
enum Output {
    // Numbers the columns of the RETURNS clauses written in build(), counting from 0. The texts
    // share the first seven, ArticleId to Discount. After those, the single-scan block has four
    // more columns and its factors start at 11, while the block for several articles goes straight
    // on to its factors at 7, so Factor1 is wrong there.
    ArticleId,
    ListId,
    Name,
    Unit,
    NetPrice,
    Taxes,
    Discount,
    PointsTable_,
    CustomerName,
    CustomerPoints_,
    FromLabel_,
    Factor1
};

// "name TYPE, ..." for every output of a prepared statement, or empty when one
// of its types cannot be declared.
QString variables(const db::Statement& st, const QString& prefix) {
    // Variables are numbered by output position, so prefix P and two outputs declare P0 and P1.
    // The block text relies on this numbering when it names L2 and P1 directly.
    QString out;
    for (int i = 0; i < st.fieldCount(); ++i) {
        const QString type = st.fieldDeclaration(i);
        if (type.isEmpty())
            return {};
        out += QStringLiteral("DECLARE VARIABLE %1%2 %3;\n").arg(prefix).arg(i).arg(type);
    }
    return out;
}

// Builds the RETURNING_VALUES list that goes with variables(): prefix D and two outputs give
// ":D0,:D1". Both must get the same statement and prefix, or the call would fill undeclared
// variables or the wrong number of them.
QString targets(const db::Statement& st, const QString& prefix) {
    QStringList names;
    for (int i = 0; i < st.fieldCount(); ++i)
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return names.join(u',');
}

} // namespace

// Parameters go by position because the block text is full of colon names such as :ARTICLE, which
// are PSQL variables of the block and not parameters to bind.
LookupBlock::LookupBlock(db::Connection& connection, db::Transaction& transaction)
    : m_block(connection, transaction) {
    m_block.setAutoStartTransaction(true);
    m_block.setNamedParams(false);
}

// Decides whether the prepared block still fits. The text depends on the attachment and on whether
// our discount body runs in place, so a change in either one rebuilds it. m_generation starts at
// -1, and run() sets it back to that to ask for a rebuild.
bool LookupBlock::ready(CompanyDatabase& db) {
    const int generation = db.fbDatabase.generation();
    const bool inPlace = db.discount.runInPlace();
    const bool retry = !m_available && m_failedAt.isValid() && m_failedAt.elapsed() >= retryAfterMs;
    if (generation == m_generation && inPlace == m_inPlace && !retry)
        return m_available;
    // Recorded before the build, so a failed one is not repeated at each scan: the next call finds
    // the same generation and mode and returns false at once. Only when m_failedAt reaches
    // retryAfterMs, 180000 ms by default, does the retry condition let it through again.
    m_generation = generation;
    m_inPlace = inPlace;
    m_available = false;
    m_failedAt.invalidate();
    try {
        m_available = build(db);
        if (!m_available)
            fellBack(
                QStringLiteral("los procedimientos de esta base de datos no son los que espera"));
    } catch (const Error& e) {
        // Not this database's procedures, or a failure that may pass: the
        // step-by-step lookup serves it until the block is tried again.
        fellBack(QString::fromUtf8(e.what()));
    }
    // Forgetting the last reason after a good build lets the same failure be logged again if it
    // comes back later.
    if (m_available)
        m_logged.clear();
    return m_available;
}

// The timer starts before the check for a repeated reason, so a failure that is not logged again
// still begins a new wait. run() and runMany() cancel that wait afterwards, as their failures
// leave the built block in use.
void LookupBlock::fellBack(const QString& why) {
    m_failedAt.start();
    if (why == m_logged)
        return;
    m_logged = why;
    qCWarning(lzDb).noquote() << QStringLiteral("Por ahora las consultas de precio se hacen paso a "
                                                "paso (más viajes al servidor, mismos precios):")
                              << why;
}

// Returns false when the procedures or columns do not have the shape the text needs, and lets
// database errors pass to ready(), which handles both alike. m_inPlace must already be set, since
// it chooses the discount part of the text.
bool LookupBlock::build(CompanyDatabase& db) {
    // The step statements, prepared (the step-by-step lookup reuses them),
    // tell the types the block must declare to pass values on unchanged.
    EnsureCompanyTransactions(db);
    db::Connection& c = db.fbDatabase;
    db::Statement key(c, db.fbUpdateTrans), article(c, db.fbUpdateTrans), tax(c, db.fbUpdateTrans);
    key.setSql(Key);
    article.setSql(Article);
    tax.setSql(Tax);
    // Preparing is enough here: only the column and parameter types are read from these
    // statements, and none of them is executed.
    for (db::Statement* st : {&key, &article, &tax})
        st->prepare();
    db::StoredProc list(c, db.fbViewTrans), price(c, db.fbViewTrans), discount(c, db.fbViewTrans);
    struct Call {
        db::StoredProc& call;
        const char* name;
        int inputs;
    };
    std::vector<Call> calls{{list, ListProcedure, ListInputs},
                            {price, PriceProcedure, PriceInputs}};
    // Another body installed and held by another kiosk is never called: ours
    // runs in its place.
    if (!m_inPlace)
        calls.push_back({discount, DiscountProcedure, DiscountInputs});
    // Null inputs will do because the calls are prepared to learn their outputs and not run.
    for (const auto& p : calls) {
        p.call.setProcedureName(QString::fromLatin1(p.name));
        for (int i = 0; i < p.inputs; ++i)
            p.call.setInput(i, QVariant());
        p.call.prepareProcedure();
    }
    const int listName = list.fieldIndex(QStringLiteral("NOMBRE_PRECIO"));
    const int discountOut = m_inPlace ? 0 : discount.fieldIndex(QStringLiteral("DESCUENTO"));
    // The minimum counts come from what the text names: L2 needs three outputs of the list
    // procedure, P1 two of the price procedure, and the article read fills both NAME and UNIT. In
    // place, discountOut is 0 just to pass this test, as that form of the text does not use it.
    if (list.fieldCount() < 3 || listName < 0 || price.fieldCount() < 2 || discountOut < 0 ||
        key.fieldCount() < 1 || article.fieldCount() < 2 || tax.fieldCount() < 1)
        return false;

    // A customer key is read in the same call when the points table exists;
    // one created later is noticed and read on its own (see run()).
    m_withPoints = TableExists(db, QString::fromLatin1(PointsTable));
    db::Statement points(c, db.fbUpdateTrans);
    // Without a points table these stay as CHAR(1) stand-by types. The customer input and the two
    // customer columns are declared in either case, so the positions used by run() and the Output
    // enum do not shift.
    QString customerCode = QStringLiteral("CHAR(1)"), customerName = customerCode,
            customerPoints = customerCode;
    if (m_withPoints) {
        points.setSql(PointsQuery);
        points.prepare();
        if (points.fieldCount() < 2)
            return false;
        customerCode = points.paramDeclaration(0);
        customerName = points.fieldDeclaration(0);
        customerPoints = points.fieldDeclaration(1);
    }

    const DiscountInPlace ours = DiscountBodyInPlace();
    const QString code = key.paramDeclaration(0);
    const QString id = key.fieldDeclaration(0), name = article.fieldDeclaration(0),
                  unit = article.fieldDeclaration(1), factor = tax.fieldDeclaration(0),
                  percent = m_inPlace ? QStringLiteral("NUMERIC(9,6)")
                                      : discount.fieldDeclaration(discountOut),
                  net = price.fieldDeclaration(1);
    const QString called = variables(list, "L") + variables(price, "P");
    const QString declared = called.isEmpty() ? QString()
                                              : called + (m_inPlace ? ours.declarations + u'\n'
                                                                    : variables(discount, "D"));
    for (const QString& t :
         {code, id, name, unit, factor, percent, net, customerCode, customerName, customerPoints})
        if (t.isEmpty())
            return false;
    if (declared.isEmpty())
        return false;
    // Both forms price one unit and leave the percentage in DISCOUNT. In place, the V_ variables
    // are filled first because our statements read their inputs from them. Otherwise the
    // procedure's outputs land in D0, D1 and so on, and the one called DESCUENTO is copied: at
    // index 1 that is D1.
    const QString discountStep =
        m_inPlace
            ? QStringLiteral("  V_CLIENTE_ID = :CUSTOMER;\n  V_ARTICULO_ID = :ARTICLE;\n"
                             "  V_FECHA_VENTA = :TODAY;\n  V_HORA_VENTA = :NOW_TIME;\n"
                             "  V_UNIDADES = 1;\n%1\n  DISCOUNT = DESCUENTO;")
                  .arg(ours.statements)
            : QStringLiteral("  EXECUTE PROCEDURE %1(:CUSTOMER, :ARTICLE, :TODAY, :NOW_TIME, 1) "
                             "RETURNING_VALUES %2;\n  DISCOUNT = D%3;")
                  .arg(QString::fromLatin1(DiscountProcedure), targets(discount, "D"))
                  .arg(discountOut);
    // With the table, the points query is rewritten to run inside the block: mid(7) cuts its
    // leading "SELECT " so that FIRST 1 can follow a new SELECT, and :clave becomes the block's
    // own input. This holds only while the query starts with exactly those seven characters.
    // Without the table, naming it would make the block fail to prepare, so the catalog is counted
    // instead; the name is uppercased because Firebird stores unquoted names that way.
    const QString notFound =
        m_withPoints
            ? QStringLiteral("    POINTS_TABLE = 1;\n"
                             "    IF (CUSTOMER_SEARCH = 1) THEN\n"
                             "      SELECT FIRST 1 %1 INTO :CUSTOMER_NAME, :CUSTOMER_POINTS;\n")
                  .arg(PointsQuery.join(u'\n')
                           .replace(QStringLiteral(":clave"), QStringLiteral(":CUSTOMER_CODE"))
                           .mid(7))
            : QStringLiteral("    SELECT count(*) FROM rdb$relations WHERE rdb$relation_name = "
                             "'%1' INTO :POINTS_TABLE;\n")
                  .arg(QString::fromLatin1(PointsTable).toUpper());

    // Makes the columns F1 to F4 and the IF chain that fills them inside the tax loop. The third
    // tax row finds TAXES = 3 and sets F3. A fifth row matches no branch but is still counted, so
    // TAXES = 5 tells the reader that a factor is missing from the row.
    QStringList factors, assigns;
    for (int i = 1; i <= TaxSlots; ++i) {
        factors << QStringLiteral("F%1 %2").arg(i).arg(factor);
        assigns << QStringLiteral("    %1IF (TAXES = %2) THEN F%2 = :F;")
                       .arg(i == 1 ? "" : "ELSE ")
                       .arg(i);
    }
    // Each read below is the step lookup's own statement or call; FIRST 1
    // takes the first row as the steps do, and '' stands for a null list
    // name as the steps pass its text.
    const QString steps =
        QStringLiteral(
            "  EXECUTE PROCEDURE %1(:CUSTOMER, :ARTICLE, :TODAY) RETURNING_VALUES %2;\n"
            "  IF (L2 IS NULL) THEN\n"
            "    LIST = DEFAULT_LIST;\n"
            "  ELSE\n"
            "  BEGIN\n"
            "    SELECT FIRST 1 precio_empresa_id FROM precios_empresa WHERE nombre = "
            "COALESCE(:L%3, '')\n"
            "      INTO :LIST;\n"
            "    LIST = COALESCE(LIST, 0);\n"
            "  END\n"
            "  SELECT FIRST 1 nombre, unidad_venta FROM articulos WHERE articulo_id = :ARTICLE "
            "INTO :NAME, :UNIT;\n"
            "  EXECUTE PROCEDURE %4(:ARTICLE, :LIST, :CURRENCY, :TODAY, 0) RETURNING_VALUES %5;\n"
            "  NET = P1;\n"
            "  TAXES = 0;\n"
            "  FOR SELECT factor_pctje FROM FACTORES_IMPTO_ART_SI(:ARTICLE,'N',0,0,0,'N') INTO :F "
            "DO\n"
            "  BEGIN\n"
            "    TAXES = TAXES + 1;\n"
            "%6\n"
            "  END\n"
            "%7\n"
            "  SUSPEND;\n")
            .arg(QString::fromLatin1(ListProcedure), targets(list, "L"), QString::number(listName),
                 QString::fromLatin1(PriceProcedure), targets(price, "P"), assigns.join(u'\n'),
                 discountStep);
    // Shared by both texts, which is what keeps their first seven columns alike. It is left open
    // at the end, for each text to add its own last columns and the closing parenthesis.
    const QString returns =
        QStringLiteral("RETURNS (ARTICLE %1, LIST BIGINT, NAME %2, UNIT %3, NET %4, TAXES INTEGER, "
                       "DISCOUNT %5,\n")
            .arg(id, name, unit, net, percent);
    // In the block for several articles these variables live across the whole loop, and a PSQL
    // SELECT INTO that finds no row leaves its targets as they were. That is why LIST, NAME and
    // UNIT are set to null for each article there. F1 to F4 are not, so only the first TAXES of
    // them belong to the current row.
    const QString locals = QStringLiteral("DECLARE VARIABLE F %1;\n").arg(factor) + declared;
    // The eleven "?" are bound as 0 to 10 in run(). FROM_LABEL is set before the label's key is
    // searched, so it also marks a label that matched no article. When no article is found the
    // block still gives one row through SUSPEND before it leaves, and run() reads the customer
    // columns from that row.
    const QString text =
        QStringLiteral(
            "EXECUTE BLOCK (CODE %1 = ?, SEARCH SMALLINT = ?, CUSTOMER INTEGER = ?, DEFAULT_LIST "
            "INTEGER = ?,\n"
            "  CURRENCY INTEGER = ?, TODAY DATE = ?, NOW_TIME TIME = ?, CUSTOMER_CODE %2 = ?,\n"
            "  CUSTOMER_SEARCH SMALLINT = ?, LABEL_CODE %1 = ?, LABEL_SEARCH SMALLINT = ?)\n")
            .arg(code, customerCode) +
        returns +
        QStringLiteral("  POINTS_TABLE INTEGER, CUSTOMER_NAME %1, CUSTOMER_POINTS %2, FROM_LABEL "
                       "SMALLINT, %3)\n")
            .arg(customerName, customerPoints, factors.join(QStringLiteral(", "))) +
        QStringLiteral("AS\n") + locals +
        QStringLiteral("BEGIN\n"
                       "  FROM_LABEL = 0;\n"
                       "  IF (SEARCH = 1) THEN\n"
                       "    SELECT FIRST 1 articulo_id FROM claves_articulos WHERE clave_articulo "
                       "= :CODE INTO :ARTICLE;\n"
                       "  IF (ARTICLE IS NULL AND LABEL_SEARCH = 1) THEN\n"
                       "  BEGIN\n"
                       "    FROM_LABEL = 1;\n"
                       "    SELECT FIRST 1 articulo_id FROM claves_articulos WHERE clave_articulo "
                       "= :LABEL_CODE INTO :ARTICLE;\n"
                       "  END\n"
                       "  IF (ARTICLE IS NULL) THEN\n"
                       "  BEGIN\n") +
        notFound + QStringLiteral("    SUSPEND;\n    EXIT;\n  END\n") + steps +
        QStringLiteral("END");
    // The same reads for several articles given by id, a row each, in the
    // order given: the prices of a list of articles in one round trip.
    m_manyText =
        QStringLiteral("EXECUTE BLOCK (IDS VARCHAR(%1) = ?, CUSTOMER INTEGER = ?, DEFAULT_LIST "
                       "INTEGER = ?,\n"
                       "  CURRENCY INTEGER = ?, TODAY DATE = ?, NOW_TIME TIME = ?)\n")
            .arg(ManyIdsLength) +
        returns + QStringLiteral("  %1)\n").arg(factors.join(QStringLiteral(", "))) +
        QStringLiteral("AS\n") + locals +
        QStringLiteral("DECLARE VARIABLE REST VARCHAR(%1);\n"
                       "DECLARE VARIABLE AT_COMMA INTEGER;\n"
                       "BEGIN\n"
                       "  REST = IDS;\n"
                       "  WHILE (CHAR_LENGTH(REST) > 0) DO\n"
                       "  BEGIN\n"
                       "    AT_COMMA = POSITION(',' IN REST);\n"
                       "    ARTICLE = CAST(SUBSTRING(REST FROM 1 FOR AT_COMMA - 1) AS INTEGER);\n"
                       "    REST = SUBSTRING(REST FROM AT_COMMA + 1);\n"
                       "    LIST = NULL;\n"
                       "    NAME = NULL;\n"
                       "    UNIT = NULL;\n")
            .arg(ManyIdsLength) +
        steps + QStringLiteral("  END\nEND");
    // The old statement holds the previous text, so it is dropped and runMany() makes another from
    // the new one. The single-scan block is prepared right here, so that a text the server refuses
    // counts as a failed build and not as a failed scan.
    m_many.reset();
    m_block.setSql({text});
    m_block.prepare();
    return true;
}

std::optional<PriceResult> LookupBlock::run(CompanyDatabase& db, const QString& code,
                                            const PricingContext& ctx,
                                            const std::optional<QString>& labelKey) {
    // A connection that went away is attached again by the step lookup.
    if (db.fbDatabase.lost() || !db.fbDatabase.connected())
        return std::nullopt;
    try {
        if (!ready(db))
            return std::nullopt;
        // Not executed: keyParameter() needs a statement with the key parameter to judge whether
        // the code, and further down the label's key, can be a key at all.
        db::Statement key(db.fbDatabase, db.fbUpdateTrans);
        key.setAutoStartTransaction(true);
        key.setSql(Key);
        const std::optional<QString> keyValue = keyParameter(key, QStringLiteral("c"), code);
        // One reading of the clock gives both values, so a scan at midnight cannot pair one day's
        // date with the other day's time.
        const QDateTime now = localNow();
        // A code that cannot be a key is bound as null with its flag at 0. The block then skips
        // that search, where the raw value could make the server refuse the whole call. The
        // customer code and the label's key below follow the same pattern.
        m_block.setParam(0, keyValue ? QVariant(*keyValue) : QVariant());
        m_block.setParam(1, keyValue ? 1 : 0);
        m_block.setParam(2, ctx.ClienteID);
        m_block.setParam(3, ctx.PrecioID);
        m_block.setParam(4, ctx.MonedaID);
        m_block.setParam(5, now.date());
        m_block.setParam(6, now.time());
        std::optional<QString> customerValue;
        if (m_withPoints) {
            db::Statement points(db.fbDatabase, db.fbUpdateTrans);
            points.setAutoStartTransaction(true);
            points.setSql(PointsQuery);
            customerValue = keyParameter(points, QStringLiteral("clave"), code);
        }
        m_block.setParam(7, customerValue ? QVariant(*customerValue) : QVariant());
        m_block.setParam(8, customerValue ? 1 : 0);
        const std::optional<QString> labelValue =
            labelKey ? keyParameter(key, QStringLiteral("c"), *labelKey) : std::nullopt;
        m_block.setParam(9, labelValue ? QVariant(*labelValue) : QVariant());
        m_block.setParam(10, labelValue ? 1 : 0);
        m_block.execute();

        PriceResult r;
        r.Code = code;
        r.Stage = LookupStage::KeySearched;
        r.Found = !m_block.field(ArticleId).isNull();
        if (labelKey && m_block.field(FromLabel_).asInt() == 1) {
            r.Code = *labelKey;
            r.FromLabel = true;
        }
        // A label names an article, so when its key is not found either, no customer points are
        // looked for.
        if (!r.Found && r.FromLabel)
            return r;
        if (!r.Found) {
            if (m_withPoints) {
                const QString name =
                    db::withoutTrailingBlanks(m_block.field(CustomerName).asString());
                if (!name.isEmpty())
                    r.Points = CustomerPoints{name, m_block.field(CustomerPoints_).asString()};
            } else if (m_block.field(PointsTable_).asInt() > 0) {
                // The points table appeared since the block was built.
                r.Points = CustomerPointsByKey(db, code);
                // Makes the next ready() rebuild the block with the points read inside it. This
                // scan has its points from the separate query just above.
                m_generation = -1;
            }
            return r;
        }
        const int taxes = m_block.field(Taxes).asInt();
        if (taxes > TaxSlots)
            return std::nullopt;
        r.ArticleID = m_block.field(ArticleId).asInt();
        r.PriceListID = m_block.field(ListId).asInt();
        r.Description = db::withoutTrailingBlanks(m_block.field(Name).asString());
        r.Unit = db::withoutTrailingBlanks(m_block.field(Unit).asString());
        // The price travels as a whole number of ten-thousandths: 12.50 arrives as 125000, which
        // avoids floating point.
        r.NetPrice = Money::fromScaled(m_block.field(NetPrice).asScaled(4), 4);
        Money tax;
        for (int i = 0; i < taxes; ++i)
            tax = plusTax(tax, m_block.field(Factor1 + i), r.NetPrice);
        r.TaxAmount = tax;
        r.NormalPrice = r.NetPrice + tax;
        applyDiscount(r, m_block.field(Discount));
        return r;
    } catch (const Error& e) {
        // Used here for its log line. m_logged is cleared only by a successful build, so an error
        // that repeats with the same text is not logged at every scan.
        fellBack(QString::fromUtf8(e.what()));
        m_failedAt.invalidate(); // the block itself stands; the next scan tries it
        return std::nullopt;
    }
}

std::optional<std::vector<PriceResult>> LookupBlock::runMany(CompanyDatabase& db,
                                                             const std::vector<std::int32_t>& ids,
                                                             const PricingContext& ctx) {
    // An empty vector means the work is done, while nullopt means the caller must find the prices
    // another way.
    if (ids.empty())
        return std::vector<PriceResult>{};
    if (int(ids.size()) > ManyLimit || db.fbDatabase.lost() || !db.fbDatabase.connected())
        return std::nullopt;
    try {
        if (!ready(db))
            return std::nullopt;
        // Made on first use and kept for later calls. build() drops it at each rebuild, so the
        // statement and m_manyText stay in step.
        if (!m_many) {
            m_many = std::make_unique<db::Statement>(db.fbDatabase, db.fbUpdateTrans);
            m_many->setAutoStartTransaction(true);
            m_many->setNamedParams(false);
            m_many->setSql({m_manyText});
        }
        // Every id gets a comma, the last one too, because the block cuts at the next comma until
        // nothing is left: "12,7," gives 12 and leaves "7,", which gives 7 and leaves an empty
        // text. An id takes at most 11 characters with its sign, so 12 with the comma, and 40 of
        // them fit the 480 of ManyIdsLength.
        QString list;
        for (std::int32_t id : ids)
            list += QString::number(id) + u',';
        const QDateTime now = localNow();
        m_many->setParam(0, list);
        m_many->setParam(1, ctx.ClienteID);
        m_many->setParam(2, ctx.PrecioID);
        m_many->setParam(3, ctx.MonedaID);
        m_many->setParam(4, now.date());
        m_many->setParam(5, now.time());
        m_many->execute();
        std::vector<PriceResult> out;
        // The block suspends once per id, so rows match the ids one to one, in order, and an id
        // given twice comes back twice.
        for (; !m_many->eof(); m_many->next()) {
            PriceResult r;
            // Set before the taxes are checked. An article with more than four tax rows keeps this
            // stage and has no prices, so one such article does not cost the caller the whole
            // batch.
            r.Stage = LookupStage::ArticleRead;
            r.Found = true;
            r.ArticleID = m_many->field(ArticleId).asInt();
            r.PriceListID = m_many->field(ListId).asInt();
            r.Description = db::withoutTrailingBlanks(m_many->field(Name).asString());
            r.Unit = db::withoutTrailingBlanks(m_many->field(Unit).asString());
            const int taxes = m_many->field(Taxes).asInt();
            if (taxes <= TaxSlots) {
                r.NetPrice = Money::fromScaled(m_many->field(NetPrice).asScaled(4), 4);
                Money tax;
                // The many-block has no points columns: its factors follow the discount.
                for (int i = 0; i < taxes; ++i)
                    tax = plusTax(tax, m_many->field(Discount + 1 + i), r.NetPrice);
                r.TaxAmount = tax;
                r.NormalPrice = r.NetPrice + tax;
                applyDiscount(r, m_many->field(Discount));
            }
            out.push_back(std::move(r));
        }
        m_many->close();
        return out;
    } catch (const Error& e) {
        fellBack(QString::fromUtf8(e.what()));
        m_failedAt.invalidate();
        // Drops the statement along with any rows read so far; the next call makes a new one from
        // the text that was kept.
        m_many.reset();
        return std::nullopt;
    }
}

} // namespace lz
