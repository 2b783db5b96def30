#include "platform/qt/key_repeat.h"

#include <QGuiApplication>

#ifdef CORDALIS_HAVE_XLIB
#include <qguiapplication_platform.h>

#include <X11/XKBlib.h>
#endif

namespace cordalis::platform {

bool UseDetectableAutoRepeat()
{
#ifdef CORDALIS_HAVE_XLIB
    auto* app = qGuiApp;
    if (!app) return false;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return false;
    Bool supported = False;
    // A per-client setting: it holds for the toolkit's own connection, which reads the keys.
    XkbSetDetectableAutoRepeat(x11->display(), True, &supported);
    return supported == True;
#else
    return false;
#endif
}

} // namespace cordalis::platform
