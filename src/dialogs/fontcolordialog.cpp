/*
 * Keeps a colour's text, its three sliders and a sample showing the same colour. Choosing or
 * typing a text and moving a slider all end in UpdateColor, which works out the three components,
 * sets the sliders with their signals blocked and repaints the sample. It rewrites the text only
 * when the change did not come from a text. The result is the text itself, which accept copies
 * into m_strColor; after Cancel that member still holds the initial text.
 */
#include "dialogs/fontcolordialog.h"

#include "dialogs/colorstatic.h"
#include "dialogs/comboitemdelegate.h"
#include "dialogs/dialogbuttons.h"
#include "dialogs/dialogframe.h"
#include "platform/strings.h"
#include "text/htmlscan.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

enum : int {
    IDS_FONTCOLOR_CAPTION = 14100,
    IDS_FONTCOLOR_COLOR = 14101,
    IDS_FONTCOLOR_RED = 14102,
    IDS_FONTCOLOR_GREEN = 14103,
    IDS_FONTCOLOR_BLUE = 14104,
    IDS_DIALOG_OK = 14105,
    IDS_DIALOG_CANCEL = 14106,
};

constexpr int kMaxTextLength = 1024;

// Gives 0 to 15, or -1 for other characters: 'f' is 5 + 10 = 15. Only ASCII digits and letters
// count, so digits of other scripts are refused.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// The rows appear in the drop-down list in this order. The array size is fixed by
// kNamedColorCount, so a row removed without lowering the count would leave an entry with a null
// name.
const CFontColorDialog::CNamedColor CFontColorDialog::s_namedColors[kNamedColorCount] = {
    {u"black", 0, 0, 0},       {u"gray", 128, 128, 128},  {u"silver", 192, 192, 192},
    {u"white", 255, 255, 255}, {u"maroon", 128, 0, 0},    {u"red", 255, 0, 0},
    {u"purple", 128, 0, 128},  {u"fuchsia", 255, 0, 255}, {u"green", 0, 128, 0},
    {u"lime", 0, 255, 0},      {u"olive", 128, 128, 0},   {u"yellow", 255, 255, 0},
    {u"navy", 0, 0, 128},      {u"blue", 0, 0, 255},      {u"teal", 0, 128, 128},
    {u"aqua", 0, 255, 255},
};

bool CFontColorDialog::ParseColorText(const QString &text, int &nRed, int &nGreen, int &nBlue)
{
    for (const CNamedColor &named : s_namedColors) {
        if (EqualsNoCaseAscii(text, QStringView(named.m_pszName))) {
            nRed = named.m_nRed;
            nGreen = named.m_nGreen;
            nBlue = named.m_nBlue;
            return true;
        }
    }
    if (text.size() < 7 || text[0] != u'#')
        return false;
    // The digits are collected and checked before any output is assigned, which keeps the outputs
    // untouched when a later digit turns out to be wrong.
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        digits[i] = HexDigit(text[i + 1]);
        if (digits[i] < 0)
            return false;
    }
    // Each pair of digits makes one component: "#ff8000" gives 15 * 16 + 15 = 255, 8 * 16 + 0 =
    // 128 and 0.
    nRed = digits[0] * 16 + digits[1];
    nGreen = digits[2] * 16 + digits[3];
    nBlue = digits[4] * 16 + digits[5];
    return true;
}

