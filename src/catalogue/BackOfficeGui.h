#pragma once

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QString>

class QAbstractButton;
class QToolButton;
class QWidget;

// What the back-office dialogs share on screen.
namespace BackOfficeGui {

// The touch palette `index` (0 to 7) of the business services.
const QPalette& touchPalette(int index);
// Makes the button bold and gives it touch palette `index` (-1 keeps the default palette).
void styleButton(QAbstractButton* button, int index);

// Runs the picture chooser; empty when it was cancelled.
QString choosePicture(QWidget* parent);
// A picture file scaled smoothly to fit 56 x 56; a null picture when the file cannot be read.
QImage loadTouchPicture(const QString& file);
// Stored picture text as a 56 x 56 touch picture without caption (null for empty text).
QImage decodeTouchPicture(const QByteArray& stored);
// Shows the picture on the button (no picture: no icon).
void showPicture(QToolButton* button, const QImage& picture);

} // namespace BackOfficeGui
