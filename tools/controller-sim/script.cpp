/*
 * Turns script text into Rule and Action values and compares received lines with a rule's line.
 * ParseScript cuts the text into lines for ParseRule, which reads the trigger and hands the
 * remainder to ParseAction; a single action can also be parsed directly. The helpers share a
 * position that moves forward through the string, so each one continues where the last stopped.
 * Failures come back as false with a message in error.
 */
#include "script.h"

#include "text_util.h"

#include <cctype>
#include <cstdlib>

namespace cordalis::sim {

namespace {

// Reads the next blank-separated word from pos on.
std::string Word(const std::string& s, std::size_t& pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
    const std::size_t b = pos;
    while (pos < s.size() && s[pos] != ' ' && s[pos] != '\t')
        ++pos;
    return s.substr(b, pos - b);
}

// Accepts a word only if strtoll consumes all of it and the value is not negative: "250" gives
// 250, while "2s", "-1" and an empty word fail. On failure ms keeps its value.
bool Milliseconds(const std::string& word, int64_t& ms)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || v < 0)
        return false;
    ms = v;
    return true;
}

// Returns 0 to 15, or -1 for anything that is not a hex digit, so callers can test the sign.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads a double-quoted text with escapes from pos on (blanks before it skipped).
bool Quoted(const std::string& s, std::size_t& pos, std::string& out, std::string& error)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
    if (pos >= s.size() || s[pos] != '"') {
        error = "expected a quoted text";
        return false;
    }
    // On success pos ends just past the closing quote, where the caller reads on.
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size()) {
            c = s[++pos];
            switch (c) {
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            // A zero byte is kept as part of the text, since std::string carries its own length.
            case '0': out += '\0'; break;
            case 'x': {
                const int hi = pos + 1 < s.size() ? HexDigit(s[pos + 1]) : -1;
                const int lo = pos + 2 < s.size() ? HexDigit(s[pos + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                // For \x41 hi is 4 and lo is 1, giving 65, the letter A. pos moves over the two
                // digits here and the loop steps on from the second.
                out += static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default: out += c; break;
            }
        } else {
            out += c;
        }
    }
    error = "unterminated quoted text";
    return false;
}

} // namespace

bool ParseAction(const std::string& text, Action& action, std::string& error)
{
    std::size_t pos = 0;
    const std::string word = Lower(Word(text, pos));
    // Only the action word is lowered; the rest keeps its case, because set passes it on as the
    // command.
    const std::string rest = Trim(text.substr(pos));
    action = Action{};
    struct Simple { const char* word; Action::Kind kind; };
    static constexpr Simple simple[] = {
        {"stop", Action::Stop}, {"error", Action::Error}, {"ok", Action::Ok},
        {"silent", Action::Silent}, {"talk", Action::Talk}, {"quit", Action::Quit},
        {"unanswered", Action::Unanswered},
    };
    for (const Simple& s : simple) {
        if (word == s.word) {
            if (!rest.empty()) {
                error = "\"" + word + "\" takes nothing after it";
                return false;
            }
            action.kind = s.kind;
            return true;
        }
    }
    if (word == "set") {
        if (rest.empty()) {
            error = "\"set\" needs a command";
            return false;
        }
        action.kind = Action::Set;
        action.text = rest;
        return true;
    }
    if (word == "start") {
        // "start" alone holds the button for the controller's press time; "start MS" for MS.
        action.kind = Action::Start;
        // Milliseconds writes only on success, so a bare "start" keeps -1, which stands for the
        // press time.
        action.ms = -1;
        if (!rest.empty() && !Milliseconds(rest, action.ms)) {
            error = "\"start\" takes milliseconds or nothing";
            return false;
        }
        return true;
    }
    if (word == "delay" || word == "hangup") {
        action.kind = word == "delay" ? Action::Delay : Action::Hangup;
        if (!Milliseconds(rest, action.ms)) {
            error = "\"" + word + "\" needs milliseconds";
            return false;
        }
        return true;
    }
    if (word == "send") {
        action.kind = Action::Send;
        // Reads from text at pos, not from rest, so that pos then shows whether anything follows
        // the closing quote.
        if (!Quoted(text, pos, action.text, error))
            return false;
        if (!Trim(text.substr(pos)).empty()) {
            error = "text after the quoted text of \"send\"";
            return false;
        }
        return true;
    }
    error = word.empty() ? "missing action" : "unknown action \"" + word + "\"";
    return false;
}

// Lets a caller that accepts both rules and bare actions choose the parser before parsing.
bool StartsRule(const std::string& text)
{
    std::size_t pos = 0;
    const std::string word = Lower(Word(text, pos));
    return word == "at" || word == "after" || word == "each";
}

bool ParseRule(const std::string& text, Rule& rule, std::string& error)
{
    // An empty error is what tells a blank or comment line from a bad one, so an old message must
    // not survive.
    error.clear();
    const std::string line = Trim(text);
    if (line.empty() || line[0] == '#')
        return false;
    std::size_t pos = 0;
    const std::string trigger = Lower(Word(line, pos));
    rule = Rule{};
    if (trigger == "at") {
        rule.kind = Rule::At;
        if (!Milliseconds(Word(line, pos), rule.atMs)) {
            error = "\"at\" needs milliseconds";
            return false;
        }
    } else if (trigger == "after" || trigger == "each") {
        rule.kind = trigger == "after" ? Rule::After : Rule::Each;
        if (!Quoted(line, pos, rule.line, error))
            return false;
        // Looks one word ahead on a copy of pos. In after "RUN" +200 stop the word is "+200", so
        // laterMs becomes 200 and pos moves past it; without a plus the word is already the
        // action, and pos stays put for ParseAction to read it.
        std::size_t next = pos;
        const std::string later = Word(line, next);
        if (!later.empty() && later[0] == '+') {
            if (!Milliseconds(later.substr(1), rule.laterMs)) {
                error = "\"+\" needs milliseconds";
                return false;
            }
            pos = next;
        }
    } else {
        error = "a rule starts with at, after or each";
        return false;
    }
    return ParseAction(line.substr(pos), rule.action, error);
}

// Adds to rules without clearing it; when a line fails, the rules read before it remain there.
bool ParseScript(const std::string& text, std::vector<Rule>& rules, std::string& error)
{
    std::size_t start = 0;
    int number = 0;
    // With <= a text that ends in a line break gets one last empty line, which ParseRule passes
    // over. At the end of the text start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        Rule rule;
        if (ParseRule(text.substr(start, end - start), rule, error))
            rules.push_back(rule);
        else if (!error.empty()) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        // CR LF counts as one break, keeping line numbers right: in "a\r\nb" end moves from 1 to 2
        // and the next line starts at 3.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return true;
}

// Only blanks and tabs at the ends are ignored; spacing inside the line must agree.
bool LineMatches(const std::string& received, const std::string& expected)
{
    return Lower(Trim(received)) == Lower(Trim(expected));
}

} // namespace cordalis::sim
