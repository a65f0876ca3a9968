#pragma once
// A font for a fixed box: the first of the families that shows the text
// inside the box at the pixel size asked for, measured with the font the
// system actually gives (a missing family falls back to another, often
// wider one). When none fits, the first family shrinks until it does.
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kladdo {

QFont FittingFont(const QStringList& families, int pixelSize, const QString& text, QSize box);

}  // namespace kladdo
