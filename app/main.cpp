#include "kiosk/TfMain.h"
#include "screen/Application.h"
#include "splash/TfPresentacion.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(lz::app::Title);
    QApplication::setQuitOnLastWindowClosed(true);
    lz::TfMain window(
        [](lz::TfMain&, lz::KioskServices& services) { services.showSplash = lz::showSplash; });
    window.show();
    return QApplication::exec();
}
