#pragma once

#include <QByteArray>
#include <QImage>

// A QR code as the payment link needs it: 8-bit mode, error-correction level L, the smallest version
// that fits. `modules` holds width x width bytes, row by row; bit 0 of a byte set means a dark module.
struct QrCode {
    int width = 0;
    QByteArray modules;

    bool isValid() const { return width > 0; }
    bool dark(int row, int column) const { return (modules.at(row * width + column) & 1) != 0; }

    // Encodes `text` (8-bit); an invalid code when the library cannot encode it.
    static QrCode encode(const QByteArray& text);
    // The picture: one pixel per module, black on white, then scaled to 4 pixels per module.
    QImage picture() const;
};
