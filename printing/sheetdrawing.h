#pragma once

#include <QByteArray>

class QPageLayout;
class QWidget;

// One sheet as a PDF document in memory: the client area as it is drawn now, at the top-left of
// the printable area of `layout`, one twip on screen to one twip on paper, at `resolution` dots
// per inch. Text stays text and pictures keep every pixel. Empty when it could not be drawn.
QByteArray drawSheet(QWidget &clientArea, const QPageLayout &layout, int resolution);
