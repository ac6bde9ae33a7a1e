#include "screen/MessageBox.h"
#include "screen/Cursor.h"
#include "screen/RecordingMessageService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace lz {
namespace {

TEST(MessageBoxHelper, AddsSystemModalKeepsTheCallersFlagsAndDefaultsTheTitle) {
    const struct {
        unsigned flags;
        const char* title; // null: the default title
        unsigned shown;
        const char* shownTitle;
    } cases[] = {
        {mb::IconInformation, nullptr, 0x1040, "Aviso del sistema"},
        {mb::IconError, "Error", 0x1010, "Error"},
        {mb::Question, "Salir", 0x1124, "Salir"},
        {mb::Question | mb::SystemModal, "Salir", 0x1124, "Salir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordingMessageService boxes;
        ScopedMessageService use(boxes);
        if (c.title)
            showMessage(QStringLiteral("texto"), QString::fromUtf8(c.title), c.flags);
        else
            showMessage(QStringLiteral("texto"), DefaultMessageTitle, c.flags);
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_EQ(c.shown, boxes.boxes()[0].flags);
        EXPECT_EQ(QString::fromUtf8(c.shownTitle), boxes.boxes()[0].title);
        EXPECT_EQ(QStringLiteral("texto"), boxes.boxes()[0].text);
    }
}

TEST(MessageBoxHelper, PutsTheDefaultCursorBackBeforeTheBoxShows) {
    RecordingMessageService boxes;
    ScopedMessageService use(boxes);
    bool overridden = true;
    boxes.onShow([&](const RecordingMessageService::Box&) {
        overridden = QGuiApplication::overrideCursor() != nullptr;
    });
    setScreenCursor(ScreenCursor::Hourglass);
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    showMessage(QStringLiteral("texto"));
    EXPECT_FALSE(overridden);
    EXPECT_EQ(ScreenCursor::Default, screenCursor());
}

TEST(MessageBoxHelper, AnswersQueuedThenTheBoxsOwnDefault) {
    RecordingMessageService boxes;
    ScopedMessageService use(boxes);
    boxes.queueAnswer(mb::IdYes);
    EXPECT_EQ(mb::IdYes, showMessage(QStringLiteral("¿?"), QStringLiteral("Salir"), mb::Question));
    EXPECT_EQ(mb::IdNo, showMessage(QStringLiteral("¿?"), QStringLiteral("Salir"), mb::Question));
    EXPECT_EQ(mb::IdOk, showMessage(QStringLiteral("ok")));
}

// The real box, answered by clicking it once it is up.
TEST(QtMessageService, ShowsTheFlagsAsIconButtonsAndDefaultAndBreaksLinesAtCR) {
    const struct {
        unsigned flags;
        QMessageBox::Icon icon;
        int buttons;
        int clickIndex;
        int answer;
    } cases[] = {
        {0x1040, QMessageBox::Information, 1, 0, mb::IdOk},
        {0x1010, QMessageBox::Critical, 1, 0, mb::IdOk},
        {0x1124, QMessageBox::Question, 2, 0, mb::IdYes},
        {0x1124, QMessageBox::Question, 2, 1, mb::IdNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QString text, title, defaultButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool onTop = false, modal = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons().size();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            modal = box->windowModality() == Qt::ApplicationModal;
            box->buttons()[c.clickIndex]->click();
        });
        poll.start();
        QtMessageService service;
        const int answer = service.show(QStringLiteral("Error 335544721\rSin red"),
                                        QStringLiteral("Aviso del sistema"), c.flags);
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ(QStringLiteral("Error 335544721\nSin red"), text);
        EXPECT_EQ(QStringLiteral("Aviso del sistema"), title);
        EXPECT_EQ(c.icon, icon);
        EXPECT_EQ(c.buttons, buttons);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(modal);
        if (c.buttons == 2) {
            EXPECT_EQ(QStringLiteral("&No"), defaultButton);
        }
    }
}

} // namespace
} // namespace lz
