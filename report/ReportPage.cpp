/*
 * Turns a finished JournalSummary into two byte arrays: a Spanish HTML page with its CSS and SVG
 * charts inside it, and the CSV of the codes not found. Nothing here reads the journal or writes a
 * file; the lists are shown in the order the summary gives them. reportPage appends section after
 * section to one string, while small helpers format numbers, dates and table cells and barChart
 * draws both charts. Text from outside passes through esc or codeOrNone before it joins the
 * markup. Each template is filled before it is appended, so a percent sign already on the page is
 * not taken for a placeholder.
 */
#include "report/ReportPage.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace lz {

namespace {

// Escapes the angle brackets, the ampersand and the double quote. That covers text between tags
// and inside double-quoted attributes, the only kind written here; an attribute in single quotes
// would need more.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// An invalid date gives an empty string, so a cell stays blank rather than failing.
QString dayText(QDate day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// Cut to the minute, which is enough for reading; the CSV keeps the seconds.
QString momentText(const QDateTime& when) {
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Groups the digits in threes with a comma, whatever the computer's locale. The sign is set aside
// first, so that it never counts as a digit.
QString number(std::int64_t n) {
    QString digits = QString::number(n < 0 ? -n : n);
    // Goes from right to left, so a comma put in does not move the places still to come: 1234567
    // becomes 1234,567 at place 4, then 1,234,567 at place 1. Stopping before 0 keeps 123456 from
    // getting a comma in front.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// A round step for a chart's scale: 1, 2 or 5 times a power of ten.
int niceStep(int top, int lines) {
    // Divides rounding up, so that `lines` steps are enough to reach `top`; at least 1, since a
    // step of 0 would never end the caller's loop. For a top of 90 and 4 lines: 93 / 4 = 23.
    const int rough = std::max(1, (top + lines - 1) / lines);
    int power = 1;
    // The largest power of ten not above the rough step: 10 for 23. The loop below then tries 10,
    // 20 and 50, and 50 is the first that is not less than 23.
    while (power * 10 <= rough)
        power *= 10;
    for (int f : {1, 2, 5, 10})
        if (f * power >= rough)
            return f * power;
    return 10 * power;
}

// One bar of a chart. The label goes below the axis as plain text and the title is the text of the
// bar's group; barChart escapes both, so callers must not.
struct Bar {
    QString label;
    QString title;
    int total = 0;
    // A part of total, not added to it: both are measured from the same base line.
    int marked = 0;
};

// Bars with a light scale, the marked part of each (the codes not found) in its own colour.
QString barChart(const std::vector<Bar>& bars, const QString& caption, int labelEvery) {
    // Units of the SVG's own viewBox, not pixels: the style sheet stretches the chart to the width
    // of its section. The left margin holds the numbers of the scale, the bottom one the labels.
    // What is left for the bars is 904 by 214.
    const int width = 960, height = 260, left = 48, right = 8, top = 12, bottom = 34;
    const int plotW = width - left - right, plotH = height - top - bottom;
    int most = 0;
    for (const Bar& b : bars)
        most = std::max(most, b.total);
    // With no scans at all the step is still 1 and scaleTop 1, so the divisions by scaleTop below
    // never meet a zero.
    const int step = niceStep(std::max(most, 1), 4);
    // Rounds the highest bar up to a whole number of steps, so that the top grid line is the top
    // of the plot. A highest bar of 90 with step 50 gives 139 / 50 * 50 = 100, with lines at 0, 50
    // and 100.
    const int scaleTop = std::max(step, (most + step - 1) / step * step);
    QString svg = QStringLiteral("<svg class=\"chart\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                                 "aria-label=\"%3\">")
                      .arg(width)
                      .arg(height)
                      .arg(esc(caption));
    for (int v = 0; v <= scaleTop; v += step) {
        // SVG counts y downwards, so a value is taken off the bottom of the plot: 0 lies at 226
        // and scaleTop at 12.
        const double y = top + plotH - double(v) / scaleTop * plotH;
        // The plain placeholders write a decimal point in any locale, which SVG needs; a decimal
        // comma would break the coordinates. %3 stands twice and one value fills both, as the line
        // is level.
        svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" class=\"grid\"/>"
                              "<text x=\"%4\" y=\"%5\" class=\"scale\">%6</text>")
                   .arg(left)
                   .arg(width - right)
                   .arg(y, 0, 'f', 1)
                   .arg(left - 6)
                   .arg(y + 4, 0, 'f', 1)
                   .arg(number(v));
    }
    // Each bar gets an equal slot; the 1 stands in for an empty list, which would otherwise divide
    // by zero.
    const double slot = double(plotW) / std::max<std::size_t>(bars.size(), 1);
    // Bars take 72% of their slot and leave the rest as a gap, but are never thinner than one
    // unit. With 30 days a slot is 30.1 and a bar 21.7 wide; with 1095 days a slot is only 0.8, so
    // the bars close up instead of fading away.
    const double barW = std::max(1.0, slot * 0.72);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double x = left + slot * i + (slot - barW) / 2;
        const double h = double(b.total) / scaleTop * plotH;
        const double hm = double(b.marked) / scaleTop * plotH;
        // A title inside a group is what browsers show when the pointer rests on its shapes, so
        // the exact figures can be read there without a label on each bar.
        svg += QStringLiteral("<g><title>%1</title>").arg(esc(b.title));
        if (b.total > 0)
            svg +=
                QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" class=\"bar\"/>")
                    .arg(x, 0, 'f', 1)
                    .arg(top + plotH - h, 0, 'f', 1)
                    .arg(barW, 0, 'f', 1)
                    .arg(h, 0, 'f', 1);
        // Must come after the whole bar: SVG paints in document order, and the marked part covers
        // the lower end of the bar. With a total of 90 and 30 marked on a scale of 100, the red
        // part is 64.2 high over a blue bar of 192.6.
        if (b.marked > 0)
            svg += QStringLiteral(
                       "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" class=\"marked\"/>")
                       .arg(x, 0, 'f', 1)
                       .arg(top + plotH - hm, 0, 'f', 1)
                       .arg(barW, 0, 'f', 1)
                       .arg(hm, 0, 'f', 1);
        svg += QStringLiteral("</g>");
        // Counted back from the last bar, so that the latest one is always named.
        if (labelEvery > 0 && (bars.size() - 1 - i) % static_cast<std::size_t>(labelEvery) == 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" class=\"label\">%3</text>")
                       .arg(x + barW / 2, 0, 'f', 1)
                       .arg(height - bottom + 16)
                       .arg(esc(b.label));
    }
    // Drawn last, so that the axis lies over the feet of the bars.
    svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" class=\"axis\"/></svg>")
               .arg(left)
               .arg(width - right)
               .arg(top + plotH);
    return svg;
}

