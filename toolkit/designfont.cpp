/*
 * Makes a font for a family name from a design, registering the replacement faces once, on the
 * first call and before the QFont is built, so that the first font can already resolve to them.
 */
#include "toolkit/designfont.h"

#include <QStringList>

namespace {
void installSubstitutions()
{
    static const bool installed = [] {
        const QStringList sansFaces = {QStringLiteral("Liberation Sans"),
                                       QStringLiteral("DejaVu Sans")};
        const QStringList serifFaces = {QStringLiteral("Liberation Serif"),
                                        QStringLiteral("DejaVu Serif")};
        QFont::insertSubstitutions(QStringLiteral("Arial"), sansFaces);
        QFont::insertSubstitutions(QStringLiteral("MS Serif"), serifFaces);
        return true;
    }();
    Q_UNUSED(installed);
}
} // namespace

QFont designFont(const QString &family, qreal pointSize, bool bold)
{
    installSubstitutions();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // The comparison is case-sensitive: any other spelling gets the sans-serif hint.
    font.setStyleHint(family == QLatin1String("MS Serif") ? QFont::Serif : QFont::SansSerif);
    return font;
}
