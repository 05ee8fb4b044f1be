// editor/ed_indent.cpp - "I": re-indents the whole buffer as LPC code.
//
// The code is read as a stream of tokens; a stack of open constructs,
// each with its indentation, is reduced with two priority tables (one for
// the token on the stack, one for the incoming token).  The first token
// of each line decides that line's indentation.  The buffer changes only
// when the whole text was indented.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "editor/ed_buffer.h"

namespace {

// Gives a line of code the indentation that its first token earns from the nesting around it.
// ed_indent cuts the text into tokens and passes them to indenter::feed, which reduces the stack,
// pushes the token with the indentation for what follows, and returns the token's own. Comments,
// directives and text blocks are passed over by state carried from line to line. Results collect
// in a separate vector and reach the buffer at the end, so an error part way leaves the text as it
// was. The enum values index both priority tables and must keep their order.
enum {
    TK_SEMI = 0, TK_LBRACE = 1, TK_RBRACE = 2, TK_LPAREN_COND = 3, TK_RPAREN_COND = 4,
    TK_LPAREN = 5, TK_LARRAY = 6, TK_CLOSE = 7, TK_OTHER = 8, TK_ELSE = 9, TK_IF = 10,
    TK_FOR = 11, TK_WHILE = 12, TK_DO = 13, TK_BOTTOM = 14
};

// f_prio is read for the token on the stack, g_prio for the incoming one; a higher f_prio means
// the stacked token is finished. After "if (x) y;" the ';' has 7. An "else" (6) removes ';', ')'
// and '(' but stops at the "if" (6), so it lines up with it; an ordinary word (3) removes the "if"
// as well.
const int f_prio[15] = {7, 1, 7, 1, 2, 1, 1, 6, 4, 2, 6, 7, 7, 2, 0};
const int g_prio[15] = {2, 2, 1, 7, 1, 5, 5, 1, 3, 6, 2, 2, 2, 2, 0};
constexpr size_t MAX_NESTING = 1023;

// The indentation stored here is the one for tokens that follow, which can differ from that of the
// token itself: a '{' at 0 is stored with 4 when the step is 4.
struct entry {
    int token;
    int indent;
};

struct indenter {
    std::vector<entry> stack{{TK_BOTTOM, 0}};
    int w = 4;
    int prev_token = TK_BOTTOM;
    bool failed = false;

    int top() const { return stack.back().token; }

