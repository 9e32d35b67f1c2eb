#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <functional>

// Icons whose images are read when they are first drawn, measured or asked about,
// not when they are made: reading one loads every image plugin, and at start none
// of them is on screen.
namespace DeferredIcons {

// An icon that calls `make` once, when first needed, and is that icon from then on.
// `neverNull` answers isNull() without making it, for icons that always hold images.
QIcon icon(std::function<QIcon()> make, bool neverNull = false);

// Whether deferred icons draw exactly as the icons they stand for: they do unless the
// application asks for high-resolution pixmaps, which QIcon scales once more.
bool available();

// The application's style, with the standard icons of widgets that start hidden (the
// extension buttons of menu and tool bars, the clear button of a line edit) deferred.
// Installed by install() when available(); changes nothing else.
class Style : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};

// Wraps the application's style in Style, unless a style sheet is set (it wraps the
// style itself) or deferred icons would not draw the same.
void install();

} // namespace DeferredIcons
