#pragma once

#include <QIcon>

class QPalette;

// The Review Changes action's icon where the icon theme has none: a page and a
// magnifier, drawn in the palette's text colour, greyed as the palette greys text. Drawn rather
// than read from an image, as reading one loads every image plugin, and the tool bar shows it in
// the first paint.
QIcon drawnPreviewIcon(const QPalette &palette);
