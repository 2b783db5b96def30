// road-program DIRECTORY [PLATES]
//
// Writes one nest of plates in two dialects, move for move the same, to time the processing
// road as a whole process against a general NC interpreter on the same geometry:
//   DIRECTORY/Plates.prg  this system's dialect (CR LF lines, sheet and kerf in the header)
//   DIRECTORY/Plates.ngc  RS274/NGC (G41 takes its width from tool 1 of the tool table)
//   DIRECTORY/tool.tbl    that tool table: tool 1 of diameter 0.2 mm (the kerf width), in inches
// Every line is one block, in absolute coordinates, with no sub-program or loop, so that both
// interpreters read the same number of lines and produce the same moves. Each plate is a
// 120 x 40 outline with R5 corners, ten notches in its top edge and two lugs on its bottom edge
// (59 blocks: a lead-in move, the head on, 54 line and arc profiles, the head off and the
// compensation on and off); every second plate is cut with kerf (G41), the others on the line.
// The default of 508 plates gives 29,979 lines and 29,973 blocks on a sheet of 3100 x 1450.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Columns = 20;
constexpr double PitchX = 128;
constexpr double PitchY = 48;

// What a block of a plate does when it is not a move.
enum class Word { Move, HeadOn, HeadOff, Compensation, NoCompensation };

// One block of a plate: a G word and its end point (and radius for an arc), or a word of its own.
struct Move {
    int G = -1;              // 0, 1, 2, 3; -1: not a move
    double X = 0;
    double Y = 0;
    double R = 0;            // arcs only
    Word What = Word::Move;
};

Move Line(int g, double x, double y) { return {g, x, y, 0, Word::Move}; }
Move Arc(int g, double x, double y, double r) { return {g, x, y, r, Word::Move}; }
Move Other(Word what) { return {-1, 0, 0, 0, what}; }

std::vector<Move> PlateMoves()
{
    std::vector<Move> m = {Line(0, -5, 15), Other(Word::HeadOn), Other(Word::Compensation), Line(1, 0, 15),
                           Line(1, 0, 35), Arc(2, 5, 40, 5)};
    for (int x = 10; x <= 100; x += 10) {
        m.push_back(Line(1, x, 40));
        m.push_back(Line(1, x, 36));
        m.push_back(Arc(3, x + 4, 36, 2));
        m.push_back(Line(1, x + 4, 40));
    }
    for (const Move& move : {Line(1, 115, 40), Arc(2, 120, 35, 5), Line(1, 120, 5), Arc(2, 115, 0, 5), Line(1, 90, 0),
                             Arc(2, 80, 0, 5), Line(1, 40, 0), Arc(2, 30, 0, 5), Line(1, 5, 0), Arc(2, 0, 5, 5),
                             Line(1, 0, 15), Other(Word::NoCompensation), Other(Word::HeadOff)})
        m.push_back(move);
    return m;
}

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: road-program DIRECTORY [PLATES]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const int plates = argc == 3 ? std::atoi(argv[2]) : 508;
    if (plates < 1 || plates > 540) {
        std::fprintf(stderr, "road-program: 1 to 540 plates\n");
        return 2;
    }
    std::ofstream prg(dir + "Plates.prg", std::ios::binary);
    std::ofstream ngc(dir + "Plates.ngc", std::ios::binary);
    std::ofstream tbl(dir + "tool.tbl", std::ios::binary);
    if (!prg || !ngc || !tbl) {
        std::fprintf(stderr, "road-program: cannot write into %s\n", dir.c_str());
        return 1;
    }
    // The table is in inches when no settings file gives the machine its units.
    tbl << "T1 P1 D" << Num(0.2 / 25.4) << " ;kerf 0.2 mm\n";
    prg << "! " << plates << " PLATES 120 X 40, EVERY SECOND ONE WITH KERF\r\n"
        << "! MATERIAL : Mild Steel 2mm\r\n! SHEET : X3100 Y1450\r\nG71 G90\r\nG40 K0.2\r\n"
        << "G31 T1=2000 T3=0.7 T4=1.0 T5=0.4\r\n";
    ngc << "%\n(" << plates << " PLATES 120 X 40, EVERY SECOND ONE WITH KERF)\nG21 G90 G17 G40 G49 G94\n"
        << "T1 M6\nG43\nS2000\n";
    const std::vector<Move> plate = PlateMoves();
    for (int p = 0; p < plates; ++p) {
        const double ox = 10 + (p % Columns) * PitchX;
        const double oy = 10 + (p / Columns) * PitchY;
        const bool kerf = p % 2 == 0;
        for (const Move& m : plate) {
            if (m.G >= 0) {
                char words[64];
                if (m.G >= 2)
                    std::snprintf(words, sizeof words, "X%g Y%g R%g", ox + m.X, oy + m.Y, m.R);
                else
                    std::snprintf(words, sizeof words, "X%g Y%g", ox + m.X, oy + m.Y);
                prg << "G0" << m.G << " " << words << "\r\n";
                ngc << "G" << m.G << " " << words << "\n";
            } else if (m.What == Word::HeadOn) {
                prg << "G31 T2=3\r\n";
                ngc << "M3\n";
            } else if (m.What == Word::HeadOff) {
                prg << "G31 T2=0\r\n";
                ngc << "M5\n";
            } else if (m.What == Word::Compensation) {
                prg << (kerf ? "G41" : "G40") << " F3000\r\n";
                ngc << (kerf ? "G41" : "G40") << " F3000\n";
            } else {
                prg << "G40\r\n";
                ngc << "G40\n";
            }
        }
    }
    prg << "M30\r\n";
    ngc << "M2\n%\n";
    return prg && ngc && tbl ? 0 : 1;
}