// Goes into the page itself, so the report can be copied or mailed as one file. The class names
// are those the functions here write, and the colours of .bar and .marked are repeated in the
// charts' key in reportPage: change them together. The print rules repeat a table's head on each
// sheet, keep rows and charts whole, and ask the browser for the background colours it would
// otherwise leave out, without which the key's squares would vanish.
const char* const Style = R"(
body{font-family:"Segoe UI",Arial,"Liberation Sans",sans-serif;margin:0;background:#f4f5f7;color:#1d2733}
main{max-width:1000px;margin:0 auto;padding:20px 24px 32px}
h1{font-size:26px;margin:0 0 4px}
h2{font-size:20px;margin:0 0 6px}
.sub{color:#56606b;margin:0 0 18px}
section{background:#fff;border-radius:8px;padding:16px 20px;margin:0 0 18px;box-shadow:0 1px 3px rgba(0,0,0,.12)}
section.first{border-left:6px solid #c0392b}
.hint{color:#56606b;margin:0 0 10px}
table{border-collapse:collapse;width:100%;font-size:15px}
th,td{text-align:left;padding:6px 10px;border-bottom:1px solid #e3e6ea}
th{background:#f0f2f5;font-weight:600}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
td.code{font-family:Consolas,"DejaVu Sans Mono",monospace;font-size:16px;white-space:nowrap}
td.code.long{white-space:normal}
.cards{display:flex;flex-wrap:wrap;gap:10px;margin:0 0 18px}
.card{background:#fff;border-radius:8px;padding:10px 16px;min-width:120px;box-shadow:0 1px 3px rgba(0,0,0,.12)}
.card b{display:block;font-size:24px}
.card span{color:#56606b;font-size:14px}
.none{color:#56606b;font-style:italic}
svg.chart{width:100%;max-width:100%;height:auto;display:block}
td{overflow-wrap:break-word}
section.warn{border-left:6px solid #b9770e;background:#fff8e6}
.place{font-size:17px;margin:0 0 2px}
.grid{stroke:#e3e6ea;stroke-width:1}
.axis{stroke:#8a939c;stroke-width:1}
.bar{fill:#2e6fb7}
.marked{fill:#c0392b}
.scale{font-size:12px;fill:#56606b;text-anchor:end}
.label{font-size:12px;fill:#56606b;text-anchor:middle}
.key{font-size:14px;color:#56606b;margin:4px 0 0}
.key i{display:inline-block;width:12px;height:12px;margin:0 4px 0 12px;vertical-align:-1px}
footer{color:#56606b;font-size:13px;margin-top:8px}
@page{margin:14mm 12mm}
@media print{
body{background:#fff}
main{max-width:none;padding:0}
section,.card{box-shadow:none;border:1px solid #d0d5db}
section{padding:10px 14px;margin:0 0 12px}
tr,.card,svg.chart,.key,h2,p{break-inside:avoid}
thead{display:table-header-group}
h2,.hint{break-after:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
}
)";

// Takes finished markup and escapes nothing: the head cells and each row must come escaped. The
// pieces are joined with plus signs rather than placeholders, so a percent sign in a description
// stays as it is.
QString tableOf(const QString& head, const QStringList& rows) {
    return QStringLiteral("<table><thead><tr>") + head + QStringLiteral("</tr></thead><tbody>") +
           rows.join(QString()) + QStringLiteral("</tbody></table>");
}

// A code is read as one word, never broken across lines; only one too long
// for any column may break.
QString codeOrNone(const QString& code) {
    // An empty code gets words instead of a blank cell; errors have one when the scan failed
    // before the code was known to be an article's.
    if (code.isEmpty())
        return QStringLiteral("<td class=\"none\">sin código</td>");
    // The length is that of the code before escaping, where an ampersand counts as one character.
    // Up to 24 characters stay on one line; from 25 on the second class lets the cell wrap. Both
    // values go in with a single arg call, so a code that itself contains a percent sign and a
    // digit is not filled in again.
    return QStringLiteral("<td class=\"%1\">%2</td>")
        .arg(code.size() > 24 ? QStringLiteral("code long") : QStringLiteral("code"),
             code.toHtmlEscaped());
}

} // namespace

// Splits the amount without its sign, because -5 / 100 is 0 and the minus would be lost: -5 cents
// gives -$0.05, and 123456 gives $1,234.56. Whole numbers throughout, so no cent is lost to
// rounding.
QString pesos(std::int64_t cents) {
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    QString text = QLatin1Char('$') + number(magnitude / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + text : text;
}

// Shows at most two units and drops the rest without rounding up: 59 gives 59 s, 119 gives 1 min,
// 3660 gives 1 h 01 min and 90000 gives 1 d 1 h. As it only ever rounds down, the page can put «al
// menos» before it and stay true.
QString lengthText(std::int64_t seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const std::int64_t hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 d %2 h").arg(hours / 24).arg(hours % 24);
}

// Builds the page from top to bottom in reading order. It only formats: counts, order and the
// limits of the lists are the summary's. `notFoundCsvName` is just shown as text, so the caller
// must pass the name under which it writes the CSV.
QByteArray reportPage(const JournalSummary& s, const QDateTime& made,
                      const QString& notFoundCsvName, const ReportPlace& place) {
    QString h;
    // Room for a usual page, to save growing the string again and again; a longer one still grows
    // as needed.
    h.reserve(64 * 1024);
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"es-MX\"><head><meta charset=\"utf-8\">"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                        "<title>Consultas del kiosco, %1 al %2</title><style>")
             .arg(dayText(s.from), dayText(s.to));
    // Appended as it is, never used as a template: it is full of percent signs.
    h += QString::fromUtf8(Style);
    h += QStringLiteral("</style></head><body><main>");
    // All five values go in with one call, so a company name holding a percent sign and a digit
    // cannot swallow the value of a later placeholder. An empty name is said in words, so that the
    // reader sees it is not set.
    h += QStringLiteral("<h1>Consultas del kiosco de precios</h1><p class=\"place\">Empresa: "
                        "<b>%1</b> &middot; Kiosco (computadora): <b>%2</b></p>"
                        "<p class=\"sub\">Del %3 al %4 &middot; hecho el %5</p>")
             .arg(place.shop.isEmpty() ? QStringLiteral("sin configurar") : esc(place.shop),
                  place.kiosk.isEmpty() ? QStringLiteral("sin nombre") : esc(place.kiosk),
                  dayText(s.from), dayText(s.to), momentText(made));

    // Days that could not be read come before all: every figure below lacks them.
    const bool partial = !s.unreadable.empty();
    // The list is built from escaped pieces and then put in as markup; escaping it again would
    // show its tags as text.
    if (partial) {
        QString list;
        for (const UnreadableDay& u : s.unreadable)
            list += QStringLiteral("<li>No se pudo leer %1 (%2): %3.</li>")
                        .arg(esc(QDir::toNativeSeparators(u.file)), dayText(u.day), esc(u.reason));
        h += QStringLiteral("<section class=\"warn\" id=\"no-leidos\"><h2>Días que no se "
                            "pudieron leer</h2><ul>%1</ul><p class=\"hint\">Las cifras de este "
                            "reporte no incluyen %2. Revise los permisos del archivo (o la "
                            "carpeta compartida) y vuelva a hacer el reporte.</p></section>")
                 .arg(list, s.unreadable.size() == 1 ? QStringLiteral("ese día")
                                                     : QStringLiteral("esos días"));
    }
    // The end of a «ningún…» sentence when days are missing, so that an empty list is not read as
    // a clean period. It starts with a space because the templates put it right after a word, and
    // it is empty when all days were read; the callers then use « en estos días».
    const QString unread =
        !partial ? QString()
        : s.unreadable.size() == 1
            ? QStringLiteral(" en los días que se pudieron leer; falta 1 día sin leer")
            : QStringLiteral(" en los días que se pudieron leer; faltan %1 días sin leer")
                  .arg(s.unreadable.size());

    // What the back office acts on comes first.
    h += QStringLiteral(
             "<section class=\"first\" id=\"no-encontrados\"><h2>Códigos no encontrados"
             "</h2><p class=\"hint\">Los clientes escanearon estos códigos y el kiosco no "
             "los encontró en Microsip. Casi siempre falta dar de alta la clave o el "
             "código de barras del artículo. La lista también está en <b>%1</b>, junto a "
             "este reporte.</p>")
             .arg(esc(notFoundCsvName));
    if (s.notFound.empty()) {
        h += QStringLiteral("<p class=\"none\">Ningún código sin encontrar%1.</p>")
                 .arg(partial ? unread : QStringLiteral(" en estos días"));
    } else {
        QStringList rows;
        for (const NotFoundCode& c : s.notFound) {
            QString code = codeOrNone(c.code);
            // The cell ends in a closing td tag of 5 characters, so this place is just before it
            // and the note lands inside the cell. It is added after codeOrNone because that would
            // escape the small tag. If the end of that function's markup changes, this number must
            // follow.
            if (c.scaleLabel)
                code.insert(code.size() - 5,
                            QStringLiteral(" <small>(etiqueta de báscula)</small>"));
            rows << QStringLiteral("<tr>%1<td class=\"n\">%2</td><td>%3</td></tr>")
                        .arg(code, number(c.count), momentText(c.last));
        }
        h += tableOf(QStringLiteral("<th>Código</th><th class=\"n\">Veces</th>"
                                    "<th>Última vez</th>"),
                     rows);
    }
    h += QStringLiteral("</section>");

    // Left out when nobody searched by name: the sentence that every search found something would
    // otherwise stand over no searches at all.
    if (s.searches > 0) {
        h += QStringLiteral("<section id=\"busquedas\"><h2>Búsquedas sin resultado</h2><p "
                            "class=\"hint\">Lo que los clientes buscaron por nombre en la pantalla "
                            "y el kiosco no encontró: artículos que la tienda no vende, o que "
                            "tienen otro nombre en Microsip.</p>");
        if (s.searchesWithoutResult.empty()) {
            h += QStringLiteral("<p class=\"none\">Todas las búsquedas encontraron algo.</p>");
        } else {
            QStringList rows;
            for (const SearchWithoutResult& w : s.searchesWithoutResult)
                rows << QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td><td>%3</td></tr>")
                            .arg(esc(w.text), number(w.count), momentText(w.last));
            h += tableOf(QStringLiteral("<th>Búsqueda</th><th class=\"n\">Veces</th>"
                                        "<th>Última vez</th>"),
                         rows);
        }
        h += QStringLiteral("</section>");
    }

    h += QStringLiteral("<section id=\"precio-cero\"><h2>Artículos mostrados a $0.00</h2>"
                        "<p class=\"hint\">El kiosco los encontró pero su precio en Microsip es "
                        "cero: falta capturar el precio en la lista de precios del kiosco.</p>");
    // This section is written even when empty, unlike the searches, so the reader sees that it was
    // looked at and found nothing.
    if (s.zeroPriced.empty()) {
        h += QStringLiteral("<p class=\"none\">Ningún artículo mostrado a $0.00%1.</p>")
                 .arg(partial ? unread : QStringLiteral(" en estos días"));
    } else {
        QStringList rows;
        for (const ZeroPriced& z : s.zeroPriced)
            rows << QStringLiteral("<tr>%1<td>%2</td><td class=\"n\">%3</td><td>%4</td></tr>")
                        .arg(codeOrNone(z.code), esc(z.description), number(z.count),
                             momentText(z.last));
        h += tableOf(QStringLiteral("<th>Código</th><th>Artículo</th><th class=\"n\">Veces</th>"
                                    "<th>Última vez</th>"),
                     rows);
    }
    h += QStringLiteral("</section>");

    // The kinds shown as cards, in this order. The names are UTF-8 bytes, hence fromUtf8 below;
    // reading them as Latin-1 would spoil the accent in «artículos».
    const std::pair<ScanKind, const char*> cards[] = {
        {ScanKind::Article, "artículos"}, {ScanKind::NotFound, "no encontrados"},
        {ScanKind::Customer, "clientes"}, {ScanKind::Unavailable, "sin servicio"},
        {ScanKind::Error, "errores"},
    };
    h += QStringLiteral("<div class=\"cards\"><div class=\"card\"><b>%1</b><span>consultas</span>"
                        "</div>")
             .arg(number(s.scans()));
    // The kind's value is the index into perKind, so a kind added here must have its place in that
    // array.
    for (const auto& [kind, name] : cards)
        h += QStringLiteral("<div class=\"card\"><b>%1</b><span>%2</span></div>")
                 .arg(number(s.perKind[static_cast<std::size_t>(kind)]), QString::fromUtf8(name));
    h += QStringLiteral("</div>");

    // Used under the chart by day only; the one by hour marks nothing and has its own line.
    const QString key = QStringLiteral("<p class=\"key\"><i style=\"background:#2e6fb7\"></i>"
                                       "consultas<i style=\"background:#c0392b\"></i>de ellas, "
                                       "no encontradas</p>");
    std::vector<Bar> days;
    // Index 0 is the first day of the period, so index 4 of a report from 01/03 is 05/03.
    // notFoundPerDay is read at the same index and must be at least as long as perDay.
    for (std::size_t i = 0; i < s.perDay.size(); ++i) {
        const QDate day = s.from.addDays(static_cast<qint64>(i));
        days.push_back({day.toString(QStringLiteral("dd/MM")),
                        QStringLiteral("%1: %2 consultas, %3 no encontradas")
                            .arg(dayText(day), number(s.perDay[i]), number(s.notFoundPerDay[i])),
                        s.perDay[i], s.notFoundPerDay[i]});
    }
    // Divides rounding up, so that at most 16 labels stand below the chart: 30 days give 45 / 16 =
    // 2, every second day, and 365 give 23. No days give 0, which the max below turns into 1.
    const int every = static_cast<int>((days.size() + 15) / 16);
    h += QStringLiteral("<section><h2>Consultas por día</h2>") +
         barChart(days, QStringLiteral("Consultas por día"), std::max(every, 1)) + key +
         QStringLiteral("</section>");
    std::vector<Bar> hours;
    for (int hour = 0; hour < 24; ++hour)
        hours.push_back({QString::number(hour),
                         QStringLiteral("De %1:00 a %1:59: %2 consultas")
                             .arg(hour, 2, 10, QLatin1Char('0'))
                             .arg(number(s.perHour[static_cast<std::size_t>(hour)])),
                         s.perHour[static_cast<std::size_t>(hour)], 0});
    h += QStringLiteral("<section><h2>Consultas por hora del día</h2>") +
         barChart(hours, QStringLiteral("Consultas por hora del día"), 1) +
         QStringLiteral("<p class=\"key\">Hora del día (0 a 23), todos los días del periodo "
                        "juntos.</p></section>");

    h += QStringLiteral("<section><h2>Los 20 artículos más consultados</h2>");
    if (s.topArticles.empty()) {
        h += QStringLiteral("<p class=\"none\">Ningún artículo consultado en estos días.</p>");
    } else {
        QStringList rows;
        // The place in the list, counted here because the summary's order is the ranking; equal
        // counts still get different numbers.
        int rank = 0;
        // The rank goes in by itself first, being digits only; the cells with outside text follow
        // together in one call, so what a description contains is never taken for a placeholder.
        for (const ArticleCount& a : s.topArticles)
            rows << QStringLiteral("<tr><td class=\"n\">%1</td>%2<td>%3</td><td class=\"n\">%4"
                                   "</td><td class=\"n\">%5</td></tr>")
                        .arg(++rank)
                        .arg(codeOrNone(a.code), esc(a.description), number(a.count),
                             pesos(a.lastPrice));
        h += tableOf(QStringLiteral("<th class=\"n\">#</th><th>Código escaneado</th>"
                                    "<th>Artículo</th><th class=\"n\">Consultas</th>"
                                    "<th class=\"n\">Último precio mostrado</th>"),
                     rows);
    }
    h += QStringLiteral("</section>");

    h += QStringLiteral("<section id=\"sin-foto\"><h2>Artículos más consultados sin foto</h2>");
    // Asked before the list is: an empty list could also mean that no row said anything about
    // pictures, and «ningún artículo sin foto» would then claim more than is known.
    if (!s.picturesKnown) {
        h += QStringLiteral("<p class=\"none\">El kiosco no mostró fotos de los artículos%1.</p>")
                 .arg(partial ? unread : QStringLiteral(" en estos días"));
    } else {
        h += QStringLiteral("<p class=\"hint\">El kiosco no encontró la foto de estos artículos "
                            "la última vez que se consultaron. Los de arriba son los que más "
                            "clientes buscan: conviene tomar esas fotos primero.</p>");
        if (s.withoutPicture.empty()) {
            h += QStringLiteral("<p class=\"none\">Ningún artículo se mostró sin foto%1.</p>")
                     .arg(partial ? unread : QStringLiteral(" en estos días"));
        } else {
            QStringList rows;
            int rank = 0;
            for (const ArticleCount& a : s.withoutPicture)
                rows << QStringLiteral("<tr><td class=\"n\">%1</td>%2<td>%3</td><td class=\"n\">"
                                       "%4</td></tr>")
                            .arg(++rank)
                            .arg(codeOrNone(a.code), esc(a.description), number(a.count));
            h += tableOf(QStringLiteral("<th class=\"n\">#</th><th>Código escaneado</th>"
                                        "<th>Artículo</th><th class=\"n\">Consultas</th>"),
                         rows);
        }
    }
    h += QStringLiteral("</section>");

    h += QStringLiteral("<section id=\"errores\"><h2>Consultas con error</h2><p class=\"hint\">"
                        "El kiosco no pudo mostrar el precio por un error. Si se repite, pase "
                        "esta lista al técnico. Un error antes de saber si el código era de un "
                        "artículo queda sin código: pudo ser la tarjeta de un cliente.</p>");
    if (s.errors.empty()) {
        h += QStringLiteral("<p class=\"none\">Ninguna consulta con error%1.</p>")
                 .arg(partial ? unread : QStringLiteral(" en estos días"));
    } else {
        QStringList rows;
        // Only a real error text is escaped. The note for an empty one is markup of this page, and
        // escaping it would show its tags.
        for (const ErrorCode& e : s.errors)
            rows << QStringLiteral("<tr>%1<td>%2</td><td class=\"n\">%3</td><td>%4</td></tr>")
                        .arg(codeOrNone(e.code),
                             e.error.isEmpty()
                                 ? QStringLiteral("<span class=\"none\">sin detalle (anotado por "
                                                  "una versión anterior del kiosco)</span>")
                                 : esc(e.error),
                             number(e.count), momentText(e.last));
        h += tableOf(QStringLiteral("<th>Código</th><th>Error</th><th class=\"n\">Veces</th>"
                                    "<th>Última vez</th>"),
                     rows);
    }
    h += QStringLiteral("</section>");

    h += QStringLiteral("<section id=\"dudosas\"><h2>Lecturas dudosas</h2><p class=\"hint\">"
                        "Códigos EAN-13, EAN-8 o UPC-A cuyo dígito verificador (el último) no "
                        "corresponde: el lector los leyó mal, no hay nada que dar de alta en "
                        "Microsip y no están en la lista de códigos no encontrados. Si se repiten "
                        "muchas, limpie la ventana del lector. Si alguno es una clave propia de "
                        "la tienda, dela de alta como los demás.</p>");
    // These codes are neither in the list of codes not found nor in the CSV, so this section is
    // the only place they are listed.
    if (s.doubtful.empty()) {
        h += QStringLiteral("<p class=\"none\">Ninguna lectura dudosa%1.</p>")
                 .arg(partial ? unread : QStringLiteral(" en estos días"));
    } else {
        QStringList rows;
        for (const NotFoundCode& c : s.doubtful)
            rows << QStringLiteral("<tr>%1<td class=\"n\">%2</td><td>%3</td></tr>")
                        .arg(codeOrNone(c.code), number(c.count), momentText(c.last));
        h += tableOf(QStringLiteral("<th>Código leído</th><th class=\"n\">Veces</th>"
                                    "<th>Última vez</th>"),
                     rows);
    }
    h += QStringLiteral("</section>");

    h += QStringLiteral("<section id=\"reinicios\"><h2>Reinicios del kiosco</h2><p class=\"hint\">"
                        "Veces que el kiosco arrancó de nuevo porque el anterior no se cerró "
                        "(se colgó, falló o se cortó la luz), y los minutos desde la última señal "
                        "de vida del anterior hasta el nuevo arranque. El técnico encuentra el "
                        "detalle en el registro del técnico (lumbrazetal.log).</p>");
    h += QStringLiteral("<table><thead><tr><th>Día</th><th class=\"n\">Reinicios</th>"
                        "<th>Minutos sin señal</th></tr></thead><tbody>");
    // Runs on through the restarts across all days instead of starting over for each, so each
    // restart is taken once. This needs restarts in ascending order of time: a later one placed
    // too early would stop the inner loop and hold back those behind it.
    std::size_t next = 0;
    // One row for each day, also those without a restart.
    for (std::size_t i = 0; i < s.restartsPerDay.size(); ++i) {
        const QDate day = s.from.addDays(static_cast<qint64>(i));
        QStringList minutes;
        for (; next < s.restarts.size() && s.restarts[next].at.date() <= day; ++next) {
            const Restart& r = s.restarts[next];
            // A negative value means the last sign of life is not known, and is written «sin dato»
            // rather than as a number. One that hung after 7 minutes without a sign reads «7 min
            // (dejó de responder)».
            const qint64 down = r.minutesDown();
            minutes << (down < 0 ? QStringLiteral("sin dato")
                                 : QStringLiteral("%1 min").arg(down)) +
                           (r.hung ? QStringLiteral(" (dejó de responder)") : QString());
        }
        h += s.restartsPerDay[i] == 0
                 ? QStringLiteral("<tr><td>%1</td><td class=\"n\">0</td><td>ninguno</td></tr>")
                       .arg(dayText(day))
                 : QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td><td>%3</td></tr>")
                       .arg(dayText(day), number(s.restartsPerDay[i]), esc(minutes.join(u", ")));
    }
    h += QStringLiteral("</tbody></table></section>");

    h += QStringLiteral("<section><h2>Tiempo sin servicio</h2><p class=\"hint\">Ratos en que el "
                        "kiosco no pudo consultar precios porque no alcanzaba la base de datos de "
                        "Microsip.</p>");
    // With days missing the page may only say that no outage was seen in the days read; that the
    // kiosk served the whole period is said only when every day could be read.
    if (s.outages.empty() && partial) {
        h += QStringLiteral("<p class=\"none\">Sin cortes del servicio%1.</p>").arg(unread);
    } else if (s.outages.empty()) {
        h += QStringLiteral("<p class=\"none\">El kiosco dio servicio todo el periodo.</p>");
    } else {
        h += QStringLiteral("<table><thead><tr><th>Desde</th><th>Hasta</th><th class=\"n\">"
                            "Duración</th><th class=\"n\">Consultas sin respuesta</th></tr></thead>"
                            "<tbody>");
        for (const Outage& o : s.outages) {
            // In seconds. While endKnown is false the end is the last moment known to be out, so
            // this is the least it lasted and is shown with «al menos».
            const std::int64_t length = o.start.secsTo(o.end);
            h += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"n\">%3</td>"
                                "<td class=\"n\">%4</td></tr>")
                     .arg(momentText(o.start),
                          o.endKnown
                              ? momentText(o.end)
                              : QStringLiteral("sin dato (visto hasta %1)").arg(momentText(o.end)),
                          o.endKnown ? lengthText(length)
                                     : QStringLiteral("al menos %1").arg(lengthText(length)),
                          number(o.scans));
        }
        h += QStringLiteral("</tbody></table>");
    }
    h += QStringLiteral("</section>");

    h += QStringLiteral("<footer>Leídas %1 consultas de %2 %3 de registro "
                        "(consultas-AAAA-MM-DD.csv). Líneas dañadas omitidas: %4.</footer></main>"
                        "</body></html>\n")
             .arg(number(s.rows), number(s.files),
                  s.files == 1 ? QStringLiteral("archivo") : QStringLiteral("archivos"),
                  number(s.damaged));
    // Must stay UTF-8, the charset the head of the page declares.
    return h.toUtf8();
}

// Holds the same codes in the same order as the page's first list, without the note on scale
// labels. With no codes the file is just its heading line.
QByteArray notFoundCsv(const JournalSummary& s) {
    // The three bytes at the start are the UTF-8 mark by which spreadsheet programs such as Excel
    // know the encoding and show the accents right. They are a literal of their own because the c
    // of «código» is a hexadecimal digit and would be read as part of the last escape.
    QByteArray csv = QByteArrayLiteral("\xEF\xBB\xBF") + "código,veces,última vez\r\n";
    for (const NotFoundCode& c : s.notFound) {
        // The code goes through codeCell and not straight into the line. The date is year first,
        // so it sorts as text, and has only ASCII characters, so toLatin1 loses nothing.
        csv += codeCell(c.code) + ',' + QByteArray::number(c.count) + ',' +
               c.last.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + "\r\n";
    }
    return csv;
}

} // namespace lz
