// Minimal stand-in for the desktop integration library: enough behaviour for the
// program to be used and tested on machines without the desktop environment.

#include "vutraintegration.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QMessageBox>
#include <QWidget>

namespace {

struct Registration
{
    QString version;
    // Kept in the source language: the About box translates it when it is shown.
    QByteArray description;
};

// The local static is built on the first call, so vutraInit() and showAbout() share one object,
// with both fields empty until vutraInit() fills them.
Registration &registration()
{
    static Registration r;
    return r;
}

} // namespace

bool vutraInit(const char *version, const char *description)
{
    // A null argument is stored as empty text, and a later call replaces what an earlier one
    // stored.
    registration().version = QString::fromUtf8(version ? version : "");
    registration().description = QByteArray(description ? description : "");
    return true;
}

VutraHelpMenu::VutraHelpMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("vutraHelpMenu"));
    setTitle(tr("&Help"));
    // The application name is read once here, so set it before building the menu; showAbout()
    // reads it afresh.
    QAction *about = addAction(tr("&About %1").arg(QApplication::applicationDisplayName()));
    about->setObjectName(QStringLiteral("vutraHelpAbout"));
    connect(about, &QAction::triggered, this, &VutraHelpMenu::showAbout);
    QAction *aboutQt = addAction(tr("About &Qt"));
    aboutQt->setObjectName(QStringLiteral("vutraHelpAboutQt"));
    connect(aboutQt, &QAction::triggered, qApp, &QApplication::aboutQt);
}

VutraHelpMenu::~VutraHelpMenu() = default;

void VutraHelpMenu::showAbout()
{
    const Registration &r = registration();
    // The three-argument arg() fills all places in one pass, so a "%2" inside the name stays
    // literal. Each part is escaped because the box renders the string as HTML.
    QMessageBox::about(parentWidget(), tr("About %1").arg(QApplication::applicationDisplayName()),
        QStringLiteral("<p><b>%1</b> %2</p><p>%3</p>")
            .arg(QApplication::applicationDisplayName().toHtmlEscaped(), r.version.toHtmlEscaped(),
                QCoreApplication::translate("VutraHelpMenu", r.description.constData())
                    .toHtmlEscaped()));
}

// Keyboard focus wins over the mouse position. The result is null when neither finds a widget, and
// vutraHelpShow() answers that with false.
QWidget *vutraHelpLookForWidget()
{
    if (QWidget *focused = QApplication::focusWidget())
        return focused;
    return QApplication::widgetAt(QCursor::pos());
}

bool vutraHelpShow(QWidget *widget)
{
    if (!widget)
        return false;
    QString text = widget->whatsThis();
    if (text.isEmpty())
        text = widget->toolTip();
    if (text.isEmpty())
        text = widget->accessibleName();
    if (text.isEmpty())
        text = VutraHelpMenu::tr("No help is available for this item.");
    // exec() blocks until the box is closed, so true comes back only after the user has dismissed
    // it.
    QMessageBox box(QMessageBox::Information, VutraHelpMenu::tr("Help"), text, QMessageBox::Ok,
        widget->window());
    box.setObjectName(QStringLiteral("vutraHelpViewer"));
    box.exec();
    return true;
}
