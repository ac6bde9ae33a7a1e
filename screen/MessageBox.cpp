#include "screen/MessageBox.h"

#include "screen/Application.h"
#include "screen/Cursor.h"
#include "screen/ShadowLabel.h"

#include <QMessageBox>
#include <QPushButton>

namespace lz {

namespace {

QtMessageService& realService() {
    static QtMessageService service;
    return service;
}

MessageService* g_service = nullptr;

QMessageBox::Icon iconFor(unsigned flags) {
    switch (flags & 0xF0) {
    case mb::IconError:
        return QMessageBox::Critical;
    case mb::IconQuestion:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case mb::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageService::show(const QString& text, const QString& title, unsigned flags) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(ShadowLabel::displayText(text));
    box.setWindowTitle(title);
    box.setIcon(iconFor(flags));
    // Modality first: setting it gives the box its window flags afresh.
    box.setWindowModality(Qt::ApplicationModal);
    if (flags & mb::SystemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const unsigned buttons = flags & 0xF;
    if (buttons == mb::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton((flags & mb::DefaultButton2) ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? mb::IdYes : mb::IdNo;
    }
    QPushButton* ok = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return mb::IdOk;
}

MessageService& messageService() {
    return g_service ? *g_service : realService();
}

ScopedMessageService::ScopedMessageService(MessageService& service) : m_previous(g_service) {
    g_service = &service;
}

ScopedMessageService::~ScopedMessageService() {
    g_service = m_previous;
}

int showMessage(const QString& text, const QString& title, unsigned flags) {
    setScreenCursor(ScreenCursor::Default);
    // Once the program has been asked to end, what is left of the current
    // event's work runs without boxes, as Windows ends a box that finds the
    // quit request in its loop.
    if (app::terminating())
        return mb::IdCancel;
    return messageService().show(text, title, flags | mb::SystemModal);
}

} // namespace lz
