#pragma once

// Declarations of the desktop integration library (libvutraintegration.so.1) as
// this program uses them. The library belongs to the desktop environment.

#include <QMenu>

#if defined(VUTRA_INTEGRATION_BUILD)
#define VUTRA_INTEGRATION_EXPORT Q_DECL_EXPORT
#else
#define VUTRA_INTEGRATION_EXPORT Q_DECL_IMPORT
#endif

class QWidget;

// Registers the application with the desktop; the result carries no meaning for callers.
VUTRA_INTEGRATION_EXPORT bool vutraInit(const char *version, const char *description);

// The desktop's ready-made Help menu for a main window.
class VUTRA_INTEGRATION_EXPORT VutraHelpMenu : public QMenu
{
    Q_OBJECT
public:
    explicit VutraHelpMenu(QWidget *parent);
    ~VutraHelpMenu() override;

private:
    void showAbout();
};

// The widget the user asks help for (context help).
VUTRA_INTEGRATION_EXPORT QWidget *vutraHelpLookForWidget();

// Shows the desktop help for a widget; the result carries no meaning for callers.
VUTRA_INTEGRATION_EXPORT bool vutraHelpShow(QWidget *widget);
