#pragma once

#include <QColor>
#include <QFont>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPalette>
#include <QPushButton>
#include <QString>

// What the on-screen keypads share: one colour of a widget's palette, and the ten digit keys.
namespace KeypadLook {

inline void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A key of a keypad: object name "pushButton" and its number, the keypad's big font, tall enough to
// be hit with a finger.
inline QPushButton* makeKey(QWidget* parent, int number, const QFont& font)
{
    auto* key = new QPushButton(parent);
    key->setObjectName(QStringLiteral("pushButton%1").arg(number));
    key->setMinimumHeight(56);
    key->setFont(font);
    return key;
}

// The digit keys "1" to "9" then "0" get their texts and the same keys as shortcuts. setText()
// replaces the shortcut with the text's mnemonic, so each shortcut is set after its text.
inline void setDigitKeys(QPushButton* const (&keys)[10])
{
    static const char* const digits[] = {QT_TRANSLATE_NOOP("Keypad", "1"), QT_TRANSLATE_NOOP("Keypad", "2"),
                                         QT_TRANSLATE_NOOP("Keypad", "3"), QT_TRANSLATE_NOOP("Keypad", "4"),
                                         QT_TRANSLATE_NOOP("Keypad", "5"), QT_TRANSLATE_NOOP("Keypad", "6"),
                                         QT_TRANSLATE_NOOP("Keypad", "7"), QT_TRANSLATE_NOOP("Keypad", "8"),
                                         QT_TRANSLATE_NOOP("Keypad", "9"), QT_TRANSLATE_NOOP("Keypad", "0")};
    for (int i = 0; i < 10; ++i) {
        const QString digit = QCoreApplication::translate("Keypad", digits[i]);
        keys[i]->setText(digit);
        keys[i]->setShortcut(QKeySequence(digit));
    }
}

} // namespace KeypadLook
