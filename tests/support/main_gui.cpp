#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Windows keeps its own platform: the offscreen one there hands out fonts
    // without a family name, and QRawFont::familyName() then reads past an
    // empty list. Under Wine with no display the windows platform runs
    // headless all the same.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
