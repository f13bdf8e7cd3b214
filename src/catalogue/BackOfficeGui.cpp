/*
 * Helpers the back-office dialogs share for touch buttons: styling a button with one of eight
 * palettes, choosing a picture file, and turning a file or stored bytes into a 56 x 56 picture
 * shown as a button icon. The palettes come from the shared utils object, so every dialog gets the
 * same colours for the same index.
 */
#include "catalogue/BackOfficeGui.h"

#include "core/Prompt.h"
#include "core/Utility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QToolButton>

namespace BackOfficeGui {

const QPalette& touchPalette(int index)
{
    const QPalette* palettes[] = {&utils->redPalette,       &utils->greenPalette, &utils->bluePalette,
                                  &utils->lightBluePalette, &utils->pinkPalette,  &utils->yellowPalette,
                                  &utils->purplePalette,    &utils->lightGreenPalette};
    // qBound clamps the index, so 9 gives the palette at 7 and -3 the one at 0.
    return *palettes[qBound(0, index, 7)];
}

void styleButton(QAbstractButton* button, int index)
{
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    if (index >= 0)
        button->setPalette(touchPalette(index));
}

QString choosePicture(QWidget* parent)
{
    const QString filters = QCoreApplication::translate("BackOffice",
                                                        "Common images (*.jpg *.png *.bmp *.xpm);;"
                                                        "Portable images (*.pbm *.pgm *.png *.ppm);;"
                                                        "All files (*)");
    return Prompt::getOpenFileName(parent, QCoreApplication::translate("BackOffice", "Choose Image"), QString(),
                                   filters);
}

QImage loadTouchPicture(const QString& file)
{
    const QImage picture(file);
    if (picture.isNull())
        return QImage();
    // KeepAspectRatio keeps the proportions: a 112 x 28 file becomes 56 x 14.
    return picture.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage decodeTouchPicture(const QByteArray& stored)
{
    return utils->decodeImage(stored.constData(), int(stored.size()), QString(), 56, 56);
}

void showPicture(QToolButton* button, const QImage& picture)
{
    // A null picture clears the icon so that an earlier picture does not stay on the button.
    if (picture.isNull()) {
        button->setIcon(QIcon());
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
}

} // namespace BackOfficeGui
