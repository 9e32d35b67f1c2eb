#include "app/eve.h"
#include "app/translations.h"
#include "dialogs/preferencesdialog.h"
#include "dialogs/ueditor.h"
#include "model/evemodel.h"
#include "profiles/catalogue.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Placeholders %1..%99 in a text, as a set: a translation must keep every one.
QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

// Whether a text carries a keyboard accelerator ("&File"; "&&" is a literal ampersand).
bool hasAccelerator(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("(^|[^&])&[^&\\s]")));
}

QString withoutAccelerator(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

// The program under a German locale: its own texts, the catalogue and Qt's buttons.
class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndDialogsSpeakGerman();
    void resetQuestionSpeaksGerman();
    void catalogueIsTranslated();
    void everyCommandHasAKey();
    void translationSourcesAreFinished_data();
    void translationSourcesAreFinished();

private:
    std::unique_ptr<Eve> window;
};

void TestTranslation::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // What main() does, with the locale the user's session would give it.
    installTranslations(qApp, QLocale());
}

void TestTranslation::init()
{
    TestSupport::resetSession();
    TestSupport::setEnvironment({QStringLiteral("PATH=/usr/bin:/bin")});
    window = std::make_unique<Eve>();
    window->show();
}

void TestTranslation::cleanup()
{
    window.reset();
}

void TestTranslation::windowAndDialogsSpeakGerman()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Vutra-Editor für Umgebungsvariablen"));
    QCOMPARE(window->menuFile->title(), QStringLiteral("&Datei"));
    QCOMPARE(window->actionSave->text(), QStringLiteral("Speichern"));
    QCOMPARE(window->actionReset->text(), QStringLiteral("Zurücksetzen"));
    QCOMPARE(window->actionPreferences->text(), QStringLiteral("Einstellungen..."));
    QCOMPARE(window->model->headerData(Column::Origin, Qt::Horizontal).toString(),
        QStringLiteral("Herkunft"));
    // Shortcuts are not translated: a German key name would not parse without Qt's own file.
    QCOMPARE(window->actionSave->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_S));
    QCOMPARE(window->actionDelete->shortcut(), QKeySequence(Qt::Key_Delete));

    uEditor editor(window.get(), uEditor::Mode::New, false);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Neue Variable anlegen"));
    QCOMPARE(editor.vipCheck->text(), QStringLiteral("Kritische Systemvariable"));

    preferencesDialog preferences(window.get(), window->model);
    QCOMPARE(preferences.windowTitle(), QStringLiteral("Einstellungen"));
}

void TestTranslation::resetQuestionSpeaksGerman()
{
    EveModel *model = window->model;
    const QModelIndex changed = model->index(0, Column::Value);
    emit model->dataChanged(changed, changed);
    QVERIFY(window->actionReset->isEnabled());

    QStringList buttons;
    ModalAnswers answers;
    answers.then([&buttons](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box) {
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No}) {
                if (QAbstractButton *button = box->button(b))
                    buttons << withoutAccelerator(button->text());
            }
            box->button(QMessageBox::No)->click();
        } else {
            widget->close();
        }
    });
    window->actionReset->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Achtung!")});
    QCOMPARE(answers.lastText(), QStringLiteral("Möchten Sie wirklich alles zurücksetzen?"));
    QVERIFY(window->actionReset->isEnabled()); // No keeps the changes

    const QString qtTranslation
        = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(qtTranslation))
        QSKIP("qtbase_de.qm is not installed (package qttranslations5-l10n): Qt's standard "
              "buttons stay English");
    QCOMPARE(buttons, (QStringList {QStringLiteral("Ja"), QStringLiteral("Nein")}));
}

void TestTranslation::catalogueIsTranslated()
{
    // Every description is a sentence, so a German one never equals the English.
    for (const Catalogue::Entry &entry : Catalogue::entries()) {
        const QString english = QString::fromUtf8(entry.description);
        if (QCoreApplication::translate("EveModel", entry.description) == english)
            QFAIL(qPrintable(QStringLiteral("not translated: ") + QLatin1String(entry.name)));
    }
    const QModelIndexList path = window->model->match(window->model->index(0, Column::Variable),
        Qt::DisplayRole, QStringLiteral("PATH"), 1, Qt::MatchExactly);
    QCOMPARE(path.size(), 1);
    QCOMPARE(path.first().sibling(path.first().row(), Column::Description).data().toString(),
        QStringLiteral("Eine durch Doppelpunkte getrennte Liste von Verzeichnissen, in denen die "
                       "Shell nach Befehlen sucht."));
}

void TestTranslation::everyCommandHasAKey()
{
    QCOMPARE(window->actionUndo->text(), QStringLiteral("&Rückgängig"));
    const QStringList faults
        = TestSupport::unreachableCommands({window->menuFile, window->menuEdit});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTranslation::translationSourcesAreFinished_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(VUTRA_TRANSLATIONS_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.ts")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void TestTranslation::translationSourcesAreFinished()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);

    QString context;
    QString source;
    QStringList faults;
    int messages = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // A message with a count holds one form for each plural form of the language.
            QStringList forms;
            QString text;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms << xml.readElementText();
            }
            if (forms.isEmpty())
                forms << text;
            const QString where = context + QStringLiteral(": ") + source;
            for (const QString &translation : qAsConst(forms)) {
                if (!type.isEmpty())
                    faults << type + QStringLiteral(" - ") + where;
                else if (translation.isEmpty())
                    faults << QStringLiteral("empty - ") + where;
                else if (placeholders(translation) != placeholders(source))
                    faults << QStringLiteral("placeholders differ - ") + where;
                else if (hasAccelerator(translation) != hasAccelerator(source))
                    faults << QStringLiteral("accelerator differs - ") + where;
            }
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

VUTRA_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
