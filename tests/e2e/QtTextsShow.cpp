// Shows, in a real window, what of Qt's own texts the operator meets: the
// colour picker as the design page opens it ("colour"), or a text box whose
// context menu the caller opens ("menu"). The program's start installs the
// same translation first. The caller reads the screen.
#include "screen/QtTranslation.h"
#include "setup/SetupServices.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool translated = lz::app::installQtTranslation();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Textos de Qt"));
    window.setGeometry(40, 40, 420, 80);
    auto* box = new QLineEdit(QStringLiteral("7501000000005"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    window.show();
    if (mode == QLatin1String("colour")) {
        QTimer::singleShot(0, &window, [&window] {
            lz::SetupServices::real().chooseColour(&window, QColor(Qt::red));
        });
    } else if (mode == QLatin1String("menu")) {
        // Part of the text chosen and something to paste: the menu's entries
        // are enabled, drawn in full black rather than greyed.
        box->setSelection(0, 4);
        QGuiApplication::clipboard()->setText(QStringLiteral("C0002"));
    } else {
        std::fprintf(stderr, "uso: %s colour|menu\n", argv[0]);
        return 2;
    }
    std::printf("%s\n", translated ? "traducido" : "sin traducción");
    std::fflush(stdout);
    return QApplication::exec();
}
