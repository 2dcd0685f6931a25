/*
 * Shows a colour dialog whose sixteen custom colours come from the settings and go back there
 * after OK. PickColor() reads the stored block first, hands its colours to Qt's application-wide
 * custom colours, runs the dialog, then compares what Qt holds with what was read. Cancel leaves
 * both clrInOut and the stored block as they were.
 */
#include "dialogs/pickcolor.h"

#include "platform/settings.h"
#include "platform/settingskey.h"
#include "table/tablectrl.h"

#include <QColorDialog>
#include <QtEndian>

#include <array>
#include <optional>

namespace {

const QString kCustomColors = QStringLiteral("CustomColors");
constexpr qsizetype kCustomCount = 16;

using CustomColors = std::array<unsigned, kCustomCount>;

// The stored custom colours, only when stored with exactly sixteen colours.
std::optional<CustomColors> ReadCustomColors()
{
    const std::optional<QByteArray> block = GetSettingBlock(SettingsKey::Root, kCustomColors);
    if (!block)
        return std::nullopt;
    CustomColors colors;
    for (qsizetype i = 0; i < kCustomCount; ++i)
        colors[i] = qFromLittleEndian<quint32>(block->constData() + 4 * i);
    return colors;
}

// Packs each colour into four bytes, lowest first, whatever the byte order of the machine:
// 0x00112233 becomes 33 22 11 00, and sixteen colours make 64 bytes. A key that does not open
// drops the write silently, and PickColor() still returns true.
void WriteCustomColors(const CustomColors &colors)
{
    QByteArray block(4 * kCustomCount, '\0');
    for (qsizetype i = 0; i < kCustomCount; ++i)
        qToLittleEndian<quint32>(colors[i], block.data() + 4 * i);
    CSettingsKey key;
    if (key.Open(SettingsKey::Root))
        key.SetBinary(kCustomColors, block);
}

} // namespace

bool PickColor(unsigned &clrInOut, QWidget *pParent)
{
    const std::optional<CustomColors> stored = ReadCustomColors();
    if (stored) {
        for (qsizetype i = 0; i < kCustomCount; ++i)
            QColorDialog::setCustomColor(int(i), ColorFromColorRef((*stored)[i]));
    }

    // Qt's own dialog, since a platform dialog would not use the custom colours above.
    QColorDialog dialog(ColorFromColorRef(clrInOut), pParent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    clrInOut = ColorRefFromColor(dialog.selectedColor());

    CustomColors chosen;
    for (qsizetype i = 0; i < kCustomCount; ++i)
        chosen[i] = ColorRefFromColor(QColorDialog::customColor(int(i)));
    if (!stored || *stored != chosen)
        WriteCustomColors(chosen);
    return true;
}
