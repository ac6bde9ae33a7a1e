#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QtGlobal>

namespace lz::test {

// The lz.db warnings logged while it lives.
class DbLog {
public:
    DbLog() {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (QByteArrayView(context.category) == "lz.db")
                    s_lines->append(text);
            });
    }
    ~DbLog() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace lz::test
