#pragma once

#include <ui/fonts.h>

#include <QApplication>
#include <QTest>

// QTEST_MAIN with the app's fonts, so texts and screenshots look as in the app.
#define KL_WIDGET_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        installAppFonts();                                                                         \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
