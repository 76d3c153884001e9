/*
 * Draws a 32-pixel keycap picture for a scan code: a grey rounded body with a lighter face, then
 * the key's label from KeyScanCodes centred on the face. Keypad keys get a shorter face area and a
 * small "pad" line below it.
 */
#include "platform/forms/KeycapPictures.h"

#include "platform/KeyScanCodes.h"

#include <QFont>
#include <QPainter>

namespace {

constexpr int kSize = 32;

bool isKeypadKey(int scanCode) {
    return scanCode == 55 || (scanCode >= 71 && scanCode <= 83);
}

} // namespace

QPixmap keycapPicture(int scanCode) {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Key body with a darker base, so the cap reads as raised.
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(QColor(0xa8, 0xa8, 0xa8));
    p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xee, 0xee, 0xee));
    p.drawRoundedRect(QRectF(3, 2, kSize - 6, kSize - 8), 3, 3);

    // Code 1 is drawn as a blank cap, and any code without a label returns the bare cap.
    const QString text =
        scanCode == 1 ? QString() : QString::fromLatin1(KeyScanCodes::keycapText(scanCode));
    if (text.isEmpty())
        return picture;
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    // Longer labels get smaller type: one character 14 px, two or three 10 px, four or more 8 px.
    font.setPixelSize(text.size() == 1 ? 14 : (text.size() <= 3 ? 10 : 8));
    p.setFont(font);
    p.setPen(Qt::black);
    const QRect face(3, isKeypadKey(scanCode) ? 2 : 3, kSize - 6,
                     kSize - (isKeypadKey(scanCode) ? 14 : 10));
    p.drawText(face, Qt::AlignCenter, text);
    if (isKeypadKey(scanCode)) {
        QFont small = font;
        small.setBold(false);
        small.setPixelSize(7);
        p.setFont(small);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawText(QRect(3, kSize - 15, kSize - 6, 8), Qt::AlignCenter, QStringLiteral("pad"));
    }
    return picture;
}
