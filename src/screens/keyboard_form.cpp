/*
 * Lays out the text pad on top of PadForm and turns key numbers into characters. The constructor
 * places the controls that PadForm provides, then makes 47 keys, each bound to its index. A click
 * asks KeyCharacter for the character at that moment, so the CAPS LOCK state counts when the key
 * is pressed, and hands it to InsertKey. AskText runs a new pad and returns its text.
 */
#include "screens/keyboard_form.h"

#include "platform/text.h"
#include "plot/colour_scheme.h"

namespace cordalis::screens {

namespace {

constexpr int kWidth = platform::Twips(12285);   // 819 pixels
constexpr int kHeight = platform::Twips(5880);   // 392 pixels

// Twelve columns of keys and six rows in the body.
constexpr PadGrid kGrid{10, 6, 62, 54, 5, 5};

// The position matters: sign n belongs to key 37 + n. The ampersand is doubled because Qt takes a
// single one in a button caption as a shortcut mark.
const char* const kSigns[10] = {"+", "-", "=", "%", "(", ")", ".", "!", "&&", "#"};

} // namespace

KeyboardForm::KeyboardForm()
    : PadForm("KeyboardForm", "KeyboardPanel", "KEY PAD", QSize(kWidth, kHeight), "KeyboardBox")
{
    KeyboardPanel = Panels;
    KeyboardBox = Box();
    CursorButton[1]->setGeometry(kGrid.Cell(0, 0));
    CursorButton[2]->setGeometry(kGrid.Cell(1, 0));
    // The box spans eight columns, 2 to 9, which leaves 10 and 11 free for the two delete buttons.
    KeyboardBox->setGeometry(kGrid.Cell(2, 0, 8));
    DeleteButton[1]->setGeometry(kGrid.Cell(10, 0));
    DeleteButton[0]->setGeometry(kGrid.Cell(11, 0));

    QFont keyFont = font();
    keyFont.setPointSize(14);
    keyFont.setBold(true);
    // The index ranges are shared with KeyCharacter and SetColours: 0 to 9 digits, 10 to 35
    // letters, 36 space, 37 to 46 signs. A change here must be made there too.
    for (int i = 0; i < 47; ++i) {
        std::string caption;
        QRect place;
        if (i <= 9) {
            caption = std::string(1, static_cast<char>('0' + i));
            place = kGrid.Cell(i == 0 ? 9 : i - 1, 1);                  // 1 2 ... 9 0
        } else if (i <= 35) {
            caption = std::string(1, static_cast<char>('A' + i - 10));
            const int n = i - 10;                                 // A-J, K-T, U-Z
            // U is key 30, so n is 20 and it lands in column 0 of row 4; Z ends in column 5, just
            // before SPACE.
            place = kGrid.Cell(n % 10, 2 + n / 10);
        } else if (i == 36) {
            caption = "SPACE";
            place = kGrid.Cell(6, 4, 2);
        } else {
            caption = kSigns[i - 37];
            // + - on row 1, = % on row 2, ( ) on row 3 (columns 10, 11); . ! & # on row 4.
            const int s = i - 37;
            // For % s is 3, giving column 11 of row 2; for the ampersand s is 8, giving column 10
            // of row 4.
            place = s < 6 ? kGrid.Cell(10 + s % 2, 1 + s / 2) : kGrid.Cell(8 + (s - 6), 4);
        }
        KeyButton[i] = MakeKey("KeyButton(" + std::to_string(i) + ")", caption, place);
        KeyButton[i]->setFont(keyFont);
        // The index is captured by value, as the loop variable is gone by the time a key is
        // clicked.
        connect(KeyButton[i], &platform::CommandButton::clicked, this, [this, i] { InsertKey(KeyCharacter(i)); });
    }
    ShiftButton = MakeKey("ShiftButton", "CAPS LOCK", kGrid.Cell(5, 5, 2));
    ShiftButton->setCheckable(true);
    // The click can take the focus from the text box, so it is given back for typing to go on.
    connect(ShiftButton, &platform::CommandButton::clicked, this, [this] { KeyboardBox->setFocus(); });
    ExitButton->setGeometry(kGrid.Cell(0, 5, 2));
    OkButton->setGeometry(kGrid.Cell(10, 5, 2));
}

char KeyboardForm::KeyCharacter(int index) const
{
    // Letters are worked out from the index because their captions stay capital in both CAPS LOCK
    // states.
    if (index >= 10 && index <= 35) {
        const char capital = static_cast<char>('A' + index - 10);
        return ShiftButton->isChecked() ? capital : static_cast<char>(capital - 'A' + 'a');
    }
    // These two cannot simply be read as captions: one says SPACE, the other holds a doubled
    // ampersand. The remaining keys have one-character captions.
    if (index == 36) return ' ';
    if (index == 45) return '&';
    return KeyButton[static_cast<size_t>(index)]->Caption()[0];
}

void KeyboardForm::SetColours()
{
    PadForm::SetColours();
    for (int i = 0; i < 47; ++i) {
        // The range runs to 36, so SPACE is painted like the letters, while digits and signs take
        // the sub-key colours.
        if (i >= 10 && i <= 36) plot::PaintControl(KeyButton[i], plot::ColourName::MainKeys, plot::ColourName::MainKeyText);
        else plot::PaintControl(KeyButton[i], plot::ColourName::SubKeys, plot::ColourName::SubKeyText);
    }
}

void KeyboardForm::Open()
{
    // Each opening starts in capitals, whatever was set before.
    ShiftButton->setChecked(true);
    PadForm::Open();
}

std::string KeyboardForm::OkText(const std::string& boxText)
{
    // Blanks at either end are dropped, so an entry made only of spaces comes back empty.
    return platform::Trim(boxText);
}

std::string AskText(const std::string& initialText, int16_t mode)
{
    return RunPad(new KeyboardForm, initialText, mode);
}

} // namespace cordalis::screens