QString CFontColorDialog::FormatColorText(int nRed, int nGreen, int nBlue)
{
    // Zero padding to two digits keeps the components in place: 255, 128, 0 gives "#FF8000". The
    // width is only a minimum, so components have to lie within 0 to 255 for the result to have
    // seven characters.
    return QStringLiteral("#%1%2%3")
        .arg(nRed, 2, 16, QLatin1Char('0'))
        .arg(nGreen, 2, 16, QLatin1Char('0'))
        .arg(nBlue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

CFontColorDialog::CFontColorDialog(const QString &strInitial, QWidget *parent)
    : QDialog(parent), m_strColor(strInitial)
{
    setWindowTitle(LoadString(IDS_FONTCOLOR_CAPTION));
    UseDialogFrame(this);

    m_cbColor = new QComboBox(this);
    m_cbColor->setEditable(true);
    // Like a plain drop-down with an edit field: no completion into the typed text and no
    // typed entries added to the list.
    m_cbColor->setCompleter(nullptr);
    m_cbColor->setInsertPolicy(QComboBox::NoInsert);
    m_cbColor->lineEdit()->setMaxLength(kMaxTextLength);
    m_cbColor->setItemDelegate(new CComboItemDelegate(2, m_cbColor));
    for (const CNamedColor &named : s_namedColors)
        m_cbColor->addItem(QString::fromUtf16(named.m_pszName));
    // Has to follow the filling of the list, because the first item added becomes current and puts
    // "black" into the edit field.
    m_cbColor->setEditText(m_strColor);

    m_stcSample = new CColorStatic(this);
    m_sldRed = MakeSlider();
    m_sldGreen = MakeSlider();
    m_sldBlue = MakeSlider();

    auto *colorLabel = new QLabel(LoadString(IDS_FONTCOLOR_COLOR), this);
    colorLabel->setBuddy(m_cbColor);

    auto *grid = new QGridLayout;
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(m_cbColor, 0, 1);
    // Spans four rows, so the sample stands beside the colour text and all three sliders.
    grid->addWidget(m_stcSample, 0, 2, 4, 1);
    const struct
    {
        int nId;
        QSlider *slider;
    } rows[] = {{IDS_FONTCOLOR_RED, m_sldRed},
                {IDS_FONTCOLOR_GREEN, m_sldGreen},
                {IDS_FONTCOLOR_BLUE, m_sldBlue}};
    int nRow = 1;
    for (const auto &row : rows) {
        auto *label = new QLabel(LoadString(row.nId), this);
        label->setBuddy(row.slider);
        grid->addWidget(label, nRow, 0);
        grid->addWidget(row.slider, nRow, 1);
        ++nRow;
    }
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnMinimumWidth(2, 64);

    QHBoxLayout *buttons =
        MakeOkCancelRow(this, LoadString(IDS_DIALOG_OK), LoadString(IDS_DIALOG_CANCEL));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // This signal and textEdited below come from the user's actions only, so the setEditText call
    // in UpdateColor does not lead back into it.
    connect(m_cbColor, &QComboBox::activated, this,
            [this](int nIndex) { UpdateColor(m_cbColor->itemText(nIndex), -1, -1, -1); });
    // A field the user has just emptied is no colour yet: it stays empty instead of being
    // refilled from the sliders under the caret.
    connect(m_cbColor->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty())
            UpdateColor(text, -1, -1, -1);
    });

    // Comes last because it needs the sliders and the sample. An initial text that is no colour
    // leaves the sliders at 0; an empty one is treated as a slider change and fills the field with
    // "#000000".
    UpdateColor(m_strColor, -1, -1, -1);
}

QSlider *CFontColorDialog::MakeSlider()
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    // The range matches one colour component and leaves -1 free to mean "use the slider's
    // position" in UpdateColor.
    slider->setRange(0, 255);
    slider->setPageStep(64);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(32);
    // Only the user's moves arrive here: UpdateColor sets positions with signals blocked.
    connect(slider, &QSlider::valueChanged, this,
            [this, slider](int nPos) { OnSliderMoved(slider, nPos); });
    return slider;
}

// Only the slider that moved passes its value. Moving green to 128 while red is at 255 and blue at
// 0 calls UpdateColor with -1, 128, -1, and the text becomes "#FF8000".
void CFontColorDialog::OnSliderMoved(QSlider *slider, int nPos)
{
    UpdateColor(QString(), slider == m_sldRed ? nPos : -1, slider == m_sldGreen ? nPos : -1,
                slider == m_sldBlue ? nPos : -1);
}

void CFontColorDialog::UpdateColor(const QString &strText, int nRed, int nGreen, int nBlue)
{
    if (!strText.isEmpty()) {
        // The parsed components replace those passed in. While a colour is still being typed, as
        // with "#ff80", the sliders and the sample stay at the last valid one.
        if (!ParseColorText(strText, nRed, nGreen, nBlue))
            return;
    } else {
        if (nRed < 0)
            nRed = m_sldRed->value();
        if (nGreen < 0)
            nGreen = m_sldGreen->value();
        if (nBlue < 0)
            nBlue = m_sldBlue->value();
    }
    const struct
    {
        QSlider *slider;
        int nValue;
    } parts[] = {{m_sldRed, nRed}, {m_sldGreen, nGreen}, {m_sldBlue, nBlue}};
    for (const auto &part : parts) {
        // Without the blocker, valueChanged would reach OnSliderMoved, whose empty text makes this
        // method overwrite what the user is typing. The slider itself still moves on screen.
        const QSignalBlocker blocker(part.slider);
        part.slider->setValue(part.nValue);
    }
    // A typed or chosen "red" is thus not turned into "#FF0000", and the caret stays where it is.
    if (strText.isEmpty())
        m_cbColor->setEditText(FormatColorText(nRed, nGreen, nBlue));
    m_stcSample->m_color = QColor(nRed, nGreen, nBlue);
    m_stcSample->update();
}

// The text is taken as it stands, without parsing: a colour name stays a name, and a text that
// ParseColorText refuses is returned as well.
void CFontColorDialog::accept()
{
    m_strColor = m_cbColor->currentText();
    QDialog::accept();
}
