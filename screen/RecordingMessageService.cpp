/*
 * Stands in for real message boxes by logging each request and answering from two queues, one for
 * button answers and one for secrets.
 */
#include "screen/RecordingMessageService.h"

namespace lz {

int RecordingMessageService::show(const QString& text, const QString& title, unsigned flags) {
    m_boxes.append({text, title, flags});
    // The hook runs before the queue is looked at, so it can still queue the answer to this very
    // box.
    if (m_hook)
        m_hook(m_boxes.back());
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    if ((flags & 0xF) == mb::YesNo)
        return (flags & mb::DefaultButton2) ? mb::IdNo : mb::IdYes;
    return mb::IdOk;
}

std::optional<QString> RecordingMessageService::askSecret(const QString& text, const QString& title,
                                                          int) {
    m_boxes.append({text, title, 0});
    if (m_hook)
        m_hook(m_boxes.back());
    if (m_secrets.empty())
        return std::nullopt;
    const Secret secret = m_secrets.front();
    m_secrets.pop_front();
    if (!secret.given)
        return std::nullopt;
    return secret.text;
}

} // namespace lz
