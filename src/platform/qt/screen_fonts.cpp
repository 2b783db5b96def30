#include "platform/qt/screen_fonts.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/file_system.h"

namespace cordalis::platform {

namespace {

ScreenFontsState g_fonts;

const char kSansFamily[] = "Cordalis Sans";
const char kFixedFamily[] = "Cordalis Mono";

// Every style of both families, so that a bold or italic text is drawn from the same files.
struct FontFile {
    const char* name;
    const char* family;   // as registered
};
constexpr std::array<FontFile, 8> kFontFiles = {{{"LiberationSans-Regular.ttf", kSansFamily},
                                                 {"LiberationSans-Bold.ttf", kSansFamily},
                                                 {"LiberationSans-Italic.ttf", kSansFamily},
                                                 {"LiberationSans-BoldItalic.ttf", kSansFamily},
                                                 {"LiberationMono-Regular.ttf", kFixedFamily},
                                                 {"LiberationMono-Bold.ttf", kFixedFamily},
                                                 {"LiberationMono-Italic.ttf", kFixedFamily},
                                                 {"LiberationMono-BoldItalic.ttf", kFixedFamily}}};

uint32_t Read16(const QByteArray& data, qsizetype at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 8 | static_cast<uint8_t>(data[at + 1]);
}

uint32_t Read32(const QByteArray& data, qsizetype at) { return Read16(data, at) << 16 | Read16(data, at + 2); }

// Text as a name table holds it: 8-bit for the Macintosh platform (1), else UTF-16 big-endian.
QByteArray NameText(const char* text, bool wide)
{
    QByteArray bytes;
    for (const char* c = text; *c; ++c) {
        if (wide) bytes.append('\0');
        bytes.append(*c);
    }
    return bytes;
}

// The font file with "Liberation" replaced by "Cordalis" in the names that identify the face
// (family, full, unique, PostScript, typographic and WWS names). The new names are shorter, so
// each is written over its old place in the name table and only its length changes. Empty when
// the file holds no name table that can be read.
QByteArray Renamed(QByteArray font)
{
    if (font.size() < 12) return {};
    const uint32_t tables = Read16(font, 4);
    for (uint32_t t = 0; t < tables; ++t) {
        const qsizetype record = 12 + 16 * static_cast<qsizetype>(t);
        if (record + 16 > font.size()) return {};
        if (font.mid(record, 4) != "name") continue;
        const qsizetype table = Read32(font, record + 8);
        const qsizetype end = table + Read32(font, record + 12);
        if (table + 6 > end || end > font.size()) return {};
        const QByteArray original = font;
        const qsizetype storage = table + Read16(original, table + 4);
        const uint32_t count = Read16(original, table + 2);
        for (uint32_t n = 0; n < count; ++n) {
            const qsizetype name = table + 6 + 12 * static_cast<qsizetype>(n);
            if (name + 12 > end) return {};
            const uint32_t id = Read16(original, name + 6);
            if (id != 1 && id != 3 && id != 4 && id != 6 && id != 16 && id != 21) continue;
            const bool wide = Read16(original, name) != 1;
            const qsizetype at = storage + Read16(original, name + 10);
            const qsizetype length = Read16(original, name + 8);
            if (at + length > end) return {};
            QByteArray text = original.mid(at, length);
            text.replace(NameText("Liberation", wide), NameText("Cordalis", wide));
            font.replace(at, text.size(), text);
            font[name + 8] = static_cast<char>(text.size() >> 8);
            font[name + 9] = static_cast<char>(text.size() & 0xFF);
        }
        return font;
    }
    return {};
}

// Registers one file under its new name; -1 when it cannot be read (`why` says so) or is not
// that face.
int Register(const std::string& path, const char* family, std::string& why)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        why = FileExists(path) ? "cannot be read" : "is not there";
        return -1;
    }
    why = "is not the face it should be";
    const QByteArray renamed = Renamed(file.readAll());
    if (renamed.isEmpty()) return -1;
    const int id = QFontDatabase::addApplicationFontFromData(renamed);
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id) != QStringList{QString::fromLatin1(family)}) {
        QFontDatabase::removeApplicationFont(id);
        return -1;
    }
    return id;
}

} // namespace

ScreenFontsState& ScreenFonts() { return g_fonts; }

std::string ScreenFontDirectory()
{
    const char* dir = std::getenv(ScreenFontDirectoryVariable);
    return dir && *dir ? DirectoryPath(dir) : std::string(ScreenFontPackageDirectory);
}

std::string LoadScreenFonts(const std::string& directory)
{
    ResetScreenFonts();
    std::vector<int> ids;
    for (const FontFile& font : kFontFiles) {
        const std::string path = directory + font.name;
        std::string why;
        const int id = Register(path, font.family, why);
        if (id < 0) {
            for (int registered : ids) QFontDatabase::removeApplicationFont(registered);
            // Only a file missing from the package's own folder says the package is missing;
            // a folder named in its place is named, as is the file.
            const bool packageFolder = directory == ScreenFontPackageDirectory;
            const std::string where = "in " + directory + ", " + font.name + " " + why;
            if (packageFolder && !FileExists(path))
                return std::string(ScreenFontPackage) + " is not installed (" + where +
                       "): the screens use the machine's own fonts";
            return (packageFolder ? std::string("The screen fonts of ") + ScreenFontPackage
                                  : std::string("The screen fonts named by ") + ScreenFontDirectoryVariable) +
                   " cannot be used (" + where + "): the screens use the machine's own fonts";
        }
        ids.push_back(id);
    }
    g_fonts.FontIds = std::move(ids);
    g_fonts.Loaded = true;
    QApplication::setFont(QFont(kSansFamily, ScreenDefaultPointSize));
    return {};
}

QString ArialFamily() { return QString::fromLatin1(g_fonts.Loaded ? kSansFamily : "Arial"); }

QString CourierNewFamily() { return QString::fromLatin1(g_fonts.Loaded ? kFixedFamily : "Courier New"); }

void ResetScreenFonts()
{
    if (g_fonts.Loaded) QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    for (int id : g_fonts.FontIds) QFontDatabase::removeApplicationFont(id);
    g_fonts = ScreenFontsState();
}

} // namespace cordalis::platform
