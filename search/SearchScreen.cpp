/*
 * Runs the search from opening to outcome. Text from the finger's keyboard and from keyText() ends
 * in type() or erase(), which change m_typed and call refresh(); that asks the index for as many
 * entries as there are rows and fills them. Prices come later, once m_pricePause runs out without
 * another key. The search ends in close(), reached by a chosen row, a code accepted by the scanned
 * hook, the close key or the idle timer. m_found holds positions in m_index, so the two must
 * change together.
 */
#include "search/SearchScreen.h"

#include "screen/StateReport.h"
#include "search/OnScreenKeyboard.h"
#include "search/ResultRow.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace lz::search {

namespace {

constexpr char16_t Enter = 13;
constexpr char16_t Backspace = 8;
constexpr char16_t Delete = 127;
// The smallest key: 9 mm on a 15" screen of 1366 x 768 (about 100 dpi) is 36
// pixels; a finger gets more where the screen has room.
constexpr int MinKeySide = 40;

} // namespace

void SearchScreen::reportScreen(bool keys) const {
    if (!lzScreen().isDebugEnabled())
        return;
    // Where a finger touches, for a driver that clicks as one would.
    auto centre = [](const QWidget* w) { return w->mapToGlobal(w->rect().center()); };
    // The keys are reported only on opening; later reports carry just the text and the results.
    if (keys) {
        for (const QPushButton* k : m_keyboard->keys())
            qCDebug(lzScreen).noquote()
                << "tecla" << k->objectName() << centre(k).x() << centre(k).y();
    }
    qCDebug(lzScreen).noquote() << "vBuscar" << m_typed;
    for (std::size_t i = 0; i < m_found.size() && i < m_rows.size(); ++i) {
        const ResultRow* r = m_rows[i];
        qCDebug(lzScreen).noquote() << "resultado" << i + 1 << centre(r).x() << centre(r).y()
                                    << r->name() + u'|' + r->unit() + u'|' + r->price();
    }
}

SearchScreen::SearchScreen(QWidget& window, Hooks hooks)
    : QWidget(&window), m_window(window), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("busqueda"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xee, 0xee, 0xee));
    setPalette(pal);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("vBuscar"));
    m_line->setAutoFillBackground(true);
    QPalette white = m_line->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_line->setPalette(white);
    m_line->setFrameShape(QFrame::Box);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_keyboard = new OnScreenKeyboard(this);
    connect(m_keyboard, &OnScreenKeyboard::typed, this, [this](const QString& t) {
        touched();
        type(t);
    });
    connect(m_keyboard, &OnScreenKeyboard::erased, this, [this] {
        touched();
        erase();
    });
    connect(m_keyboard, &OnScreenKeyboard::closeAsked, this, [this] { giveUp(); });

    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] { giveUp(); });
    m_pricePause.setSingleShot(true);
    m_pricePause.setInterval(PricePauseMs);
    connect(&m_pricePause, &QTimer::timeout, this, [this] { showPrices(); });

    // Any touch on the search, a row's or the list's, counts as use.
    installEventFilter(this);
    setVisible(false);
    // The window is watched for its resizes, which a child widget does not follow by itself.
    m_window.installEventFilter(this);
}

SearchScreen::~SearchScreen() = default;

// The positions in m_found belong to the former index, so an open search looks its text up again
// at once. A closed one holds none and searches when it opens.
void SearchScreen::setIndex(std::shared_ptr<const SearchIndex> index) {
    m_index = std::move(index);
    if (isOpen())
        refresh();
}

void SearchScreen::open() {
    m_typed.clear();
    setGeometry(m_window.rect());
    // Rows must exist before refresh(), which takes the limit of the search from their number.
    // Both run before the screen is shown, so no rows of an earlier search appear.
    arrange();
    refresh();
    setVisible(true);
    raise();
    m_idle.start();
    reportScreen(true);
    state::reportPainted(*this, "search shown");
}

void SearchScreen::giveUp() {
    if (!isOpen())
        return;
    close(Outcome{m_typed, int(m_found.size()), std::nullopt, {}});
}

void SearchScreen::dismiss() {
    close(std::nullopt);
}

// An outcome is passed on to the closed hook; without one the search ends silently. A second call
// does nothing, so one opening yields at most one outcome.
void SearchScreen::close(const std::optional<Outcome>& outcome) {
    if (!isOpen())
        return;
    m_idle.stop();
    m_pricePause.stop();
    setVisible(false);
    // Cleared before the hook runs, which therefore finds the search closed and empty. The outcome
    // carries its own copy of the text.
    m_typed.clear();
    m_found.clear();
    if (outcome && m_hooks.closed)
        m_hooks.closed(*outcome);
    state::reportPainted(m_window, "search closed");
}

void SearchScreen::keyText(const QString& text) {
    touched();
    for (QChar c : text) {
        // Enter may close the search in the middle of the text; the characters after it are then
        // dropped instead of being typed into a closed search.
        if (!isOpen())
            return;
        const char16_t u = c.unicode();
        if (u == Enter)
            enter();
        else if (u == Backspace || u == Delete)
            erase();
        else if (u >= 0x20)
            type(QString(c));
    }
}

void SearchScreen::type(const QString& text) {
    // A text that would pass the limit is refused whole, not cut: with 39 characters typed, two
    // more add nothing.
    if (m_typed.size() + text.size() > MaxTyped)
        return;
    m_typed += text;
    refresh();
}

void SearchScreen::erase() {
    if (m_typed.isEmpty())
        return;
    m_typed.chop(1);
    refresh();
}

