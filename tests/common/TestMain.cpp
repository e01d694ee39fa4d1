#include "TestSupport.h"
#include "db/sqlite/PageChecksums.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // ctest can pass only one variable per discovered test; the rest are set here.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QByteArray runtime = QByteArray(BUILD_DIR) + "/xdg-runtime";
    QDir().mkpath(QString::fromUtf8(runtime));
    QFile::setPermissions(QString::fromUtf8(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 0);
    setenv("ODBCSYSINI", BUILD_DIR "/odbc", 1);
    setenv("LC_ALL", "C.UTF-8", 0);

    // The tests' own connections change sample files as our programs do, checksums kept.
    db::sqlite::usePageChecksums();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return RUN_ALL_TESTS();
}
