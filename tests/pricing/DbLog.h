/*
 * Captures the Qt log messages of one category in memory, by installing a process-wide message
 * handler for the lifetime of an object.
 */
#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QtGlobal>

namespace lz::test {

// The lines of one logging category logged while it lives.
class CategoryLog {
public:
    explicit CategoryLog(const char* category) {
        s_category = category;
        s_lines = &m_lines;
        // Qt takes a plain function pointer, so the lambda cannot capture and reaches its target
        // through the statics; hence one live instance at a time.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                // Compares contents, not pointers; other categories are dropped, not forwarded.
                if (QByteArrayView(context.category) == QByteArrayView(s_category))
                    s_lines->append(text);
            });
    }
    ~CategoryLog() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    CategoryLog(const CategoryLog&) = delete;
    CategoryLog& operator=(const CategoryLog&) = delete;
    const QStringList& lines() const { return m_lines; }

private:
    static inline const char* s_category = nullptr;
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// The lz.db warnings logged while it lives.
class DbLog : public CategoryLog {
public:
    DbLog() : CategoryLog("lz.db") {}
};

} // namespace lz::test
