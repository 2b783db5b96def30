// Cordalis: the screens installed, start-up, then the event loop. The process ends only
// through the orderly end (the shut-down screen, the link's error question), which ends it
// itself; a start-up stopped by a settings file ends it here with status 1.
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <string>

#include "app/install_screens.h"
#include "files/receive_port.h"
#include "platform/qt/screen_fonts.h"
#include "plot/colour_scheme.h"
#include "plot/plot_settings.h"
#include "screens/front_end.h"
#include "screens/splash_form.h"
#include "system/comms_settings.h"
#include "system/qt/startup.h"

namespace {

using namespace cordalis;

// Start-up's faces and screens, and the program-transfer settings and receive port.
class ApplicationStartupScreens : public sys::StartupHooks {
public:
    std::string LoadScreenFonts() override { return platform::LoadScreenFonts(); }
    std::string LoadColourScheme() override { return plot::LoadColourScheme(); }
    void ShowSplash() override { screens::ShowSplashScreen(); }
    std::string LoadPlotSettings() override { return plot::LoadPlotSettings(); }
    platform::Status LoadCommsSettings(std::vector<platform::FileError>& unread) override
    {
        return sys::LoadCommsSettings(unread);
    }
    void OpenReceivePort() override { files::OpenReceivePort(); }
    void ShowMainWindow() override { screens::ShowMainWindow(); }
    void PlatformMessage(const std::string& text, const std::string& title) override
    {
        QMessageBox::warning(nullptr, QString::fromLatin1(title.c_str()), QString::fromLatin1(text.c_str()));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app::InstallScreens();
    ApplicationStartupScreens startupScreens;
    sys::InstallHook<sys::StartupHooks>(&startupScreens);
    if (!sys::Main()) return 1;
    return app.exec();
}
