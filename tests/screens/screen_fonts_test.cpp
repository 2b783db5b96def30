// The screens' faces are the files Cordalis registers, whatever else the machine has.
//
// This test program stands in for a crowded machine: before the application starts it gets a
// font configuration of its own whose only faces are impostors, serif faces taken from the
// same package and installed under the names the screens could be given instead of ours:
// "Arial" and "Courier New", a "Liberation Sans" of another foundry and a "Liberation Mono"
// of the same foundry (as the older fonts-liberation has).
#include "platform/qt/screen_fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "files/search_form.h"
#include "screens/gui_test_support.h"
#include "screens/message_form.h"
#include "support/test_dir.h"

namespace cordalis::platform {
namespace {

namespace fs = std::filesystem;

// The impostor machine's folder, removed when the program ends.
struct ImpostorMachine {
    ImpostorMachine()
    {
        const std::string faces = folder.file("faces");
        fs::create_directory(faces);
        const struct {
            const char* file;
            const char* edits;
        } impostors[] = {
            {"arial", "<edit name=\"family\" mode=\"assign_replace\"><string>Arial</string></edit>"},
            {"courier", "<edit name=\"family\" mode=\"assign_replace\"><string>Courier New</string></edit>"},
            {"sans", "<edit name=\"family\" mode=\"assign_replace\"><string>Liberation Sans</string></edit>"
                     "<edit name=\"foundry\" mode=\"assign_replace\"><string>othr</string></edit>"},
            {"mono", "<edit name=\"family\" mode=\"assign_replace\"><string>Liberation Mono</string></edit>"},
        };
        std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + faces + "</dir>\n<cachedir>" +
                           folder.file("cache") + "</cachedir>\n";
        for (const auto& impostor : impostors) {
            for (const char* style : {"Regular", "Bold"}) {
                std::error_code ec;
                fs::copy_file(ScreenFontDirectory() + "LiberationSerif-" + style + ".ttf",
                              faces + "/" + impostor.file + "-" + style + ".ttf", ec);
            }
            conf += "<match target=\"scan\"><test name=\"file\" compare=\"contains\"><string>/" +
                    std::string(impostor.file) + "-</string></test>" + impostor.edits + "</match>\n";
        }
        conf += "</fontconfig>\n";
        std::ofstream(folder.file("fonts.conf")) << conf;
        setenv("FONTCONFIG_FILE", folder.file("fonts.conf").c_str(), 1);
    }
    test::TempDir folder;
};

const ImpostorMachine kMachine;

// The face a font resolves to, told apart by its header table (which holds the file's checksum).
QByteArray FaceOf(const QFont& font) { return QRawFont::fromFont(font).fontTable("head"); }

QByteArray FaceOfFile(const char* name)
{
    return QRawFont(QString::fromStdString(ScreenFontDirectory() + name), 12).fontTable("head");
}

TEST(ScreenFontsTest, ScreenListsGetTheRegisteredFacesWhereOtherFontsHaveTheirNames)
{
    ASSERT_TRUE(ScreenFonts().Loaded) << "fonts-liberation2 is needed for the screens' tests: "
                                      << ScreenFontDirectory();
    const QByteArray sans = FaceOfFile("LiberationSans-Regular.ttf");
    const QByteArray sansBold = FaceOfFile("LiberationSans-Bold.ttf");
    const QByteArray mono = FaceOfFile("LiberationMono-Regular.ttf");
    const QByteArray monoBold = FaceOfFile("LiberationMono-Bold.ttf");
    ASSERT_FALSE(sans.isEmpty());
    // The machine does answer to those names with other faces.
    for (const char* family : {"Arial", "Courier New"}) {
        const QByteArray face = FaceOf(QFont(family, 10));
        EXPECT_NE(face, sans) << family;
        EXPECT_NE(face, mono) << family;
    }

    EXPECT_EQ(FaceOf(QApplication::font()), sans);
    EXPECT_EQ(QApplication::font().pointSize(), 9);

    auto* messages = new screens::MessageForm();
    EXPECT_EQ(FaceOf(messages->HelpBox->font()), mono);
    EXPECT_EQ(FaceOf(messages->Message[1]->font()), mono);
    QFont boldLines = messages->Message[1]->font();
    boldLines.setBold(true);
    EXPECT_EQ(FaceOf(boldLines), monoBold);
    EXPECT_EQ(FaceOf(messages->MessagePanel[0]->font()), sansBold) << "the bold title";
    EXPECT_EQ(FaceOf(messages->ExitButton->font()), sans);

    auto* search = new files::SearchForm();
    EXPECT_EQ(FaceOf(search->SearchList[1]->font()), sans);
    EXPECT_EQ(FaceOf(search->SearchList[2]->font()), sans);
    ResetForms();
}

TEST(ScreenFontsTest, WithoutThePackagesFilesTheMachinesFacesStandInAndTheLineSaysWhy)
{
    ASSERT_TRUE(ScreenFonts().Loaded);
    const std::string installed = ScreenFontDirectory();
    test::TempDir empty;
    // Half the files: none of them stays registered.
    test::TempDir half;
    for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSans-BoldItalic.ttf", "LiberationMono-Regular.ttf"})
        fs::copy_file(installed + name, half.file(name));
    // A file that is there but no font, in a folder of its own.
    test::TempDir damaged;
    for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
        fs::copy_file(installed + name, damaged.file(name));
    test::WriteBytes(damaged.file("LiberationSans-Italic.ttf"), "not a font");
    const struct {
        std::string directory;
        std::string missing;
        std::string why;
    } cases[] = {{empty.path(), "LiberationSans-Regular.ttf", "is not there"},
                 {half.path(), "LiberationMono-Bold.ttf", "is not there"},
                 {damaged.path(), "LiberationSans-Italic.ttf", "is not the face it should be"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        const std::string notice = LoadScreenFonts(c.directory);
        EXPECT_EQ(notice, "The screen fonts named by CORDALIS_FONT_DIR cannot be used (in " + c.directory + ", " +
                              c.missing + " " + c.why + "): the screens use the machine's own fonts");
        EXPECT_FALSE(ScreenFonts().Loaded);
        EXPECT_EQ(ArialFamily(), "Arial");
        EXPECT_EQ(CourierNewFamily(), "Courier New");
        EXPECT_TRUE(ScreenFonts().FontIds.empty());
        const QStringList families = QFontDatabase::families();
        EXPECT_FALSE(families.contains("Cordalis Sans")) << families.join(", ").toStdString();
        EXPECT_FALSE(families.contains("Cordalis Mono"));
        EXPECT_NE(FaceOf(QApplication::font()), FaceOfFile("LiberationSans-Regular.ttf"));

        auto* messages = new screens::MessageForm();
        EXPECT_EQ(messages->HelpBox->font().family(), "Courier New");
        ResetForms();
    }

    EXPECT_EQ(LoadScreenFonts(), "");
    EXPECT_TRUE(ScreenFonts().Loaded);
    EXPECT_EQ(FaceOf(QApplication::font()), FaceOfFile("LiberationSans-Regular.ttf"));
}

} // namespace
} // namespace cordalis::platform