    // Handles one token; returns the indentation it has (for the line it
    // starts).  `word` is the token's text for case/default.
    int feed(int t, int line, bool* ok) {
        // A parenthesis right after if, for or while is a condition, whose closing partner indents
        // the next statement. A call's parenthesis does not, so the two need different tokens.
        if (t == TK_LPAREN && (prev_token == TK_IF || prev_token == TK_FOR || prev_token == TK_WHILE))
            t = TK_LPAREN_COND;
        // The inner loop removes a whole construct: it goes on while the token below belongs with
        // the one just popped. The size test keeps the bottom entry, so top() is valid throughout.
        while (stack.size() > 1 && f_prio[top()] > g_prio[t]) {
            int popped;
            do {
                popped = top();
                stack.pop_back();
            } while (stack.size() > 1 && f_prio[top()] >= g_prio[popped]);
        }
        // The kind of a closing token is known only after the reduction, when its opener is on
        // top.
        if (t == TK_CLOSE && top() == TK_LPAREN_COND)
            t = TK_RPAREN_COND;
        int tp = top();
        int ind = stack.back().indent;
        // The stack already holds the step for a single statement under if, else or do. A brace
        // there takes it back, so the '{' stands under its keyword; the push below adds the step
        // again for the body.
        if (t == TK_LBRACE && (tp == TK_RPAREN_COND || tp == TK_ELSE || tp == TK_DO))
            ind -= w;
        else if (t == TK_RBRACE)
            ind -= w;
        else if (t == TK_IF && tp == TK_ELSE)
            ind -= w;
        else if (t == TK_CLOSE || t == TK_RPAREN_COND)
            ind -= w / 2;
        int push = ind;
        // Parentheses add half a step and their closers take half off. Both use the same integer
        // division, so a width of 5 gives +2 and -2 and ends where it began.
        if (t == TK_LBRACE || t == TK_RPAREN_COND || t == TK_ELSE || t == TK_DO)
            push += w;
        else if (t == TK_LPAREN_COND || t == TK_LPAREN || t == TK_LARRAY)
            push += w / 2;
        else if (t == TK_SEMI && (tp == TK_RPAREN_COND || tp == TK_ELSE))
            push -= w;
        // The bottom entry counts as well. The 0 returned is not used, since the caller stops on
        // *ok.
        if (stack.size() > MAX_NESTING) {
            ed_printf("Nesting too deep in line %d\n", line);
            *ok = false;
            return 0;
        }
        stack.push_back({t, push});
        prev_token = t;
        return ind;
    }
};

int keyword(const std::string& word) {
    if (word == "else")
        return TK_ELSE;
    if (word == "if")
        return TK_IF;
    if (word == "for")
        return TK_FOR;
    if (word == "while")
        return TK_WHILE;
    if (word == "do")
        return TK_DO;
    return TK_OTHER;
}

// The cast is needed because std::isalnum is undefined for negative values, which a plain char
// above 127 can have.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

int ed_indent() {
    ed_buffer* b = current_ed_buffer;
    ed_out("Indenting entire code...\n");
    indenter ind;
    ind.w = b->shiftwidth;
    std::vector<std::string> out;
    bool in_comment = false, continued_directive = false;
    std::string block_marker;
    bool ok = true;
    for (int n = 1; n <= last_line(b) && ok; n++) {
        const std::string& text = b->lines[static_cast<size_t>(n)].text;
        out.push_back(text);
        if (!block_marker.empty()) {
            // The closing line of a text block is kept as it is too, and what follows the marker
            // on it is not read as tokens.
            if (text.compare(0, block_marker.size(), block_marker) == 0)
                block_marker.clear();
            continue;
        }
        size_t start = text.find_first_not_of(" \t");
        if (continued_directive) {
            continued_directive = !text.empty() && text.back() == '\\';
            continue;
        }
        // This must come before text[start] is read. Lines of blanks alone become empty, except
        // inside a comment.
        if (start == std::string::npos) {
            if (!in_comment)
                out.back().clear();
            continue;
        }
        if (text[start] == '#' && !in_comment) {
            continued_directive = text.back() == '\\';
            continue;
        }
        bool first = !in_comment;   // a line that starts inside a comment keeps its place
        int line_indent = 0;
        bool reindent = false;
        size_t i = start;
        while (i < text.size() && ok) {
            char c = text[i];
            if (in_comment) {
                size_t end = text.find("*/", i);
                if (end == std::string::npos) {
                    i = text.size();
                    break;
                }
                in_comment = false;
                i = end + 2;
                continue;
            }
            if (c == ' ' || c == '\t') {
                i++;
                continue;
            }
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
                break;
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                in_comment = true;
                i += 2;
                continue;
            }
            int t;
            std::string word;
            if (c == '"' || c == '\'') {
                size_t j = i + 1;
                // A backslash skips the next character, so j can pass the end of the text; hence
                // the >= test below. A string must close on its own line.
                while (j < text.size() && text[j] != c)
                    j += text[j] == '\\' ? 2 : 1;
                if (j >= text.size()) {
                    ed_printf("Unterminated string in line %d\n", n);
                    ok = false;
                    break;
                }
                i = j + 1;
                t = TK_OTHER;
            } else if (c == '@') {
                size_t j = i + 1;
                // '@' or '@@' with a word opens a text block from the next line up to a line that
                // begins with that word. Without a word no block opens, but the rest of this line
                // is still skipped.
                if (j < text.size() && text[j] == '@')
                    j++;
                size_t k = j;
                while (k < text.size() && word_char(text[k]))
                    k++;
                if (k > j)
                    block_marker = text.substr(j, k - j);
                i = text.size();
                t = TK_OTHER;
            } else if (word_char(c)) {
                size_t j = i;
                while (j < text.size() && word_char(text[j]))
                    j++;
                word = text.substr(i, j - i);
                i = j;
                t = keyword(word);
            } else {
                char d = i + 1 < text.size() ? text[i + 1] : '\0';
                i++;
                // Two-character brackets such as "({" and "})" are one token, so they add one
                // nesting level and one half step, not two.
                if (c == '(' && (d == '{' || d == '[' || d == ':')) {
                    t = TK_LARRAY;
                    i++;
                } else if ((c == '}' || c == ']' || c == ':') && d == ')') {
                    t = TK_CLOSE;
                    i++;
                } else if (c == '(' || c == '[') {
                    t = TK_LPAREN;
                } else if (c == ')' || c == ']') {
                    t = TK_CLOSE;
                } else if (c == '{') {
                    t = TK_LBRACE;
                } else if (c == '}') {
                    t = TK_RBRACE;
                } else if (c == ';') {
                    t = TK_SEMI;
                } else {
                    t = TK_OTHER;
                }
            }
            int at = ind.feed(t, n, &ok);
            if (first) {
                first = false;
                reindent = true;
                line_indent = at;
                // The label itself is now on top, so the entry below it is its surroundings.
                // Directly inside a brace the label goes one step left: with statements at 4 it
                // stands at 0. The stack is not changed, so the statements after it stay at 4.
                if ((word == "case" || word == "default") && ind.stack.size() >= 2 &&
                    ind.stack[ind.stack.size() - 2].token == TK_LBRACE)
                    line_indent -= ind.w;
            }
        }
        if (!ok)
            break;
        if (reindent) {
            // An unmatched '}' at the outermost level gives minus one step; cast to size_t that
            // would be a huge length.
            if (line_indent < 0)
                line_indent = 0;
            std::string shifted(static_cast<size_t>(line_indent), ' ');
            shifted += text.substr(start);
            if (shifted.size() > ED_MAXLINE - 1) {
                ed_printf("Result of shift would be too long, line %d\n", n);
                ok = false;
                break;
            }
            out.back() = shifted;
        }
    }
    if (!ok) {
        ed_out("Indentation halted.\n");
        // The messages are already out; another result would make ed_cmd print a second one.
        return ED_OK;
    }
    bool changed = false;
    for (size_t k = 0; k < out.size(); k++) {
        std::string& line = b->lines[k + 1].text;
        if (line != out[k]) {
            line = out[k];
            changed = true;
        }
    }
    if (changed)
        ed_set_changed();
    ed_out("Indentation complete.\n");
    return ED_OK;
}
