#pragma once
// The window every screen is built on: a borderless top-level window that is loaded when it
// is created, runs its load handler once (before it is first shown), runs its opening step
// once after it is first shown, sees every key before its controls do, can be moved by
// dragging its title panel, and is unloaded (closed and discarded) when it closes.
//
// Loaded screens form an ordered collection (the order in which they were created); an
// unloaded screen leaves it. Screens are always created with new: closing one deletes it.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/controls.h"

class QKeyEvent;

namespace cordalis::platform {

class Form : public QWidget {
    Q_OBJECT
public:
    // `name` is the screen's class name ("MachineForm"); it is also the object name.
    explicit Form(const std::string& name);
    ~Form() override;

    const std::string& FormName() const { return name_; }

    // The title panel (element 0 of the screen's panel array). When draggable, pressing it
    // and moving the pointer moves the screen by the pointer's travel.
    void SetTitlePanel(Panel3D* panel, bool draggable);
    Panel3D* TitlePanel() const { return titlePanel_; }
    // The body panel (element 1 of the panel array).
    void SetBodyPanel(Panel3D* panel) { bodyPanel_ = panel; }
    Panel3D* BodyPanel() const { return bodyPanel_; }
    // The point of the title panel where the current drag started; 0, 0 while none is in
    // progress. A press at the very left or top edge (0) starts no drag.
    int DragStartX() const { return dragStartX_; }
    int DragStartY() const { return dragStartY_; }

    // Enter clicks the default button and Escape the cancel button (when set, enabled and
    // not hidden); nullptr removes the role.
    void SetDefaultButton(CommandButton* button) { defaultButton_ = button; }
    void SetCancelButton(CommandButton* button) { cancelButton_ = button; }
    CommandButton* DefaultButton() const { return defaultButton_; }
    CommandButton* CancelButton() const { return cancelButton_; }

    // Runs the load handler unless it has run already; showing the screen does it too.
    void Load();
    bool HasLoaded() const { return loaded_; }
    // True once the opening step has run (it runs once, from the event loop, after the
    // screen has first been shown).
    bool Opened() const { return opened_; }

    // Closes and discards the screen (its unload handler runs first).
    void Unload();
    // Shows the screen application-modal and returns when it has been unloaded; timers and
    // the other event sources keep running meanwhile.
    void ShowModal();
    // Shows the screen (modeless) and brings it in front of the other windows.
    void BringForward();

    // Disables or enables the screen without it losing its place. Disabling takes the keyboard
    // focus from the screen's control, as it does for any disabled window; the control is kept,
    // and enabling gives the focus back to it when it is still shown and enabled and no other
    // control of the screen took the focus meanwhile. The control is told of neither move, so
    // a text keeps its selection and a key pressed while the screen was disabled, which runs
    // after it is enabled, goes where it would have gone.
    void SetEnabledKeepingFocus(bool enabled);
    // The control that has the screen's keyboard focus, or, while it is disabled, the one kept
    // to have it back.
    QWidget* FocusControl() const;

    // The key preview: called for every key press and release that goes to this screen or
    // one of its controls, before the control sees it. True when the screen consumed the key.
    bool PreviewKey(QKeyEvent* event);

signals:
    // The screen has been closed; it is deleted right after.
    void Unloaded();

protected:
    // The load handler (colours and whatever a screen sets up before it is shown).
    virtual void FormLoad() {}
    // The opening step, once per opening.
    virtual void OpeningStep() {}
    // The closing handler, once, when the screen is unloaded.
    virtual void FormUnload() {}
    // A key before the controls see it: the 16-bit key code (VirtualKeyCode), the modifiers
    // and the typed text. Return true to consume it.
    virtual bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text);
    virtual bool FormKeyUp(int16_t keyCode, Qt::KeyboardModifiers modifiers);
    // Whether the key event being previewed comes from the keyboard's auto-repeat (which
    // delivers a release and a press for every repeat of a held key).
    bool KeyAutoRepeat() const { return keyAutoRepeat_; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunOpeningStep();
    void LeaveCollection();
    // Notes the screen as the one the operator works in now.
    void CameForward();
    // After the screen closed: the keyboard goes to the screen that takes over.
    void HandKeyboardBack(const std::vector<std::pair<QPointer<Form>, QPointer<QWidget>>>& focusBefore);

    std::string name_;
    Panel3D* titlePanel_ = nullptr;
    Panel3D* bodyPanel_ = nullptr;
    bool draggable_ = false;
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    QPointer<QWidget> keptFocus_;
    QPointer<CommandButton> defaultButton_;
    QPointer<CommandButton> cancelButton_;
    bool loaded_ = false;
    bool openingQueued_ = false;
    bool opened_ = false;
    bool unloaded_ = false;
    bool keyAutoRepeat_ = false;
};

// The loaded screens, in the order they were loaded.
const std::vector<Form*>& LoadedForms();
// The first loaded screen of that name; nullptr when none is loaded.
Form* FindLoadedForm(const std::string& name);
// A loaded screen of that name is visible.
bool IsFormVisible(const std::string& name);
// Discards every loaded screen at once (tests, and the end of the run).
void ResetForms();

} // namespace cordalis::platform