void SearchScreen::enter() {
    // A copy, so the hook's text stays as it was even if the search is closed and m_typed cleared
    // during the call.
    const QString code = m_typed;
    if (m_hooks.scanned && m_hooks.scanned(code)) {
        dismiss();
        return;
    }
    // A code that was not accepted is wiped, so the next scan starts on an empty line instead of
    // being joined to it.
    m_typed.clear();
    refresh();
}

void SearchScreen::touched() {
    // Starting a running timer begins its interval anew, so the 30 seconds count from the last
    // use.
    if (isOpen())
        m_idle.start();
}

void SearchScreen::refresh() {
    // The bar after the text stands for the cursor; it is only drawn and never becomes part of
    // m_typed.
    m_line->setText(m_typed + QChar(0x2502));
    m_found = m_index ? m_index->find(m_typed, m_rows.size()) : std::vector<std::uint32_t>{};
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        ResultRow* row = m_rows[i];
        if (i < m_found.size()) {
            const SearchIndex::Entry& e = m_index->entry(m_found[i]);
            row->show(e.name, m_index->unit(e));
        } else {
            row->setVisible(false);
        }
    }
    // Each change of the text restarts the pause, so fast typing asks for no prices until it
    // stops. With nothing found there is nothing to price.
    if (m_found.empty())
        m_pricePause.stop();
    else
        m_pricePause.start();
    if (isOpen())
        reportScreen(false);
    state::reportPainted(*this, "search results shown");
}

void SearchScreen::showPrices() {
    // Stops the pause because this may also be called directly; otherwise the same prices would be
    // asked for twice.
    m_pricePause.stop();
    if (!m_hooks.prices || m_found.empty() || !m_index)
        return;
    std::vector<std::pair<std::int32_t, QString>> asked;
    for (std::uint32_t p : m_found)
        asked.emplace_back(m_index->entry(p).id, m_index->entry(p).code);
    const std::vector<QString> prices = m_hooks.prices(asked);
    // Prices are matched to rows by place, so the hook must keep the order asked. If it returns
    // fewer, the remaining rows keep an empty price.
    for (std::size_t i = 0; i < m_found.size() && i < prices.size(); ++i)
        m_rows[i]->setPrice(prices[i]);
    reportScreen(false);
    state::reportPainted(*this, "search prices shown");
}

void SearchScreen::choose(std::size_t row) {
    if (row >= m_found.size())
        return;
    const SearchIndex::Entry& e = m_index->entry(m_found[row]);
    // The outcome copies the id and code out of the entry before close() empties m_found.
    close(Outcome{m_typed, int(m_found.size()), e.id, e.code});
}

std::vector<ResultRow*> SearchScreen::shownRows() const {
    std::vector<ResultRow*> out;
    for (std::size_t i = 0; i < m_found.size() && i < m_rows.size(); ++i)
        out.push_back(m_rows[i]);
    return out;
}

void SearchScreen::arrange() {
    const int w = width(), h = height();
    const int gap = std::max(4, h / 150);
    const int margin = std::max(8, std::min(w, h) / 60);
    // Keys grow with the screen, within a finger's reach across the rows.
    const int keyHeight = std::clamp(h * 17 / 200, MinKeySide, 100);
    // Ten keys and nine gaps fill a row. On 1366 x 768 the gap is 5, the margin 12 and the key
    // height 65; the width comes to 129 and is held to 104, eight fifths of the height.
    const int keyWidth = std::clamp((w - 2 * margin - 9 * gap) / 10, MinKeySide, keyHeight * 8 / 5);
    const int keyboardHeight = OnScreenKeyboard::heightFor(keyHeight, gap);
    m_keyboard->setGeometry(margin, h - margin - keyboardHeight, w - 2 * margin, keyboardHeight);
    m_keyboard->arrange({keyWidth, keyHeight}, gap);

    QFont lineFont = font();
    lineFont.setPixelSize(std::max(14, keyHeight / 2));
    m_line->setFont(lineFont);
    m_line->setGeometry(margin, margin, w - 2 * margin, keyHeight);
    m_line->setIndent(keyHeight / 4);

    const int listTop = margin + keyHeight + 2 * gap;
    const int listBottom = m_keyboard->y() - 2 * gap;
    const int rowHeight = std::max(MinKeySide + 4, keyHeight * 9 / 10);
    // A list of n rows has n - 1 gaps, hence the gap added to the space. With rows of 58 and gaps
    // of 5, 310 pixels give 315 / 63 = 5 rows; without it they would give 4.
    const int fit = std::max(1, (listBottom - listTop + gap) / (rowHeight + gap));
    while (int(m_rows.size()) < fit) {
        auto* row = new ResultRow(this);
        // The row keeps this index for its clicks. It stays right because rows are added and
        // removed only at the end.
        const std::size_t index = m_rows.size();
        row->setObjectName(QStringLiteral("resultado%1").arg(index + 1));
        connect(row, &ResultRow::clicked, this, [this, index] { choose(index); });
        row->installEventFilter(this);
        m_rows.push_back(row);
    }
    while (int(m_rows.size()) > fit) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    for (int i = 0; i < fit; ++i)
        m_rows[std::size_t(i)]->setGeometry(margin, listTop + i * (rowHeight + gap), w - 2 * margin,
                                            rowHeight);
}

void SearchScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
    // The number of rows may have changed, and with it how many results are wanted; new rows also
    // need their texts.
    if (isOpen())
        refresh();
}

// Rows take their own presses, so each has this filter to keep the idle timer going. Events are
// only observed here and pass on to their receiver.
bool SearchScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Resize && isOpen())
        setGeometry(m_window.rect());
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
        touched();
    return QWidget::eventFilter(watched, event);
}

} // namespace lz::search
