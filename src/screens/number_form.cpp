/*
 * Builds the number pad on top of PadForm, which does the editing, and adds the seventeen
 * character keys, their colours and the evaluation on OK. AskNumber runs the pad to its end and
 * turns the text it leaves behind into a number.
 */
#include "screens/number_form.h"

#include "plot/colour_scheme.h"

namespace cordalis::screens {

namespace {

constexpr int kWidth = platform::Twips(5910);    // 394 pixels
constexpr int kHeight = platform::Twips(6150);   // 410 pixels

// Five columns of keys and six rows in the body.
constexpr PadGrid kGrid{10, 8, 70, 55, 6, 6};

} // namespace

NumberForm::NumberForm() : PadForm("NumberForm", "NumberPanel", "NUMBER PAD", QSize(kWidth, kHeight), "NumberBox")
{
    NumberPanel = Panels;
    NumberBox = Box();
    NumberBox->setGeometry(kGrid.Cell(0, 0, 3));
    DeleteButton[1]->setGeometry(kGrid.Cell(3, 0));
    DeleteButton[0]->setGeometry(kGrid.Cell(4, 0));

    // Captions, places and NumberButton share one index: entry 7 is the key 7 in column 0, row 1,
    // and entry 0 is two columns wide. An entry added to one list must be added at the same
    // position in the others.
    const char* captions[17] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "+", "-", "*", "/", "(", ")"};
    // Row and column of each key: 7 8 9 | <<< >>>; 4 5 6 | ( ); 1 2 3 | * /; 0 0 . | + -.
    const QRect places[17] = {
        kGrid.Cell(0, 4, 2), kGrid.Cell(0, 3), kGrid.Cell(1, 3), kGrid.Cell(2, 3), kGrid.Cell(0, 2), kGrid.Cell(1, 2),
        kGrid.Cell(2, 2),    kGrid.Cell(0, 1), kGrid.Cell(1, 1), kGrid.Cell(2, 1), kGrid.Cell(2, 4), kGrid.Cell(3, 4),
        kGrid.Cell(4, 4),    kGrid.Cell(3, 3), kGrid.Cell(4, 3), kGrid.Cell(3, 2), kGrid.Cell(4, 2)};
    QFont keyFont = font();
    keyFont.setPointSize(16);
    keyFont.setBold(true);
    for (int i = 0; i < 17; ++i) {
        NumberButton[i] = MakeKey("NumberButton(" + std::to_string(i) + ")", captions[i], places[i]);
        NumberButton[i]->setFont(keyFont);
        // The character is copied into the handler, because the captions array is gone once the
        // constructor ends.
        const char c = captions[i][0];
        connect(NumberButton[i], &platform::CommandButton::clicked, this, [this, c] { InsertKey(c); });
    }
    CursorButton[1]->setGeometry(kGrid.Cell(3, 1));
    CursorButton[2]->setGeometry(kGrid.Cell(4, 1));
    ExitButton->setGeometry(kGrid.Cell(0, 5, 2));
    OkButton->setGeometry(kGrid.Cell(3, 5, 2));
}

void NumberForm::SetColours()
{
    PadForm::SetColours();
    for (int i = 0; i < 17; ++i) {
        // Digits and the point, 0 to 10, take the main key colours; the operators and brackets, 11
        // to 16, take the secondary ones.
        if (i <= 10) plot::PaintControl(NumberButton[i], plot::ColourName::MainKeys, plot::ColourName::MainKeyText);
        else plot::PaintControl(NumberButton[i], plot::ColourName::SubKeys, plot::ColourName::SubKeyText);
    }
}

std::string NumberForm::OkText(const std::string& boxText)
{
    // An expression without a value becomes the empty text, which AskNumber then reports as 0.
    return EvaluatePadText(boxText);
}

double AskNumber(const std::string& initialText, int16_t mode)
{
    // For the initial text 12+3, OK stores the evaluated 15, while CANCEL leaves 12+3 in place and
    // the leading number 12 is returned.
    return PadNumber(RunPad(new NumberForm, initialText, mode));
}

} // namespace cordalis::screens
