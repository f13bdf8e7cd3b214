// The payment link's QR code through libqrencode, and its picture.
#include "documents/QrCode.h"

#include <qrencode.h>

QrCode QrCode::encode(const QByteArray& text)
{
    QrCode code;
    // Version 0: the smallest that fits; 8-bit mode, case-sensitive.
    QRcode* encoded = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!encoded)
        return code;
    if (encoded->width > 0 && encoded->data) {
        code.width = encoded->width;
        code.modules = QByteArray(reinterpret_cast<const char*>(encoded->data), encoded->width * encoded->width);
    }
    QRcode_free(encoded);
    return code;
}

QImage QrCode::picture() const
{
    if (!isValid())
        return QImage();
    QImage image(width, width, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int row = 0; row < width; ++row) {
        for (int column = 0; column < width; ++column) {
            if (dark(row, column))
                image.setPixel(column, row, qRgb(0, 0, 0));
        }
    }
    // Plain pixel repetition keeps the modules square and sharp for the scanner.
    return image.scaled(4 * width, 4 * width, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
