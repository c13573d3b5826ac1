#pragma once

// What a screen reader is told of the window's own kinds of control, which
// Qt knows nothing of: a segmented control is a list of tabs, one of them
// selected; a banner is an alert, said when it appears; the text preview is
// read-only text; a button whose menu pops up at once opens it when a
// screen reader asks. Qt's own controls are described by Qt.

#include <QString>

class QWidget;

namespace accessibility {

// Makes these descriptions known to Qt, once.
void install();

// Makes `banner` an alert to a screen reader; call it when it is made.
void markAlert(QWidget *banner);
// The banner's text now; a screen reader reads it out when the banner
// appears or its text changes while it is shown.
void announce(QWidget *banner, const QString &text);

} // namespace accessibility
