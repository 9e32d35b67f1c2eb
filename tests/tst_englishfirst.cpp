#include "app/translations.h"

#include "testsupport.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

// A user who puts English first reads the program in English, even with a language it
// is translated into further down the list. Its own process: the session's list of
// languages is read once, before the application object exists.
class TestEnglishFirst : public QObject
{
    Q_OBJECT
private slots:
    void englishBeforeGermanStaysEnglish();
};

void TestEnglishFirst::englishBeforeGermanStaysEnglish()
{
    const QStringList languages = QLocale::system().uiLanguages();
    QVERIFY2(languages.size() > 1 && languages.first().startsWith(QLatin1String("en"))
            && languages.contains(QLatin1String("de")),
        qPrintable(languages.join(QLatin1Char(' '))));
    installTranslations(qApp, QLocale::system());
    QCOMPARE(QCoreApplication::translate("Eve", "Vutra environment variable editor"),
        QStringLiteral("Vutra environment variable editor"));
    QCOMPARE(QCoreApplication::translate("QDialogButtonBox", "Cancel"), QStringLiteral("Cancel"));
}

int main(int argc, char *argv[])
{
    TestSupport::isolateProcess();
    qputenv("LANGUAGE", "en_GB:de");
    qputenv("LC_ALL", "en_GB.UTF-8");
    QApplication app(argc, argv);
    TestEnglishFirst test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_englishfirst.moc"
