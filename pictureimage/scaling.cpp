#include "pictureimage/scaling.h"

#include "pictureimage/pictureimage.h"

#include <cstring>

Image scaledDownToFit(const Image &image, int side)
{
    if (image.width() <= side && image.height() <= side)
        return image;
    // The smooth scaler works on premultiplied pixels; the result, at most side x side, is
    // copied back into an image of the decoder's kind.
    const QImage scaled = toQImage(image)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    Image result = Image::allocate(scaled.width(), scaled.height());
    if (result.isNull())
        return result;
    for (int y = 0; y < scaled.height(); ++y)
        std::memcpy(result.row(y), scaled.constScanLine(y), result.bytesPerLine());
    return result;
}
