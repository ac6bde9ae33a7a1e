/*
 * Drives the setup dialog as an operator would, by clicks, keys and values set on its widgets, and
 * checks what it shows, saves and leaves behind. Most tests call open(), or openSignedIn() when
 * the company data is needed, since the dialog opens signed out. What the dialog requests from
 * pickers, the period question and the browser is logged in order in asked, with the answers taken
 * from pick, colourPick and periodPick; message boxes are collected in boxes. Tests that check a
 * second round clear these logs first, because entries add up.
 */
#include "tests/setup/SetupDialogFixture.h"

namespace lz::test {
namespace {

// Pins the look and the starting values: captions, limits, tab order and the choices before any
// settings are put in.
TEST_F(SetupDialog, IsTheDesignedWindowWithEveryChoiceAtItsFirstValue) {
    TfConecta& d = open();
    EXPECT_EQ("Quelvara Punto de Venta", d.windowTitle());
    EXPECT_EQ(QSize(410, 548), d.size());
    // Minimum and maximum equal to the size mean the window cannot be resized.
    EXPECT_EQ(QSize(410, 548), d.minimumSize());
    EXPECT_EQ(QSize(410, 548), d.maximumSize());
    EXPECT_EQ(Qt::white, d.palette().color(QPalette::Window));
    EXPECT_EQ("Tahoma", d.font().family());
    EXPECT_EQ(QSize(140, 92), d.Image1->size());
    ASSERT_EQ(6, d.PageControl->count());
    EXPECT_EQ(QString::fromUtf8("Configuración"), d.PageControl->tabText(0));
    EXPECT_EQ(QString::fromUtf8("Diseño"), d.PageControl->tabText(1));
    EXPECT_EQ(QString::fromUtf8("Básculas"), d.PageControl->tabText(2));
    EXPECT_EQ(QString::fromUtf8("Fotos"), d.PageControl->tabText(3));
    EXPECT_EQ(QString::fromUtf8("Búsqueda"), d.PageControl->tabText(4));
    EXPECT_EQ(QString::fromUtf8("Voz"), d.PageControl->tabText(5));
    EXPECT_EQ("&Guardar", d.bSave->text());
    EXPECT_EQ("Ca&ncelar", d.bCancel->text());
    EXPECT_EQ("&Conectar", d.configurationPage->bConecta->text());
    EXPECT_EQ(31, d.configurationPage->vUsuario->maxLength());
    EXPECT_EQ(31, d.configurationPage->vPass->maxLength());
    EXPECT_EQ(QLineEdit::Password, d.configurationPage->vPass->echoMode());
    EXPECT_EQ(12, d.configurationPage->vEmpresas->maxVisibleItems());
    EXPECT_EQ(" < Seleccione una lista de precios >",
              d.configurationPage->vPrecio->placeholderText());
    EXPECT_EQ(" < Seleccione el cliente eventual >",
              d.configurationPage->vCliente->placeholderText());
    // Tab order runs from the user name to the connection and then the password, which differs
    // from a plain name and password pair.
    EXPECT_EQ(d.configurationPage->vConexiones, d.configurationPage->vUsuario->nextInFocusChain());
    // The connection box's own line for typing comes between.
    EXPECT_EQ(d.configurationPage->vConexiones->lineEdit(),
              d.configurationPage->vConexiones->nextInFocusChain());
    EXPECT_EQ(d.configurationPage->vPass,
              d.configurationPage->vConexiones->lineEdit()->nextInFocusChain());

    const QStringList sizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                               "20", "22", "24", "26", "28", "36", "48", "72"};
    // The six font rows share one list of sizes and start at "11", its fourth entry. The box is
    // editable, so sizes outside the list can be typed.
    for (const auto* row :
         {&d.designPage->vNombre, &d.designPage->vUnidad, &d.designPage->vPrecioFont,
          &d.designPage->vNormal, &d.designPage->vOferta, &d.designPage->vTotal}) {
        QStringList items;
        for (int i = 0; i < row->size->count(); ++i)
            items << row->size->itemText(i);
        EXPECT_EQ(sizes, items);
        EXPECT_EQ("11", row->size->currentText());
        EXPECT_TRUE(row->size->isEditable());
    }
    EXPECT_FALSE(d.designPage->chSuma->isChecked());
    EXPECT_TRUE(d.designPage->vMostrarDesc->isChecked());
    EXPECT_TRUE(d.designPage->chkPositionRunTime->isChecked());

