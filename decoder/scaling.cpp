#include "decoder/scaling.h"

void scaleDownToFit(QImage &image, int side)
{
    if (image.width() <= side && image.height() <= side)
        return;
    // The smooth scaler works on premultiplied pixels; converting in place spares it a copy of
    // the large image.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
}
