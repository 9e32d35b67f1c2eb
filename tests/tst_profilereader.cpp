#include "profiles/definitionreader.h"

#include "testsession.h"

#include <QCoreApplication>
#include <QTest>

class TestProfileReader : public QObject
{
    Q_OBJECT

private slots:
    void recognises_data();
    void recognises();
};

void TestProfileReader::recognises_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "export PATH=/usr/bin:/bin" << true << "PATH"
                           << "/usr/bin:/bin";
    QTest::newRow("indented") << "    export JAVA_HOME=/opt/java" << true << "JAVA_HOME"
                              << "/opt/java";
    QTest::newRow("tab after export") << "export\tA=1" << true << "A"
                                      << "1";
    QTest::newRow("commented out") << "# export OLD=1" << true << "OLD"
                                   << "1";
    QTest::newRow("after another command") << "true; export X=on" << true << "X"
                                           << "on";
    QTest::newRow("first of two") << "export A=1 B=2" << true << "A"
                                  << "1 B=2";
    // The value ends at its last word character: closing quotes and slashes stay out.
    QTest::newRow("quoted value") << "export P=\"/usr/bin\"" << true << "P"
                                  << "\"/usr/bin";
    QTest::newRow("trailing slash and spaces") << "export D=/opt/ " << true << "D"
                                               << "/opt";
    QTest::newRow("value with equals") << "export OPTS=-Da=b" << true << "OPTS"
                                       << "-Da=b";
    QTest::newRow("non-ASCII name")
        << QString::fromUtf8("export ÄB=1") << true << QString::fromUtf8("ÄB") << "1";

    QTest::newRow("upper-case EXPORT") << "EXPORT A=1" << false << QString() << QString();
    QTest::newRow("exported") << "exported A=1" << false << QString() << QString();
    QTest::newRow("spaces around =") << "export A = 1" << false << QString() << QString();
    QTest::newRow("no assignment") << "export LANG" << false << QString() << QString();
    QTest::newRow("empty value") << "export A=" << false << QString() << QString();
    QTest::newRow("punctuation value") << "export A=\"\"" << false << QString() << QString();
    QTest::newRow("only dots") << "export A=..." << false << QString() << QString();
    QTest::newRow("assignment without export")
        << "PATH=/usr/bin" << false << QString() << QString();
    QTest::newRow("hyphen in name") << "export A-B=c" << false << QString() << QString();
    QTest::newRow("empty line") << QString() << false << QString() << QString();
}

void TestProfileReader::recognises()
{
    QFETCH(QString, line);
    QFETCH(bool, recognised);
    QFETCH(QString, name);
    QFETCH(QString, value);

    ShellFile::DefinitionReader reader;
    ShellFile::Definition definition;
    QCOMPARE(reader.match(line, &definition), recognised);
    if (recognised) {
        QCOMPARE(definition.name, name);
        QCOMPARE(definition.value, value);
    }
}

VUTRA_CORE_TEST_MAIN(TestProfileReader)
#include "tst_profilereader.moc"