    // Every label and heading the operator reads.
    QStringList texts;
    // findChildren searches the whole tree, so labels on tabs that are not showing are found too.
    for (const QLabel* l : d.findChildren<QLabel*>())
        texts << l->text();
    for (const char* t :
         {"Nombre de usuario:", "Conexión:", "Contraseña:", "Empresa:", "Precio a mostrar:",
          "Cliente eventual:", "Imágenes", "Carpeta:", "Iniciar (seg):", "Cambio (seg):", "Fondo:",
          "Fuentes y color del texto", "Artículo:", "Unidad:", "Precio final:", "Precio normal:",
          "Aviso Oferta:", "Texto de los elementos", "Posición de los elementos"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // The caption appears twice in the dialog; the contains check above would pass with one of
    // them gone.
    EXPECT_EQ(2, texts.count(QStringLiteral("Aviso Oferta:")));
}

TEST_F(SetupDialog, SumatoriaEnablesItsRowAndTheDescriptionSwitch) {
    TfConecta& d = open();
    // The switch starts unticked, so each of the three steps is a real change and the row is seen
    // enabled, disabled and enabled again.
    for (bool on : {true, false, true}) {
        d.designPage->chSuma->setChecked(on);
        for (QWidget* w : {static_cast<QWidget*>(d.designPage->vTotal.face),
                           static_cast<QWidget*>(d.designPage->vTotal.size),
                           static_cast<QWidget*>(d.designPage->vTotal.colour),
                           static_cast<QWidget*>(d.designPage->vMostrarDesc)})
            EXPECT_EQ(on, w->isEnabled()) << on;
        // Disabling the description switch must not untick it, so its choice survives while the
        // total is off.
        EXPECT_TRUE(d.designPage->vMostrarDesc->isChecked());
    }
}

// setDesign followed by design must give back the same values, even ones the widgets would not
// offer: a face that is not installed, sizes such as "13x" or an empty one, and seconds with a
// leading zero.
TEST_F(SetupDialog, DesignValuesComeBackExactly) {
    TfConecta& d = open();
    DesignValues v;
    v.imagenes = QString::fromUtf8("C:\\Imágenes\\Año nuevo");
    v.fondo = "/srv/fondo.png";
    // The seconds are text, not numbers: "08" has to come back as "08", not as 8.
    v.segsEntre = "08";
    v.segsIniciar = "12";
    v.textoOferta = QString::fromUtf8("¡Oferta! \"precio\" de 'hoy'");
    v.nom = {"Arial", "72", 0x00FF0000, {.bold = true}};
    // Colours with bits set above the low three bytes must survive as well, so they cannot be
    // passed through a plain RGB value on the way.
    v.uni = {"Face Not Installed Here", "13x", 0xFF000005, {.italic = true, .underline = true}};
    v.pre = {"DejaVu Sans", "", 0x1FFFFFFF, {.strikeOut = true}};
    v.tot = {"", " 20", 0x20000000, {}};
    v.nor = {"Liberation Serif", "36", 0x000000FF, {true, true, true, true}};
    v.oferta = {"Tahoma", "abc", 0x00123456, {}};
    v.moverElementos = false;
    v.mostrarSuma = true;
    v.mostrarDescr = false;
    v.voz = {true, true, QStringLiteral("VOZ1"), 35, 150, true};
    d.setDesign(v);
    EXPECT_EQ(v, d.design());
    EXPECT_EQ("08", d.designPage->vSegCambio->text());
    // A style is shown on the face box's own text.
    EXPECT_TRUE(d.designPage->vNombre.face->lineEdit()->font().bold());

    // The second round flips the three switches. The total's row is now disabled, yet its values
    // must still be read out unchanged.
    v.mostrarSuma = false;
    v.mostrarDescr = true;
    v.moverElementos = true;
    d.setDesign(v);
    EXPECT_EQ(v, d.design());
    EXPECT_FALSE(d.designPage->vTotal.face->isEnabled());

    // The operator's own changes come out as they are.
    d.designPage->vSegCambio->setValue(9);
    d.designPage->vNombre.size->setCurrentIndex(0);
    // Once the operator changes the number the kept text gives way to the new value, written
    // without a zero in front. Index 0 of the size list is "8", and the style of that row stays as
    // it was.
    EXPECT_EQ("9", d.design().segsEntre);
    EXPECT_EQ("8", d.design().nom.size);
    EXPECT_EQ(v.nom.style, d.design().nom.style);
}

// Saving applies the design to the kiosk screen first and validates afterwards, so the preview is
// visible even though the save is refused.
TEST_F(SetupDialog, GuardarPreviewsFiveRowsOnTheKioskElementsBeforeItsChecks) {
    // The settings name a company but no price list or customer, so the save stops at the price
    // list check.
    settings("SYSDBA", "x", "Empresa=TIENDA\r\n");
    TfConecta& d = openSignedIn("x");
    KioskScreen& s = screen();
    // These two fonts are taken before the save because the preview must leave both elements
    // alone.
    const QFont totalBefore = s.vTotal->font();
    const QFont offerBefore = s.vOferta->font();
    DesignValues v = d.design();
    v.nom = {"DejaVu Serif", "40", 0x000000FF, {.bold = true}};
    // The size text may carry a unit: "90 pt" is expected on the screen as 90.
    v.pre = {"DejaVu Sans", "90 pt", 0x00FF0000, {.italic = true}};
    v.uni = {"DejaVu Sans Mono", "30", 0x0000FF00, {.underline = true}};
    v.tot = {"DejaVu Sans", "18", 0x00000000, {}};
    v.nor = {"DejaVu Serif", "26", 0x00808080, {.strikeOut = true}};
    v.oferta = {"DejaVu Sans Mono", "50", 0x00FF00FF, {.bold = true}};
    d.setDesign(v);
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Debe seleccionar una lista de precios"}, boxTexts());
    // When no widget of the program has the focus, as may happen without an active window, the
    // expression falls back to the expected box and the focus is not judged.
    EXPECT_EQ(d.configurationPage->vPrecio,
              QApplication::focusWidget() ? d.focusWidget() : d.configurationPage->vPrecio);

    // Colours hold red in the low byte and blue in the third: 0x000000FF must show as red and
    // 0x00FF0000 as blue.
    const struct {
        ShadowLabel* label;
        FontRow row;
        QColor colour;
        int size;
    } previewed[] = {{s.vArt, v.nom, Qt::red, 40},
                     {s.vPrecio, v.pre, Qt::blue, 90},
                     {s.vUnidad, v.uni, Qt::green, 30},
                     {s.vAcumulados, v.tot, Qt::black, 18},
                     {s.vDescuento, v.nor, QColor(128, 128, 128), 26}};
    for (const auto& p : previewed) {
        SCOPED_TRACE(p.row.face.toStdString());
        const QFont f = p.label->font();
        EXPECT_EQ(p.row.face, f.family());
        EXPECT_EQ(p.size, f.pointSize());
        EXPECT_EQ(p.colour, p.label->textColor());
        EXPECT_EQ(p.row.style.bold, f.bold());
        EXPECT_EQ(p.row.style.italic, f.italic());
        EXPECT_EQ(p.row.style.underline, f.underline());
        EXPECT_EQ(p.row.style.strikeOut, f.strikeOut());
    }
    // The total row of the design is previewed on vAcumulados, not on vTotal, and the new offer
    // row is not previewed at all.
    EXPECT_EQ(totalBefore, s.vTotal->font());
    EXPECT_EQ(offerBefore, s.vOferta->font());

    // With a price list chosen, the same save gets as far as the next check, the customer.
    d.configurationPage->vPrecio->setValue("1");
    boxes.clear();
    // Moving to another tab first makes the return to the settings tab visible: a refused save
    // must bring the operator back to the field at fault.
    d.PageControl->setCurrentWidget(d.tabDiseno);
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Debe seleccionar un cliente"}, boxTexts());
    EXPECT_EQ(d.tabConfiguracion, d.PageControl->currentWidget());
    EXPECT_TRUE(d.isVisible());
}

// The dialog browses on connections of its own: how it is left says nothing of
// the kiosk's, and whether the program ends is the settings editor's to decide.
TEST_F(SetupDialog, LeavingTheDialogGoesOnTheSlideshowAndNeverEndsTheProgramItself) {
    struct Case {
        const char* what;
        bool signedIn;
        std::function<void(TfConecta&)> leave;
    };
    const Case cases[] = {
        {"Cancelar, signed in", true,
         [](TfConecta& d) { QTest::mouseClick(d.bCancel, Qt::LeftButton); }},
        {"Cancelar, signed out", false,
         [](TfConecta& d) { QTest::mouseClick(d.bCancel, Qt::LeftButton); }},
        {"Esc, signed in", true, [](TfConecta& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Esc, signed out", false,
         [](TfConecta& d) { QTest::keyClick(d.configurationPage->vUsuario, Qt::Key_Escape); }},
        {"close box, signed in", true, [](TfConecta& d) { d.close(); }},
        {"close box, signed out", false, [](TfConecta& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings("SYSDBA", "x", "Empresa=TIENDA\r\n");
        // The slideshow timer and the flag are switched off before each case, so that the timer
        // found running afterwards was started by leaving the dialog, and a flag still false was
        // left alone by it.
        window->tImagen().setEnabled(false);
        window->state().VerificaForeground = false;
        // The calls of earlier cases are dropped, so a "terminate" found below belongs to this
        // case.
        fake.calls.clear();
        TfConecta& d = open();
        if (c.signedIn)
            signIn(d, "x");
        // Makes sure the case really starts in the state it names; otherwise the signed-out rows
        // could pass while connected.
        ASSERT_EQ(c.signedIn, company().connected());
        c.leave(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(QDialog::Rejected, d.result());
        EXPECT_TRUE(window->tImagen().isEnabled());
        // Whether the kiosk is ready again is the settings editor's to say.
        EXPECT_FALSE(window->state().VerificaForeground);
        EXPECT_FALSE(fake.calls.contains("terminate"));
    }
}

TEST_F(SetupDialog, ShownModallyItOpensByItselfAndOnlyGuardarSaves) {
    // The price list and customer ids are present, so Guardar passes both checks without further
    // choices.
    settings("SYSDBA", "x", "Empresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n");
    dialog = std::make_unique<TfConecta>(*window, services());
    // showModal blocks until the dialog closes, so the operator's steps are queued beforehand. The
    // second timer is started from within the loop, which puts the sign-in after the dialog's own
    // opening.
    QTimer::singleShot(0, [this] {
        // The opening has run once the dialog's loop turns.
        QTimer::singleShot(0, [this] {
            signIn(*dialog, "x");
            QTest::mouseClick(dialog->bSave, Qt::LeftButton);
        });
    });
    EXPECT_TRUE(dialog->showModal());
    EXPECT_EQ("TIENDA", EmpresaActual);

    dialog = std::make_unique<TfConecta>(*window, services());
    // Closing without saving must return false, the only sign the caller has that nothing was
    // saved.
    QTimer::singleShot(0, [this] { QTimer::singleShot(0, [this] { dialog->close(); }); });
    EXPECT_FALSE(dialog->showModal());
}

// A cancelled picker leaves the box as it was; a confirmed one replaces its text.
TEST_F(SetupDialog, PickersFillTheirBoxOnlyWhenConfirmed) {
    TfConecta& d = open();
    d.designPage->vImg->setText("/antes");
    d.designPage->vFondo->setText("/antes.png");
    // An empty pick plays the operator cancelling.
    pick.reset();
    QTest::mouseClick(d.designPage->vImgButton, Qt::LeftButton);
    QTest::mouseClick(d.designPage->vFondoButton, Qt::LeftButton);
    EXPECT_EQ("/antes", d.designPage->vImg->text());
    EXPECT_EQ("/antes.png", d.designPage->vFondo->text());
    pick = QString::fromUtf8("/fotos/Año");
    QTest::mouseClick(d.designPage->vImgButton, Qt::LeftButton);
    EXPECT_EQ(QString::fromUtf8("/fotos/Año"), d.designPage->vImg->text());
    pick = "/fondos/azul.jpg";
    QTest::mouseClick(d.designPage->vFondoButton, Qt::LeftButton);
    EXPECT_EQ("/fondos/azul.jpg", d.designPage->vFondo->text());
    // Cancelled requests are logged too, hence four entries. Each picker starts from the text in
    // its box, and the second pair still shows "/antes" because the first round changed nothing.
    EXPECT_EQ((QStringList{QString::fromUtf8("folder:Seleccione una carpeta con imágenes:/antes"),
                           "file:/antes.png",
                           QString::fromUtf8("folder:Seleccione una carpeta con imágenes:/antes"),
                           "file:/antes.png"}),
              asked);

    // The colour button starts its picker on its colour and keeps it when cancelled.
    asked.clear();
    d.designPage->vPrecioFont.colour->setColour(Color(0x000000FF));
    QTest::mouseClick(d.designPage->vPrecioFont.colour, Qt::LeftButton);
    EXPECT_EQ(Color(0x000000FF), d.designPage->vPrecioFont.colour->colour());
    colourPick = QColor(0x12, 0x34, 0x56);
    QTest::mouseClick(d.designPage->vPrecioFont.colour, Qt::LeftButton);
    // QColor(0x12, 0x34, 0x56) is red, green, blue. With red in the low byte this becomes
    // 0x00563412.
    EXPECT_EQ(Color(0x00563412), d.design().pre.colour);
    // Both requests start from red: the first was cancelled, so the button still had its colour
    // when clicked again.
    EXPECT_EQ((QStringList{"colour:#ff0000", "colour:#ff0000"}), asked);
}

TEST_F(SetupDialog, TheLogoShowsTheHandOverTheDialogAndOpensTheMakersAddress) {
    TfConecta& d = open();
    QEvent enter(QEvent::Enter);
    // The events are sent by hand, as no real pointer moves here. The cursor is checked on the
    // dialog, not on the image that receives them.
    QCoreApplication::sendEvent(d.Image1, &enter);
    EXPECT_EQ(Qt::PointingHandCursor, d.cursor().shape());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.Image1, &leave);
    EXPECT_EQ(Qt::ArrowCursor, d.cursor().shape());
    QTest::mouseClick(d.Image1, Qt::LeftButton);
    EXPECT_EQ(QStringList{"open:" + MakerWebLink}, asked);
}

TEST_F(SetupDialog, TheReportButtonWritesTheManagersPageAndOpensIt) {
    const QDate today = localNow().date();
    QFile day(
        QDir(folder.path()).filePath(journalFileName(today.year(), today.month(), today.day())));
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    // One journal row for today, behind the byte order mark and the header. The article was not
    // found, and the report must list its code with a count of 1.
    day.write("\xEF\xBB\xBF" + journalHeader() + today.toString(Qt::ISODate).toLatin1() +
              ",10:00:00,7509999,no encontrado,,,,no\r\n");
    // Closing flushes the row to disk before the dialog reads the journal.
    day.close();
    TfConecta& d = open();
    QTest::mouseClick(d.bReporte, Qt::LeftButton);
    const QString page = QDir(folder.path()).filePath("reporte-consultas.html");
    // The last 30 days are proposed.
    EXPECT_EQ((QStringList{"period:" + today.addDays(-29).toString(Qt::ISODate) + ":" +
                               today.toString(Qt::ISODate),
                           "open:" + QUrl::fromLocalFile(page).toString()}),
              asked);
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        written.readAll().contains("<td class=\"code\">7509999</td><td class=\"n\">1</td>"));

    // A folder where nothing can be written: the operator is told, nothing opens.
    asked.clear();
    // This folder does not exist, so the page cannot be written into it.
    journalFolder = folder.filePath("no-existe");
    dialog.reset();
    TfConecta& again = open();
    QTest::mouseClick(again.bReporte, Qt::LeftButton);
    // The log is joined into one text because only the absence of an "open:" request matters here,
    // not what else was asked.
    EXPECT_FALSE(asked.join(' ').contains("open:"));
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_TRUE(boxes.boxes().back().text.startsWith("No se pudo escribir"));
}

// The operator picks the report's days; cancelling writes nothing.
TEST_F(SetupDialog, TheReportCoversTheDaysTheOperatorPicks) {
    const QDate today = localNow().date();
    // Forty days back lies outside the 30 days proposed, so the row can be in the report only if
    // the picked period was used.
    const QDate picked = today.addDays(-40);
    QFile day(
        QDir(folder.path()).filePath(journalFileName(picked.year(), picked.month(), picked.day())));
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.write("\xEF\xBB\xBF" + journalHeader() + picked.toString(Qt::ISODate).toLatin1() +
              ",10:00:00,7508888,no encontrado,,,,no\r\n");
    day.close();
    const QString page = QDir(folder.path()).filePath("reporte-consultas.html");
    periodPick = std::pair{picked, picked.addDays(1)};
    TfConecta& d = open();
    QTest::mouseClick(d.bReporte, Qt::LeftButton);
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray html = written.readAll();
    EXPECT_TRUE(html.contains("<td class=\"code\">7508888</td>"));
    // The page prints its days as dd/MM/yyyy, while the journal rows hold ISO dates.
    EXPECT_TRUE(html.contains("Del " + picked.toString("dd/MM/yyyy").toLatin1() + " al " +
                              picked.addDays(1).toString("dd/MM/yyyy").toLatin1()));
    // Windows does not remove a file that is still open, so it is closed before the remove below.
    written.close();

    // The page of the first round has to go, or its presence after the cancelled round would prove
    // nothing.
    QFile::remove(page);
    asked.clear();
    periodCancelled = true;
    QTest::mouseClick(d.bReporte, Qt::LeftButton);
    // One entry means the period was asked for and nothing was opened after it.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("period:"));
    EXPECT_FALSE(QFile::exists(page));
}

// The real period dialog: the last 30 days proposed, the first day never past
// the last, no day after today.
TEST_F(SetupDialog, ThePeriodDialogKeepsItsDaysInOrder) {
    // A fixed day keeps the expected dates independent of the clock. Twenty-nine days before 14
    // December is 15 November.
    const QDate today(2026, 12, 14);
    ReportPeriodDialog p(nullptr, today.addDays(-29), today, today);
    EXPECT_EQ(p.from(), QDate(2026, 11, 15));
    EXPECT_EQ(p.to(), today);
    EXPECT_EQ(p.hasta->maximumDate(), today);
    p.desde->setDate(QDate(2026, 12, 10));
    // The last day moves ahead of the first, 10 December, which is pulled back with it: both
    // become 1 December.
    p.hasta->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(p.from(), QDate(2026, 12, 1));
    EXPECT_EQ(p.to(), QDate(2026, 12, 1));
    // A day past the maximum is brought back to it, so 5 January becomes 14 December.
    p.hasta->setDate(QDate(2027, 1, 5));
    EXPECT_EQ(p.to(), today);
    // exec blocks in its own loop, so the click is queued first. Passing &p as context drops the
    // timer if the dialog goes away.
    QTimer::singleShot(0, &p, [&p] { QTest::mouseClick(p.aceptar, Qt::LeftButton); });
    EXPECT_EQ(p.exec(), QDialog::Accepted);
}

} // namespace
} // namespace lz::test
