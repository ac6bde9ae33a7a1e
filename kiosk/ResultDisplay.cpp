/*
 * Writes each lookup result into the kiosk's labels and carries the running sum from one article
 * to the next. A result is painted stage by stage as far as the lookup got, and one that carries
 * an error then has its texts replaced by a notice. The tape and its total are built from members
 * rather than from the labels, so emptying the labels loses nothing, and resetRunningSum() alone
 * starts the sum again.
 */
#include "kiosk/ResultDisplay.h"

#include "kiosk/CustomerNotice.h"
#include "kiosk/MoneyText.h"
#include "screen/StateReport.h"

namespace lz {

namespace {
const QChar CR(13);
const QChar EnDash(0x2013);
} // namespace

ResultDisplay::ResultDisplay(KioskScreen& screen, QLocale locale)
    : m_screen(screen), m_locale(std::move(locale)) {}

// The stages are ordered, so each block below runs for every lookup that got at least that far,
// and later blocks overwrite texts set by earlier ones.
void ResultDisplay::ShowResult(const PriceResult& r) {
    KioskScreen& s = m_screen;
    ++m_resultsShown;
    // An earlier article's picture never stands beside this price; this
    // article's own follows once it is painted.
    s.vFoto->setImage({});
    if (r.Stage >= LookupStage::KeySearched && !r.Found) {
        s.vArt->setText(QStringLiteral("* No encontrado *"));
        s.vPrecio->setText({});
        s.vUnidad->setText({});
        s.vDescuento->setText({});
        s.vOferta->setVisible(false);
        // A code that is no article may still be a customer's: the name and points then replace
        // the texts just set.
        if (r.Points) {
            s.vArt->setText(QStringLiteral("Cliente: ") + r.Points->CustomerName);
            s.vPrecio->setText(r.Points->PointsText);
            s.vUnidad->setText(QStringLiteral("puntos"));
        }
    }
    if (r.Stage >= LookupStage::ArticleRead) {
        s.vArt->setText(r.Description);
        s.vUnidad->setText(r.Unit);
    }
    if (r.Stage >= LookupStage::PriceTaxed)
        ++CantArticulos;
    if (r.Stage == LookupStage::PriceFinal) {
        // A scale label shows what it costs as the price; the unit element
        // carries the weight and the price per kg that multiply to it.
        const Money toPay = r.Scale ? r.Scale->amount : r.FinalPrice;
        if (r.OnOffer) {
            s.vOferta->setVisible(true);
            // The normal price takes the form of the price beside it: plain for an ordinary
            // article, the whole amount for a label by weight, and per kg for other scale labels.
            s.vDescuento->setText(!r.Scale            ? moneyText(r.NormalPrice, m_locale)
                                  : r.Scale->byWeight ? moneyText(r.Scale->normalAmount, m_locale)
                                                      : perKg(r.NormalPrice));
        } else {
            s.vDescuento->setText({});
            s.vOferta->setVisible(false);
        }
        if (r.Scale) {
            // With 1250 grams the text starts "1.250 kg × " in a locale with a decimal point, with
            // "≈ " before it when the label is not by weight. Without grams only the price per kg
            // remains.
            const QString weight = r.Scale->grams
                                       ? (r.Scale->byWeight ? QString() : QStringLiteral("≈ ")) +
                                             kilograms(*r.Scale->grams) + QStringLiteral(" × ")
                                       : QString();
            s.vUnidad->setText(weight + perKg(r.FinalPrice));
        }
        // Rounded before it is added: two prices of 1.004 show as 1.00 each and total 2.00, where
        // the unrounded sum of 2.008 would show as 2.01.
        Total += toPay.roundedToCents();
        const QString price = moneyText(toPay, m_locale);
        s.vPrecio->setText(price);
        if (MostrarDescr)
            ImportesAux += r.Description + QLatin1Char(' ');
        ImportesAux += QStringLiteral("+ ") + price + CR;
        const QString total = QStringLiteral("= ") + moneyText(Total, m_locale);
        // One dash for each character of the total: "= 12.50" gets seven.
        const QString rule(total.size(), EnDash);
        // A single article shows no tape, but its line is already in ImportesAux and appears with
        // the second one.
        if (CantArticulos > 1) {
            s.vAcumulados->setText(ImportesAux + rule + CR);
            s.vTotal->setText(total + CR);
        }
    }
    // The notice path logs and reports the painting itself, so either branch does so once.
    if (r.ErrorText.isEmpty()) {
        s.Imagen->setVisible(false);
        s.lbQuelvara->setVisible(false);
        reportTexts();
        state::reportPainted(*s.vArt, "result shown");
    } else {
        ShowUnavailable();
    }
}

void ResultDisplay::ShowMisread() {
    ++m_resultsShown;
    showNotice(MisreadNotice);
}

QString ResultDisplay::perKg(Money price) const {
    return moneyText(price, m_locale) + QStringLiteral(" / kg");
}

// Three decimals show every gram, so the weight is not rounded.
QString ResultDisplay::kilograms(std::int64_t grams) const {
    return m_locale.toString(static_cast<double>(grams) / 1000.0, 'f', 3) + QStringLiteral(" kg");
}

void ResultDisplay::ShowUnavailable() {
    showNotice(UnavailableNotice);
}

void ResultDisplay::showNotice(const QString& text) {
    KioskScreen& s = m_screen;
    s.vArt->setText(text);
    s.vPrecio->setText({});
    s.vUnidad->setText({});
    s.vDescuento->setText({});
    s.vOferta->setVisible(false);
    s.vFoto->setImage({});
    // Nothing stands over the notice.
    s.Imagen->setVisible(false);
    s.lbQuelvara->setVisible(false);
    reportTexts();
    state::reportPainted(*s.vArt, "result shown");
}

void ResultDisplay::reportTexts() const {
    // Leaves early so that no texts are gathered or built while the log category is off.
    if (!lzScreen().isDebugEnabled())
        return;
    const KioskScreen& s = m_screen;
    const std::pair<const char*, const ShadowLabel*> shown[] = {
        {"vArt", s.vArt},       {"vPrecio", s.vPrecio},       {"vUnidad", s.vUnidad},
        {"vOferta", s.vOferta}, {"vDescuento", s.vDescuento}, {"vAcumulados", s.vAcumulados},
        {"vTotal", s.vTotal},
    };
    const QImage& photo = s.vFoto->image();
    qCDebug(lzScreen).noquote()
        << "vFoto"
        << (s.vFoto->isHidden() ? QStringLiteral("(hidden)")
            : photo.isNull()    ? QString()
                                : QStringLiteral("%1x%2").arg(photo.width()).arg(photo.height()));
    if (!s.bBuscar->isHidden()) {
        // Where a finger touches it, for a driver that clicks as one would.
        const QPoint centre = s.bBuscar->mapToGlobal(s.bBuscar->rect().center());
        qCDebug(lzScreen).noquote() << "bBuscar" << centre.x() << centre.y();
    }
    for (const auto& [name, label] : shown) {
        QString text = label->isHidden() ? QStringLiteral("(hidden)") : label->text();
        // The tape's line ends become bars to keep each label on one log line: two articles read
        // "+ 5.00|+ 7.50|" before the rule.
        text.replace(QLatin1Char('\r'), QLatin1Char('|'))
            .replace(QLatin1Char('\n'), QLatin1Char('|'));
        qCDebug(lzScreen).noquote() << name << text;
    }
}

// Empties the tape's labels but not the members behind them, so the next priced article paints the
// whole tape again.
void ResultDisplay::ResetDisplay(const QString& text) {
    KioskScreen& s = m_screen;
    s.vArt->setText(text);
    s.vPrecio->setText({});
    s.vUnidad->setText({});
    s.vDescuento->setText({});
    s.vAcumulados->setText({});
    s.vTotal->setText({});
    s.vOferta->setVisible(false);
    s.vFoto->setImage({});
}

// The count, sum and lines go together: a count left behind would show the tape from the first new
// article on. MostrarDescr is a setting and stays.
void ResultDisplay::resetRunningSum() {
    CantArticulos = 0;
    Total = Money();
    ImportesAux.clear();
    m_screen.vAcumulados->setText({});
    m_screen.vTotal->setText({});
}

} // namespace lz
