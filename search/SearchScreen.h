#pragma once

#include "search/SearchIndex.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace lz::search {

class OnScreenKeyboard;
class ResultRow;

// The search by name over the kiosk's window: the line of what is typed, the
// articles found, best first, with their unit and final price, and a keyboard
// for the finger. A physical keyboard (or the scanner) types into it too.
// Nothing else is reachable from it: it has no menu, no dialog, no field of
// the system's own.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    // How the search ended, for the journal.
    struct Outcome {
        QString typed;
        int results = 0;
        // The article touched; none when the customer gave up.
        std::optional<std::int32_t> articleId;
        QString code;
    };
    struct Hooks {
        // The final prices, as the kiosk shows them, of the given articles
        // (id and the key they are priced by), in their order; an empty text
        // where one is not known. Called once typing pauses.
        std::function<std::vector<QString>(const std::vector<std::pair<std::int32_t, QString>>&)>
            prices;
        // A code typed with Enter (a scanner's): true when it is priced as a
        // scan, which closes the search; false leaves it open ("conf").
        std::function<bool(const QString& code)> scanned;
        // The search closed: chosen or given up (not by a scan).
        std::function<void(const Outcome& outcome)> closed;
    };

    static constexpr int IdleMs = 30000;
    // The pause in typing after which the prices of the list are asked for.
    static constexpr int PricePauseMs = 300;
    static constexpr int MaxTyped = 40;

    SearchScreen(QWidget& window, Hooks hooks);
    ~SearchScreen() override;

    void setIndex(std::shared_ptr<const SearchIndex> index);
    const std::shared_ptr<const SearchIndex>& index() const { return m_index; }

    // Shows the search over the whole window, empty.
    void open();
    // Closes it; a customer who gave up is journalled as such.
    void giveUp();
    // Closes it without a word to the journal (a scan took its place).
    void dismiss();
    bool isOpen() const { return !isHidden(); }

    // Text from the physical keyboard or the scanner: characters, Enter,
    // backspace.
    void keyText(const QString& text);

    const QString& typed() const { return m_typed; }
    // The rows showing now, in order.
    std::vector<ResultRow*> shownRows() const;
    OnScreenKeyboard& keyboard() const { return *m_keyboard; }
    QTimer& idleTimer() { return m_idle; }
    QTimer& priceTimer() { return m_pricePause; }
    // How many rows fit on the screen now.
    int rowsThatFit() const { return int(m_rows.size()); }
    // Asks for the prices of the rows now, as the pause would.
    void showPrices();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void type(const QString& text);
    void erase();
    void enter();
    void refresh();
    void choose(std::size_t row);
    void touched();
    void close(const std::optional<Outcome>& outcome);
    // What the search shows, when asked for (lz.screen).
    void reportScreen(bool keys) const;

    QWidget& m_window;
    Hooks m_hooks;
    std::shared_ptr<const SearchIndex> m_index;
    QLabel* m_line = nullptr;
    OnScreenKeyboard* m_keyboard = nullptr;
    std::vector<ResultRow*> m_rows;
    std::vector<std::uint32_t> m_found;
    QString m_typed;
    QTimer m_idle;
    QTimer m_pricePause;
};

} // namespace lz::search
