/*
 * Runs the common life of a screen from a set of traits fixed when it is constructed, usually
 * looked up by its name. Opening, closing and key handling all consult those traits, and derived
 * screens add their part through Open, Closing and ScreenKeyDown. ActiveFormName is shared between
 * screens: OpeningStep writes it and FormUnload clears it only while it still holds this screen's
 * name. A key passes through the handlers in a fixed order and stops at the first that takes it.
 */
#include "screens/screen.h"

#include <QEvent>
#include <QPointer>

#include "plot/colour_scheme.h"
#include "screens/global_keys.h"
#include "screens/screen_conventions.h"

namespace cordalis::screens {

using platform::CommandButton;
using platform::Panel3D;

bool HandsOver(HandOff set, int16_t keyCode)
{
    const bool isK = keyCode == 'K';
    const bool isF = keyCode >= platform::KeyF1 && keyCode <= platform::KeyF12;
    // Meaningful only when isF holds, as other keys give numbers outside 1 to 12; the tests on f
    // are therefore paired with isF.
    const int f = keyCode - platform::KeyF1 + 1;   // 1 for F1
    switch (set) {
    case HandOff::None: return false;
    case HandOff::AllKeys: return true;
    case HandOff::KF1ToF12: return isK || isF;
    case HandOff::KF1ToF9F12: return isK || (isF && (f <= 9 || f == 12));
    case HandOff::KF2ToF9F12: return isK || (isF && ((f >= 2 && f <= 9) || f == 12));
    case HandOff::KProgramScreens:
        return isK || (isF && (f == 2 || f == 3 || f == 4 || f == 6 || f == 7 || f == 9 || f == 12));
    case HandOff::F2F9: return isF && (f == 2 || f == 9);
    case HandOff::F1ToF12: return isF;
    }
    return false;
}

ScreenTraits StandardTraits(const std::string& name)
{
    const auto among = [&name](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (name == n) return true;
        return false;
    };
    // A name in none of the hand-off lists, such as "MoveForm", keeps the default KF1ToF12.
    ScreenTraits t;
    if (name == "FrontEnd") t.handOff = HandOff::AllKeys;
    else if (among({"ViewProgForm", "LaserStatusForm", "SetupForm", "BatchForm"})) t.handOff = HandOff::KF1ToF9F12;
    else if (name == "BlockStartForm") t.handOff = HandOff::KF2ToF9F12;
    else if (among({"ProgramForm", "SearchForm", "ProgListForm", "EditProgForm"})) t.handOff = HandOff::KProgramScreens;
    else if (name == "RestartForm") t.handOff = HandOff::F2F9;
    else if (among({"XYJogForm", "UserForm"})) t.handOff = HandOff::F1ToF12;
    else if (among({"WarningForm", "ShutdownForm", "NumberForm", "KeyboardForm", "SplashForm"})) t.handOff = HandOff::None;

    // These screens neither set nor clear ActiveFormName, so the working screen beneath keeps its
    // name while one of them shows.
    const bool outsideSkeleton =
        among({"FrontEnd", "SplashForm", "WarningForm", "ShutdownForm", "NumberForm", "KeyboardForm"});
    // Not the same list as above: the two pads leave the name alone but can still be dragged.
    t.draggable = !among({"FrontEnd", "SplashForm", "WarningForm", "ShutdownForm"});
    t.namesItself = !outsideSkeleton && name != "SearchForm";   // the search screen names itself on load
    t.givesUpName = !outsideSkeleton;
    // Without hot letters, a letter typed on a pad is not taken as a button click and can go on to
    // its text.
    t.hotLetters = !among({"WarningForm", "NumberForm", "KeyboardForm"});
    t.discardTypedCharacters = among({"FrontEnd", "MoveForm", "ProgramForm", "SendForm", "ProgListForm"});
    return t;
}

Screen::Screen(const std::string& name) : Screen(name, StandardTraits(name)) {}

Screen::Screen(const std::string& name, const ScreenTraits& traits) : platform::Form(name), traits_(traits) {}

std::array<Panel3D*, 2> Screen::MakePanels(const std::string& arrayName, const std::string& title,
                                           const QRect& titleRect, const QRect& bodyRect)
{
    // Both panels get the screen as parent, so Qt deletes them with it.
    std::array<Panel3D*, 2> panels{new Panel3D(this, title), new Panel3D(this)};
    for (int i = 0; i < 2; ++i) {
        panels[i]->setObjectName(platform::ToQString(arrayName + "(" + std::to_string(i) + ")"));
        panels[i]->hide();
    }
    panels[0]->setGeometry(titleRect);
    panels[1]->setGeometry(bodyRect);
    // font() gives the current font, so size and family stay and only the weight changes.
    QFont bold = panels[0]->font();
    bold.setBold(true);
    panels[0]->setFont(bold);
    SetTitlePanel(panels[0], traits_.draggable);
    SetBodyPanel(panels[1]);
    return panels;
}

CommandButton* Screen::MakeButton(QWidget* parent, const std::string& name, const std::string& caption,
                                  const QRect& rect)
{
    auto* b = new CommandButton(parent, caption);
    b->setObjectName(platform::ToQString(name));
    b->setGeometry(rect);
    return b;
}

namespace {

// Passes the focus of a read-out on to its target.
class FocusHandOn : public QObject {
public:
    // The read-out is the parent of the filter, so the filter lives exactly as long as it is
    // needed.
    FocusHandOn(QWidget* readout, QWidget* target, std::function<void()> before)
        : QObject(readout), target_(target), before_(std::move(before))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Runs even when the target cannot take the focus, and before the target is tested, so
            // it may itself enable or show the target.
            if (before_) before_();
            if (target_ && target_->isEnabled() && target_->isVisible()) target_->setFocus();
        }
        // The event is not swallowed: the read-out still handles its own FocusIn.
        return false;
    }

private:
    // Becomes null when the target is destroyed first, which the test above relies on.
    QPointer<QWidget> target_;
    std::function<void()> before_;
};

} // namespace

