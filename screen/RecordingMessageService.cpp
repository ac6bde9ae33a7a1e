#include "screen/RecordingMessageService.h"

namespace lz {

int RecordingMessageService::show(const QString& text, const QString& title, unsigned flags) {
    m_boxes.append({text, title, flags});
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

} // namespace lz
