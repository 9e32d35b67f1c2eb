/*
 * Checks that an icon built on first use cannot be told from the one it stands for, and that
 * building waits for that first use. The comparison helper asks two icons the same questions over
 * modes, states and sizes and returns the names of the answers that differ, so an empty list is
 * success. One test applies it to icons from a style wrapped around Fusion, another counts how
 * often the function that builds an icon runs, and the last grabs whole windows before and after
 * the deferring style is installed, then puts the former style back.
 */
#include "app/deferredicons.h"
#include "app/eve.h"

#include "testsupport.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Icons read when first drawn: they draw, measure and answer as the icons they stand
// for, and read nothing before that; the style that defers the hidden widgets' icons
// leaves the window as it looks.
class TestDeferredIcons : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void drawsAsTheStyle_data();
    void drawsAsTheStyle();
    void madeWhenFirstNeeded();
    void windowLooksTheSame();
};

namespace {

const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
const QIcon::State states[] = {QIcon::Off, QIcon::On};

// What a caller can learn of an icon: its pixmaps and actual sizes, and what it paints
// into rectangles smaller, larger and of another shape than its images.
QStringList differences(const QIcon &expected, const QIcon &actual)
{
    // Empty means equal. An entry such as "pixmap mode 1 state 1" is the disabled, off case; the
    // size is not part of it, so the same text can appear once for each of the four sizes.
    QStringList found;
    if (expected.isNull() != actual.isNull())
        found << QStringLiteral("isNull");
    if (expected.name() != actual.name())
        found << QStringLiteral("name");
    for (const QIcon::Mode mode : modes) {
        for (const QIcon::State state : states) {
            const QString where = QStringLiteral(" mode %1 state %2").arg(mode).arg(state);
            if (expected.availableSizes(mode, state) != actual.availableSizes(mode, state))
                found << QStringLiteral("availableSizes") + where;
            for (const QSize size : {QSize(16, 16), QSize(20, 12), QSize(24, 24), QSize(64, 40)}) {
                if (expected.actualSize(size, mode, state) != actual.actualSize(size, mode, state))
                    found << QStringLiteral("actualSize") + where;
                if (expected.pixmap(size, mode, state).toImage()
                    != actual.pixmap(size, mode, state).toImage())
                    found << QStringLiteral("pixmap") + where;
                // The canvas leaves a margin around the largest rectangle: 64 by 40 at (3, 5) ends
                // at 67 by 45 within 70 by 50, so drawing just outside the rectangle or at the
                // wrong corner shows up as differing pixels.
                const auto painted = [&](const QIcon &icon) {
                    QImage image(QSize(70, 50), QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    icon.paint(&painter, QRect(QPoint(3, 5), size),
                        Qt::AlignRight | Qt::AlignBottom, mode, state);
                    return image;
                };
                if (painted(expected) != painted(actual))
                    found << QStringLiteral("paint") + where;
            }
        }
    }
    return found;
}

} // namespace

void TestDeferredIcons::init()
{
    TestSupport::resetSession();
    TestSupport::setEnvironment({QStringLiteral("BETA=2"), QStringLiteral("ALPHA=1")});
}

void TestDeferredIcons::drawsAsTheStyle_data()
{
    QTest::addColumn<int>("standardIcon");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("tool bar extension")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
    QTest::newRow("tool bar extension, right to left")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
    QTest::newRow("vertical tool bar extension")
        << int(QStyle::SP_ToolBarVerticalExtensionButton) << false;
    QTest::newRow("clear button") << int(QStyle::SP_LineEditClearButton) << false;
    QTest::newRow("clear button, right to left") << int(QStyle::SP_LineEditClearButton) << true;
    QTest::newRow("not deferred") << int(QStyle::SP_FileDialogContentsView) << false;
}

void TestDeferredIcons::drawsAsTheStyle()
{
    QFETCH(int, standardIcon);
    QFETCH(bool, rightToLeft);
    QVERIFY(DeferredIcons::available());
    const std::unique_ptr<DeferredIcons::Style> owned(
        new DeferredIcons::Style(QStyleFactory::create(QStringLiteral("Fusion"))));
    DeferredIcons::Style *style = owned.get();
    // Declared after `owned`, so it is destroyed first: QWidget::setStyle() does not take
    // ownership, and the style must outlive the widget.
    QWidget widget;
    widget.setStyle(style);
    widget.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QStyleOption option;
    option.initFrom(&widget);
    const auto sp = QStyle::StandardPixmap(standardIcon);
    const QIcon expected = style->baseStyle()->standardIcon(sp, &option, &widget);
    // Two null icons would pass differences() without testing anything.
    QVERIFY(!expected.isNull());
    QCOMPARE(differences(expected, style->standardIcon(sp, &option, &widget)), QStringList());
    // Made after the option and the widget are gone, from what was asked then.
    QIcon late;
    {
        QStyleOption gone(option);
        // With no widget, the option is what carries the direction. The lookup compared with it
        // below passes no widget either, so both answer the same question.
        late = style->standardIcon(sp, &gone, nullptr);
    }
    QCOMPARE(
        differences(style->baseStyle()->standardIcon(sp, &option, nullptr), late), QStringList());
}

void TestDeferredIcons::madeWhenFirstNeeded()
{
    // Counts runs of the function below, which captures it and `image` by reference; both are
    // declared before `deferred` and so outlive it.
    int made = 0;
    QPixmap image(16, 16);
    image.fill(Qt::red);
    const QIcon deferred = DeferredIcons::icon(
        [&made, &image] {
            ++made;
            return QIcon(image);
        },
        true);
    {
        // Set on a tool button, laid out and asked whether there is an icon at all.
        QIcon copy = deferred;
        QToolBar bar;
        QAction action(copy, QStringLiteral("Act"), &bar);
        bar.addAction(&action);
        bar.adjustSize();
        QVERIFY(bar.sizeHint().isValid());
        QVERIFY(!copy.isNull());
        QVERIFY(copy.cacheKey() == deferred.cacheKey());
    }
    QCOMPARE(made, 0);
    QCOMPARE(deferred.pixmap(16).toImage(), image.toImage());
    // The second request must be answered from the icon already made, which the count of 1 below
    // shows.
    QCOMPARE(deferred.pixmap(16).toImage(), image.toImage());
    QCOMPARE(made, 1);

    // A change to a copy leaves the original as it was.
    QIcon changed = deferred;
    QPixmap larger(32, 32);
    larger.fill(Qt::blue);
    changed.addPixmap(larger);
    QCOMPARE(changed.availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));
    QCOMPARE(deferred.availableSizes(), QList<QSize> {QSize(16, 16)});
    QCOMPARE(made, 1);