void Screen::HandFocusOn(QWidget* readout, QWidget* target, std::function<void()> before)
{
    // Each call adds another filter, so a second call for the same read-out would run both.
    readout->installEventFilter(new FocusHandOn(readout, target, std::move(before)));
}

void Screen::FormLoad()
{
    SetColours();
}

void Screen::SetColours()
{
    plot::SetColours(this);
}

void Screen::OpeningStep()
{
    // Set before the panels show and Open runs, so code called from there already finds this
    // screen named.
    if (traits_.namesItself) Conventions().ActiveFormName = FormName();
    if (PanelsAtOpening()) ShowPanels();
    Open();
}

void Screen::ShowPanels()
{
    if (TitlePanel()) TitlePanel()->show();
    if (BodyPanel()) BodyPanel()->show();
}

void Screen::FormUnload()
{
    auto& c = Conventions();
    // Another screen may have put its own name there meanwhile; clearing without the comparison
    // would wipe that one. Closing runs afterwards and can't count on finding this name.
    if (traits_.givesUpName && c.ActiveFormName == FormName()) c.ActiveFormName.clear();
    Closing();
}

bool Screen::ScreenKeyDown(int16_t, Qt::KeyboardModifiers)
{
    return false;
}

bool Screen::ClickHotLetter(int16_t keyCode)
{
    for (CommandButton* b : findChildren<CommandButton*>()) {
        // isVisibleTo skips a button inside a hidden panel, whether or not the screen itself is
        // showing. When two buttons share a letter, the first usable one found takes it.
        if (b->HotKey() != keyCode || !b->isEnabled() || !b->isVisibleTo(this)) continue;
        // A checkable button is flipped through its value, 0 to 1 or back; a plain one is clicked.
        if (b->isCheckable()) b->SetValue(b->Value() ? 0 : 1);
        else b->click();
        return true;
    }
    return false;
}

bool Screen::FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Code 0 has to be kept out here, because AllKeys accepts any code. A key handed over counts
    // as handled whatever GlobalKeyDown does with it.
    if (keyCode != 0 && HandsOver(traits_.handOff, keyCode)) {
        GlobalKeyDown(keyCode);
        return true;
    }
    if (ScreenKeyDown(keyCode, modifiers)) return true;
    const bool letterOrDigit = (keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9');
    // Ctrl with a letter never clicks a button, while Alt or Shift with it still can.
    if (traits_.hotLetters && letterOrDigit && !(modifiers & Qt::ControlModifier) && ClickHotLetter(keyCode))
        return true;
    if (platform::Form::FormKeyDown(keyCode, modifiers, text)) return true;
    // Comes last, so Enter, Escape and hot letters have had their turn. Only printable text is
    // swallowed; a control character such as a carriage return is reported as not handled.
    if (traits_.discardTypedCharacters && !text.isEmpty() && text.at(0).isPrint()) return true;
    return false;
}

} // namespace cordalis::screens
