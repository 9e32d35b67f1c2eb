#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

ModalAnswers::ModalAnswers()
{
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ModalAnswers::poll);
    timer.start();
}

ModalAnswers::ModalAnswers(const QList<QMessageBox::StandardButton> &buttons) : ModalAnswers()
{
    for (QMessageBox::StandardButton b : buttons)
        press(b);
}

ModalAnswers::~ModalAnswers() = default;

ModalAnswers &ModalAnswers::press(QMessageBox::StandardButton button)
{
    return then([button](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QAbstractButton *b = box ? box->button(button) : nullptr;
        if (button == QMessageBox::Escape || !b)
            QTest::keyClick(widget, Qt::Key_Escape);
        else
            b->click();
    });
}

ModalAnswers &ModalAnswers::then(Action action)
{
    pending.append(std::move(action));
    return *this;
}

void ModalAnswers::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    for (const QPointer<QWidget> &done : qAsConst(handled)) {
        if (done == modal)
            return;
    }
    handled.append(modal);

    auto *box = qobject_cast<QMessageBox *>(modal);
    seenTitles << modal->windowTitle();
    seenTexts << (box ? box->text() : QString());

    if (pending.isEmpty()) {
        ++unexpectedCount;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    const Action action = pending.takeFirst();
    action(modal);
}
