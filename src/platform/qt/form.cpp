#include "platform/qt/form.h"

#include "platform/qt/key_repeat.h"
#include "platform/qt/library.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

namespace cordalis::platform {

namespace {

// Hands every key event to the key preview of the screen it goes to before any control sees
// it. A key the screen does not consume is delivered once more, marked, so that the control
// gets it and its way up through the parent widgets is not previewed a second time.
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct FormsState {
    std::vector<Form*> loaded;
    std::unique_ptr<KeyPreviewFilter> preview;
    // Key events being delivered to their control after the preview passed them on.
    std::vector<const QEvent*> passedOn;
    // The loaded screens in the order they last came forward or took the keyboard; the last
    // one is the screen the operator worked in most recently.
    std::vector<Form*> forward;
};

FormsState g_forms;

FormsState& State() { return g_forms; }

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto& s = State();
    if (std::find(s.passedOn.begin(), s.passedOn.end(), event) != s.passedOn.end()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    auto* form = qobject_cast<Form*>(widget->window());
    if (!form) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    if (!form->PreviewKey(key)) {
        s.passedOn.push_back(event);
        QCoreApplication::sendEvent(watched, event);
        s.passedOn.erase(std::find(s.passedOn.begin(), s.passedOn.end(), event));
    }
    event->accept();
    return true;
}

// While it lives, the control is told nothing of the focus leaving or reaching it: a text
// would drop its selection and a combo box move its caret.
class UnnoticedFocusMove : public QObject {
public:
    explicit UnnoticedFocusMove(QWidget* control) : control_(control)
    {
        if (control_) control_->installEventFilter(this);
    }
    ~UnnoticedFocusMove() override
    {
        if (control_) control_->removeEventFilter(this);
    }
    UnnoticedFocusMove(const UnnoticedFocusMove&) = delete;
    UnnoticedFocusMove& operator=(const UnnoticedFocusMove&) = delete;

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        return type == QEvent::FocusAboutToChange || type == QEvent::FocusOut || type == QEvent::FocusIn;
    }

private:
    QPointer<QWidget> control_;
};

} // namespace

Form::Form(const std::string& name) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), name_(name)
{
    setObjectName(ToQString(name));
    setAttribute(Qt::WA_DeleteOnClose);
    auto& s = State();
    s.loaded.push_back(this);
    if (!s.preview) {
        s.preview = std::make_unique<KeyPreviewFilter>();
        QCoreApplication::instance()->installEventFilter(s.preview.get());
        // Screens tell a held key from one pressed again by its releases.
        UseDetectableAutoRepeat();
    }
}

Form::~Form()
{
    LeaveCollection();
}

void Form::LeaveCollection()
{
    auto& s = State();
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), this), s.loaded.end());
    s.forward.erase(std::remove(s.forward.begin(), s.forward.end(), this), s.forward.end());
}

void Form::CameForward()
{
    auto& forward = State().forward;
    forward.erase(std::remove(forward.begin(), forward.end(), this), forward.end());
    forward.push_back(this);
}

void Form::SetTitlePanel(Panel3D* panel, bool draggable)
{
    if (titlePanel_) titlePanel_->removeEventFilter(this);
    titlePanel_ = panel;
    draggable_ = draggable;
    dragStartX_ = dragStartY_ = 0;
    if (titlePanel_) titlePanel_->installEventFilter(this);
}

void Form::Load()
{
    if (loaded_) return;
    loaded_ = true;
    FormLoad();
}

void Form::Unload()
{
    close();
}

void Form::ShowModal()
{
    QPointer<Form> self(this);
    QEventLoop loop;
    connect(this, &Form::Unloaded, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    BringForward();
    if (self && !unloaded_) loop.exec();
}

void Form::BringForward()
{
    show();
    raise();
    activateWindow();
    CameForward();
}

void Form::SetEnabledKeepingFocus(bool enabled)
{
    if (!enabled) {
        if (!isEnabled()) return;
        keptFocus_ = focusWidget();
        const UnnoticedFocusMove quiet(keptFocus_);
        setEnabled(false);
        return;
    }
    setEnabled(true);
    QWidget* control = keptFocus_;
    keptFocus_ = nullptr;
    if (!control || control->window() != this || !control->isVisible() || !control->isEnabled() || focusWidget())
        return;
    const UnnoticedFocusMove quiet(control);
    control->setFocus(Qt::OtherFocusReason);
}

QWidget* Form::FocusControl() const
{
    QWidget* focus = focusWidget();
    return focus || isEnabled() ? focus : keptFocus_.data();
}

bool Form::PreviewKey(QKeyEvent* event)
{
    const int16_t code = VirtualKeyCode(*event);
    keyAutoRepeat_ = event->isAutoRepeat();
    const bool consumed = event->type() == QEvent::KeyRelease ? FormKeyUp(code, event->modifiers())
                                                               : FormKeyDown(code, event->modifiers(), event->text());
    keyAutoRepeat_ = false;
    return consumed;
}

bool Form::FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers, const QString&)
{
    CommandButton* button = nullptr;
    if (keyCode == KeyReturn) button = defaultButton_;
    else if (keyCode == KeyEscape) button = cancelButton_;
    else return false;
    if (button && button->isEnabled() && !button->isHidden()) button->click();
    return true;
}

