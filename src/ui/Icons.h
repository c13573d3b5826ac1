#pragma once

// Icons by symbol name ("folder.fill", "xmark", ...):
// the freedesktop theme icon of the same meaning when the running theme has
// one, otherwise a bundled drawing, so no button is ever blank.

#include <QColor>
#include <QIcon>
#include <QString>

namespace icons {

// `tint`, when valid, recolours the bundled drawing (theme icons keep theirs).
QIcon symbol(const QString &symbolName, const QColor &tint = QColor());

// Whether a bundled drawing exists for the name (unknown names still get a
// visible placeholder from symbol()).
bool hasDrawing(const QString &symbolName);

} // namespace icons