    // Without `neverNull`, whether it is null is an answer of the icon it stands for.
    QCOMPARE(DeferredIcons::icon([] { return QIcon(); }).isNull(), true);
}

void TestDeferredIcons::windowLooksTheSame()
{
    // The name is kept, not the pointer: QApplication::setStyle() deletes the style it replaces,
    // so a new one is created from the name at the end.
    const QString styleName = QApplication::style()->objectName();
    const auto look = [](const QSize &size, bool typed) {
        Eve window;
        window.resize(size);
        window.show();
        // A null image stands for a window that was not exposed in time; the loop at the end fails
        // on it rather than taking two nulls as equal.
        if (!QTest::qWaitForWindowExposed(&window))
            return QImage();
        if (typed)
            QTest::keyClicks(window.filterEdit, QStringLiteral("AL"));
        // The clear button fades in.
        QTest::qWait(400);
        return window.grab().toImage();
    };
    // Order of the looks: untyped wide, untyped narrow, typed wide, typed narrow. A failure
    // message of 2 is thus the typed window at 935 by 650.
    QVector<QImage> plain;
    for (const bool typed : {false, true}) {
        for (const QSize &size : {QSize(935, 650), QSize(160, 300)})
            plain << look(size, typed);
    }
    DeferredIcons::install();
    QVERIFY(qobject_cast<DeferredIcons::Style *>(QApplication::style()));
    QVector<QImage> deferred;
    for (const bool typed : {false, true}) {
        for (const QSize &size : {QSize(935, 650), QSize(160, 300)})
            deferred << look(size, typed);
    }
    // Put back before the comparisons, since a failing QVERIFY leaves the function at once.
    QApplication::setStyle(QStyleFactory::create(styleName));
    for (int i = 0; i < plain.size(); ++i) {
        QVERIFY(!plain.at(i).isNull());
        QVERIFY2(plain.at(i) == deferred.at(i), qPrintable(QString::number(i)));
    }
}

VUTRA_TEST_MAIN(TestDeferredIcons)
#include "tst_deferredicons.moc"