bool Form::FormKeyUp(int16_t, Qt::KeyboardModifiers)
{
    return false;
}

void Form::showEvent(QShowEvent* event)
{
    Load();
    QWidget::showEvent(event);
    if (!opened_ && !openingQueued_) {
        openingQueued_ = true;
        QMetaObject::invokeMethod(this, &Form::RunOpeningStep, Qt::QueuedConnection);
    }
}

void Form::RunOpeningStep()
{
    openingQueued_ = false;
    if (opened_ || unloaded_ || !isVisible()) return;
    opened_ = true;
    activateWindow();
    setFocus();
    OpeningStep();
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) CameForward();
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (unloaded_) return;
    unloaded_ = true;
    // Only a screen that held the keyboard hands it on: one closed while the operator works
    // in another screen leaves the focus where it is. A modal screen holds it from the moment
    // it shows, as every other screen is blocked, even when it closes before the window system
    // has made it the active window.
    const QWidget* active = QApplication::activeWindow();
    const bool heldKeyboard = !active || active == this || isModal();
    std::vector<std::pair<QPointer<Form>, QPointer<QWidget>>> focusBefore;
    // A screen that a lock disabled counts with the control it gets back when the closing
    // handler ends the lock: only a control that the handler names tells who takes over.
    for (Form* f : State().loaded)
        if (f != this) focusBefore.emplace_back(f, f->FocusControl());
    FormUnload();
    LeaveCollection();
    emit Unloaded();
    if (heldKeyboard) HandKeyboardBack(focusBefore);
}

void Form::HandKeyboardBack(const std::vector<std::pair<QPointer<Form>, QPointer<QWidget>>>& focusBefore)
{
    // The screen whose control the closing handler named takes the keyboard; otherwise the
    // screen that came forward last, which is the one this screen was opened from unless the
    // closing step opened another. Without a window manager nobody else hands the keyboard
    // on, and the screens would ignore their hot keys until the operator clicked one.
    const auto usable = [this](const Form* f) { return f && f != this && !f->unloaded_ && f->isVisible(); };
    Form* target = nullptr;
    for (const auto& [form, before] : focusBefore)
        if (usable(form) && form->focusWidget() && form->focusWidget() != before) target = form;
    const auto& forward = State().forward;
    for (auto it = forward.rbegin(); !target && it != forward.rend(); ++it)
        if (usable(*it)) target = *it;
    if (!target) return;
    target->activateWindow();
    QWidget* focus = target->focusWidget();
    if (focus && focus->isVisible() && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
    else target->setFocus(Qt::OtherFocusReason);
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == titlePanel_ && draggable_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            dragStartX_ = at.x();
            dragStartY_ = at.y();
            break;
        }
        case QEvent::MouseMove: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->buttons() != Qt::NoButton && dragStartX_ > 0 && dragStartY_ > 0) {
                const QPoint at = e->position().toPoint();
                move(x() + (at.x() - dragStartX_), y() + (at.y() - dragStartY_));
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            dragStartX_ = dragStartY_ = 0;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

const std::vector<Form*>& LoadedForms()
{
    return State().loaded;
}

Form* FindLoadedForm(const std::string& name)
{
    for (Form* f : State().loaded)
        if (f->FormName() == name) return f;
    return nullptr;
}

bool IsFormVisible(const std::string& name)
{
    const Form* f = FindLoadedForm(name);
    return f && f->isVisible();
}

void ResetForms()
{
    const std::vector<Form*> forms = State().loaded;
    for (Form* f : forms) delete f;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetForms, platform::ModuleResets::First};

} // namespace cordalis::platform
