#pragma once

#include "screen/MessageBox.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace lz {

// A message service for tests: records every box and answers it at once with
// the next queued answer, or with the box's natural default (No for Yes/No
// boxes whose second button is the default, Yes for other Yes/No boxes, OK
// otherwise).
class RecordingMessageService : public MessageService {
public:
    struct Box {
        QString text;
        QString title;
        unsigned flags = 0;
    };

    int show(const QString& text, const QString& title, unsigned flags) override;
    // Recorded as a box with no flags; answered with the next queued secret,
    // or cancelled when none is queued.
    std::optional<QString> askSecret(const QString& text, const QString& title,
                                     int idleMs) override;
    void queueSecret(const std::optional<QString>& secret) {
        m_secrets.push_back({secret.has_value(), secret.value_or(QString())});
    }

    void queueAnswer(int answer) { m_answers.push_back(answer); }
    // Runs while a box is "open", before it is answered.
    void onShow(std::function<void(const Box&)> hook) { m_hook = std::move(hook); }

    const QList<Box>& boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

private:
    QList<Box> m_boxes;
    std::deque<int> m_answers;
    struct Secret {
        bool given = false;
        QString text;
    };
    std::deque<Secret> m_secrets;
    std::function<void(const Box&)> m_hook;
};

} // namespace lz
