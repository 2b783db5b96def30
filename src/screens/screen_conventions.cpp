/*
 * Keeps one process-wide state object holding the nested form locks, the graphics flag and the
 * name of the screen in front. A lock pushes the enabled states it changed onto a stack, and an
 * inner unlock pops and replays them, so LockForms calls must come in pairs and be undone in
 * reverse order. The graphics flag lives apart from that stack, and FormsLocked reports either of
 * the two.
 */
#include "screens/screen_conventions.h"

#include "screens/library.h"

#include <QApplication>

#include <algorithm>

namespace cordalis::screens {

namespace {

ScreenConventionsState g_conventions;

bool KeptByLock(const std::string& name, const std::string& keepName)
{
    return name == "ListForm" || name == "FrontEnd" || name == "MessageForm" || name == "WarningForm" ||
           name == keepName;
}

} // namespace

ScreenConventionsState& Conventions()
{
    return g_conventions;
}

void ResetConventions()
{
    // Open locks are forgotten here without enabling the forms they disabled.
    g_conventions = ScreenConventionsState();
}

bool FormsLocked()
{
    const auto& c = Conventions();
    return c.GraphicsLocked || c.LockDepth > 0;
}

void SetFormsLocked(bool locked)
{
    Conventions().GraphicsLocked = locked;
}

void LockForms(bool lock, const std::string& keepName)
{
    auto& c = Conventions();
    if (lock) {
        std::vector<std::pair<QPointer<platform::Form>, bool>> changes;
        for (platform::Form* form : platform::LoadedForms()) {
            if (!form->isVisible()) continue;
            const bool enable = KeptByLock(form->FormName(), keepName);
            // Only real changes are recorded. A lock that changes nothing still pushes its empty
            // list below, so that LockDepth and the size of LockChanges stay equal.
            if (form->isEnabled() == enable) continue;
            changes.emplace_back(form, form->isEnabled());
            form->SetEnabledKeepingFocus(enable);
        }
        c.LockChanges.push_back(std::move(changes));
        ++c.LockDepth;
        return;
    }
    // From depth 2 the inner list is replayed and the depth falls to 1; from depth 1 or 0 control
    // goes on to the full release.
    if (c.LockDepth > 1) {
        auto changes = std::move(c.LockChanges.back());
        c.LockChanges.pop_back();
        --c.LockDepth;
        // A form destroyed while locked has left a null QPointer and is skipped.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->first) it->first->SetEnabledKeepingFocus(it->second);
        return;
    }
    // The outermost unlock (or an unlock without a lock): every loaded screen is usable again.
    c.LockDepth = 0;
    c.LockChanges.clear();
    for (platform::Form* form : platform::LoadedForms()) form->SetEnabledKeepingFocus(true);
}

void ReshowOpenForms()
{
    const std::string active = Conventions().ActiveFormName;
    const std::vector<platform::Form*> forms = platform::LoadedForms();
    QPointer<platform::Form> position;
    for (platform::Form* form : forms) {
        const std::string& name = form->FormName();
        if (form->isVisible() && name != "ListForm" && name != "FrontEnd") form->BringForward();
        if (form->isVisible() && name == active) position = form;
    }
    if (position) position->BringForward();
}

void Beep()
{
    QApplication::beep();
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetConventions};

} // namespace cordalis::screens
