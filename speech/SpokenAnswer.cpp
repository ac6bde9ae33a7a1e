/*
 * Builds the Spanish sentences to be said from a lookup result, a notice, a picture's description
 * or a volume. spokenResult() picks the kind of answer by lookup stage and content, and leaves
 * scale labels to scaleSale(). Text fragments pass through sentence(), which makes them safe to
 * join end to end, and the trailing space is trimmed at the end. Numbers, money and weights are
 * worded by the SpokenNumbers functions.
 */
#include "speech/SpokenAnswer.h"

#include "speech/SpokenNumbers.h"

#include <QRegularExpression>

namespace lz::speech {

namespace {

// Descriptions abbreviate their measures ("Café molido 400 g"); a voice reads
// the letters one by one.
QString measuresInWords(QString text) {
    // The closing \b matters as much as the list: in "400 gr" the shorter "g" is tried first,
    // fails at the boundary, and "gr" is then taken. Each abbreviation here needs its row in
    // `units`, or its measure stays as written.
    static const QRegularExpression measure(
        QStringLiteral("\\b(\\d+)\\s?(kg|g|gr|grs|ml|l|lt|lts|pza|pzas|pz)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    struct Unit {
        const char* abbreviation;
        const char* one;
        const char* many;
    };
    static const Unit units[] = {
        {"kg", "kilo", "kilos"},     {"g", "gramo", "gramos"},          {"gr", "gramo", "gramos"},
        {"grs", "gramo", "gramos"},  {"ml", "mililitro", "mililitros"}, {"l", "litro", "litros"},
        {"lt", "litro", "litros"},   {"lts", "litro", "litros"},        {"pza", "pieza", "piezas"},
        {"pzas", "pieza", "piezas"}, {"pz", "pieza", "piezas"}};
    QString out;
    qsizetype from = 0;
    for (auto it = measure.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString abbreviation = m.captured(2).toLower();
        for (const Unit& u : units) {
            if (abbreviation != QLatin1String(u.abbreviation))
                continue;
            // Copies the text since the last measure, then the words: "Café molido 400 g" gives
            // "Café molido " and "cuatrocientos gramos". What follows the last measure is added at
            // the return.
            out += text.mid(from, m.capturedStart() - from);
            out += countWords(m.captured(1).toULongLong(), QString::fromUtf8(u.one),
                              QString::fromUtf8(u.many));
            from = m.capturedEnd();
            break;
        }
    }
    return out + text.mid(from);
}

// Ends a text with one full stop and a space, without doubling a stop already there. Blank text
// gives nothing, so an absent description leaves no stray stop.
QString sentence(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return t.endsWith(QLatin1Char('.')) ? t + QLatin1Char(' ') : t + QStringLiteral(". ");
}

QString pointsWords(const QString& points) {
    bool number = false;
    // Commas are taken as thousands separators: "1,250" becomes 1250 and is said as "mil
    // doscientos cincuenta puntos". "12.5" is not whole, so its digits are kept: "12.5 puntos".
    const double value = QString(points).remove(QLatin1Char(',')).toDouble(&number);
    // The range tests must stay ahead of the cast, since converting a negative or too large double
    // to an unsigned integer is undefined.
    if (number && value >= 0 && value < 1e15 && value == double(std::uint64_t(value)))
        return countWords(std::uint64_t(value), QStringLiteral("punto"), QStringLiteral("puntos"));
    return points + QStringLiteral(" puntos");
}

// Needs r.Scale to be set. For 305 g at 100 pesos the kilo it says the article, then "trescientos
// cinco gramos: treinta pesos con cincuenta centavos, a cien pesos el kilo."
QString scaleSale(const PriceResult& r) {
    const ScaleSale& s = *r.Scale;
    QString said = sentence(measuresInWords(r.Description));
    const QString perKilo = moneyWords(r.FinalPrice) + QStringLiteral(" el kilo");
    if (s.grams) {
        said += (s.byWeight ? QString() : QStringLiteral("aproximadamente ")) +
                weightWords(*s.grams) + QStringLiteral(": ");
    }
    said += sentence(moneyWords(s.amount) + QStringLiteral(", a ") + perKilo);
    // For a sale by weight the normal price is the amount for this same portion, so it compares
    // with the amount just said; otherwise it is the price per kilo.
    if (r.OnOffer)
        said += sentence(QStringLiteral("en oferta; precio normal: ") +
                         (s.byWeight ? moneyWords(s.normalAmount)
                                     : moneyWords(r.NormalPrice) + QStringLiteral(" el kilo")));
    return said;
}

} // namespace

QString spokenResult(const PriceResult& r, const std::optional<SpokenSum>& sum, bool privateAudio) {
    QString said;
    // The >= relies on the order of the LookupStage values. Before that stage a missing article is
    // not yet "not found", and the code falls through to the description alone.
    if (r.Stage >= LookupStage::KeySearched && !r.Found) {
        if (!r.Points)
            return QStringLiteral("No encontrado.");
        // Where others may hear, neither the name nor the points are said.
        if (!privateAudio)
            return QStringLiteral("Tarjeta de cliente. Sus puntos se muestran en la pantalla.");
        return sentence(QStringLiteral("Cliente: ") + r.Points->CustomerName) +
               sentence(pointsWords(r.Points->PointsText)).trimmed();
    }
    if (r.Stage != LookupStage::PriceFinal)
        return sentence(measuresInWords(r.Description)).trimmed();
    if (r.Scale) {
        said = scaleSale(r);
    } else {
        said = sentence(measuresInWords(r.Description)) + sentence(moneyWords(r.FinalPrice));
        if (!r.Unit.trimmed().isEmpty())
            said += sentence(QStringLiteral("Unidad: ") + r.Unit.trimmed().toLower());
        if (r.OnOffer)
            said +=
                sentence(QStringLiteral("en oferta; precio normal: ") + moneyWords(r.NormalPrice));
    }
    // The total is said from two articles up.
    if (sum && sum->count > 1)
        said += sentence(QStringLiteral("Total de ") +
                         countWords(std::uint64_t(sum->count), QStringLiteral("artículo"),
                                    QStringLiteral("artículos")) +
                         QStringLiteral(": ") + moneyWords(sum->total));
    return said.trimmed();
}

QString spokenNotice(const QString& notice) {
    return sentence(notice).trimmed();
}

QString spokenPicture(const QString& description) {
    return sentence(QStringLiteral("En la pantalla, la foto de ") + measuresInWords(description))
        .trimmed();
}

QString spokenWelcome() {
    return QStringLiteral("Precios con voz. Escanee un artículo para oír su precio. Para repetir, "
                          "escanee otra vez la tarjeta de voz.");
}

QString spokenVolume(int volume) {
    // A negative volume becomes zero first, as the unsigned conversion would turn it into a huge
    // number.
    return QStringLiteral("Volumen ") + numberWords(std::uint64_t(volume < 0 ? 0 : volume)) +
           QLatin1Char('.');
}

} // namespace lz::speech
