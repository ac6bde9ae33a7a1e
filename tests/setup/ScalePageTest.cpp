#include "setup/ScalePage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace lz;

// The operator describes a layout by its parts; the page keeps the keys the
// file will hold and reads a test label as the kiosk will.
TEST(ScalePage, ThePartsMakeTheKeysAndTheTestFieldReadsALabel) {
    ScalePage page;
    page.show();
    EXPECT_EQ(page.vBascula->count(), 9);
    EXPECT_EQ(page.vBascula->itemText(0), QStringLiteral("Báscula 1: sin usar"));

    // Prefix 20, weight in 5 digits with 3 decimals after its verifier, key as it stands.
    page.vUsar->setChecked(true);
    page.vPrefijo->setText("20");
    emit page.vPrefijo->textEdited("20");
    page.vVerificador->setChecked(true);
    EXPECT_EQ(page.lMascara->text(), QStringLiteral("20AAAAVPPPPPC"));
    page.vPrueba->setText("2000421012345");
    EXPECT_EQ(page.lLectura->text(),
              QStringLiteral("Báscula 1: artículo de clave «0042», peso 1.234 kg."));
    page.vPrueba->setText("2000422012344");
    EXPECT_TRUE(page.lLectura->text().contains(QStringLiteral("no cuadra")));

    // Layout 2: an amount after 2, the key after a text.
    page.vBascula->setCurrentIndex(1);
    page.vUsar->setChecked(true);
    page.vValor->setCurrentIndex(1);
    page.vClave->setCurrentIndex(2);
    page.vTextoClave->setText("B");
    emit page.vTextoClave->textEdited("B");
    EXPECT_EQ(page.lMascara->text(), QStringLiteral("2AAAAAAIIIIIC"));
    page.vPrueba->setText("2300123045673");
    EXPECT_EQ(page.lLectura->text(),
              QStringLiteral("Báscula 2: artículo de clave «B300123», importe 45.67."));
    page.vPrueba->setText("7501000000005");
    EXPECT_TRUE(page.lLectura->text().startsWith(QStringLiteral("No es etiqueta")));

    const auto keys = page.layouts();
    EXPECT_EQ(keys[0], (ScaleLayoutText{"20AAAAVPPPPPC", "3", "tal cual"}));
    EXPECT_EQ(keys[1], (ScaleLayoutText{"2AAAAAAIIIIIC", "2", "+B"}));
    EXPECT_EQ(keys[2], ScaleLayoutText{});
    EXPECT_EQ(page.vBascula->itemText(1), QStringLiteral("Báscula 2: 2AAAAAAIIIIIC"));

    // Unticked, the layout goes; a layout from the file in another order shows as it is.
    page.vUsar->setChecked(false);
    EXPECT_EQ(page.layouts()[1], ScaleLayoutText{});
    std::array<ScaleLayoutText, 9> file;
    file[0] = {"2IIIIIAAAAAAC", "", "sin ceros"};
    page.setLayouts(file);
    page.vBascula->setCurrentIndex(0);
    EXPECT_EQ(page.lMascara->text(), QStringLiteral("2IIIIIAAAAAAC"));
    EXPECT_EQ(page.vValor->currentIndex(), 1);
    EXPECT_EQ(page.vClave->currentIndex(), 1);
    EXPECT_EQ(page.layouts(), file);
    // A bad layout is named with its key before anything is tried.
    file[1] = {"2AAAAAPPPIIIC", "", ""};
    page.setLayouts(file);
    page.vPrueba->setText("2000421012345");
    EXPECT_TRUE(page.lLectura->text().contains(QStringLiteral("Etiqueta2 de [Basculas]")))
        << page.lLectura->text().toStdString();
}
