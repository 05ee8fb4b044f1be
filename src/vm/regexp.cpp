// vm/regexp.cpp - the regular-expression engine: compiler, matcher and
// substitution.
//
// A pattern is first read into tokens (a byte that is literal or special),
// then parsed by recursive descent into a node program: a start marker and
// nodes of one opcode byte, a 2-byte offset to the next node (high byte
// first, 0 for none, backwards for BACK) and an operand.  Parsing recurses
// only into groups, and there are at most nine of those.
//
// The matcher does not recurse: it runs the node program with an explicit
// stack of choice points (untried alternatives, shorter repetitions) and a
// trail of register changes to undo on backtracking, so a long subject
// cannot exhaust the C++ stack.  Every step is charged to the evaluation
// budget, which bounds exponential patterns such as (a+)+$.
#include "vm/regexp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/error.h"
#include "vm/interpret.h"

int regexp_user = 0;
const char* regexp_error = nullptr;

namespace {

// Node opcodes.
enum : uint8_t {
    END = 0,         // end of the program: a match
    BOL = 1,         // start of the subject
    EOL = 2,         // end of the subject
    ANY = 3,         // any byte but the terminating zero
    ANYOF = 4,       // any byte of the zero-terminated operand
    ANYBUT = 5,      // any byte not in the operand (and not the zero)
    BRANCH = 6,      // one alternative; the operand is its sub-program
    BACK = 7,        // loop back: the offset points backwards
    EXACTLY = 8,     // the zero-terminated literal operand
    NOTHING = 9,     // matches the empty string
    STAR = 10,       // greedy repetition of a one-byte operand, 0 or more
    PLUS = 11,       // the same, 1 or more
    WORDSTART = 12,
    WORDEND = 13,
    OPEN = 20,       // OPEN + n: start of group n (1 .. 9)
    CLOSE = 30,      // CLOSE + n: end of group n
};

constexpr uint8_t MAGIC = 0234;           // the start marker of a program
constexpr size_t MAX_PROGRAM = 32766;     // offsets are 16 bits
constexpr size_t NODE = 3;                // opcode and offset

// What an atom or piece can match, for the checks and hints of the parse.
constexpr int HASWIDTH = 1;   // never matches the empty string
constexpr int SIMPLE = 2;     // matches exactly one byte: STAR/PLUS operand
constexpr int WORST = 0;

// Matcher steps per unit of evaluation cost.  A step (one node tried, one
// backtrack) is a fraction of the work of an interpreted instruction, and
// at this rate a linear match over a subject at the length limit fits in a
// usual budget while exponential backtracking still meets its end.
constexpr int64_t STEPS_PER_COST = 4;
// The matcher charges this many steps at a time to the evaluation budget.
constexpr int64_t CHARGE_BATCH = 1024;
// Choice points beyond this many mean a pattern and subject that no budget
// could finish; the match is abandoned with an error.
constexpr size_t MAX_CHOICES = size_t(1) << 21;

inline uint8_t op_of(const uint8_t* p) { return p[0]; }
inline const uint8_t* operand_of(const uint8_t* p) { return p + NODE; }
inline const uint8_t* next_of(const uint8_t* p) {
    unsigned off = (unsigned(p[1]) << 8) | p[2];
    if (off == 0) return nullptr;
    return op_of(p) == BACK ? p - off : p + off;
}

inline bool is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// ---------------------------------------------------------------------------
// The compiler.

// Token: a byte, with these marks.
constexpr int TK_SPECIAL = 0x100;   // an operator, not a literal byte
constexpr int TK_ESCAPED = 0x200;   // a literal written with a backslash
constexpr int TK_END = -1;

inline int special(int c) { return TK_SPECIAL | c; }

// Raised inside regcomp only, with a message of the engine's list.
struct regcomp_failure {
    const char* message;
};

[[noreturn]] void fail(const char* message) { throw regcomp_failure{message}; }

struct compiler {
    std::vector<int> tok;
    size_t at = 0;
    std::vector<uint8_t> code;
    int npar = 1;
    bool repeated = false;   // the pattern holds a *, + or ?

    int peek(size_t ahead = 0) const { return at + ahead < tok.size() ? tok[at + ahead] : TK_END; }
    int take() { return at < tok.size() ? tok[at++] : TK_END; }

    size_t node(uint8_t op) {
        size_t p = code.size();
        if (p + NODE > MAX_PROGRAM) fail("regexp too big\n");
        code.push_back(op);
        code.push_back(0);
        code.push_back(0);
        return p;
    }
    void byte(uint8_t c) {
        if (code.size() + 1 > MAX_PROGRAM) fail("regexp too big\n");
        code.push_back(c);
    }
    // Puts a node in front of the operand that starts at p.
    void insert(uint8_t op, size_t p) {
        if (code.size() + NODE > MAX_PROGRAM) fail("regexp too big\n");
        uint8_t n[NODE] = {op, 0, 0};
        code.insert(code.begin() + (std::ptrdiff_t)p, n, n + NODE);
    }
    long next_pos(size_t p) const {
        unsigned off = (unsigned(code[p + 1]) << 8) | code[p + 2];
        if (off == 0) return -1;
        return code[p] == BACK ? long(p) - long(off) : long(p + off);
    }
    // Links the last node of the chain starting at p to val.
    void tail(size_t p, size_t val) {
        for (long n; (n = next_pos(p)) >= 0;) p = size_t(n);
        size_t off = code[p] == BACK ? p - val : val - p;
        code[p + 1] = uint8_t(off >> 8);
        code[p + 2] = uint8_t(off);
    }
    // tail() on the operand of a BRANCH; nothing for other nodes.
    void operand_tail(size_t p, size_t val) {
        if (code[p] == BRANCH) tail(p + NODE, val);
    }

    size_t reg(bool paren, int* flags);
    size_t branch(int* flags);
    size_t piece(int* flags);
    size_t atom(int* flags);
    size_t bracket();
};

bool is_repeat(int t) { return t == special('*') || t == special('+') || t == special('?'); }

void tokenize(compiler& c, const char* pattern, bool excompat) {
    for (const unsigned char* p = (const unsigned char*)pattern; *p; p++) {
        int ch = *p;
        if (ch == '\\') {
            int n = *++p;
            switch (n) {
            case 0:
                fail("Regular expression cannot end with '\\'.  Use \"\\\\\".\n");
            case '(':
            case ')':
                c.tok.push_back(excompat ? special(n) : (n | TK_ESCAPED));
                break;
            case '<':
            case '>':
                c.tok.push_back(special(n));
                break;
            case 'b':
                c.tok.push_back('\b' | TK_ESCAPED);
                break;
            case 'r':
                c.tok.push_back('\r' | TK_ESCAPED);
                break;
            case 't':
                c.tok.push_back('\t' | TK_ESCAPED);
                break;
            case '{':
            case '}':
                fail("sorry, unimplemented operator\n");
            default:
                c.tok.push_back(n | TK_ESCAPED);
                break;
            }
            continue;
        }
        switch (ch) {
        case '.': case '^': case '$': case '[': case ']':
        case '*': case '+': case '?': case '|':
            c.tok.push_back(special(ch));
            break;
        case '(':
        case ')':
            c.tok.push_back(excompat ? ch : special(ch));
            break;
        default:
            c.tok.push_back(ch);
            break;
        }
    }
}

// The expression (paren: a group, whose "(" was taken) up to its end.
size_t compiler::reg(bool paren, int* flags) {
    *flags = HASWIDTH;
    int parno = 0;
    long ret = -1;
    if (paren) {
        if (npar >= NSUBEXP) fail("too many ()\n");
        parno = npar++;
        ret = (long)node(uint8_t(OPEN + parno));
    }
    int f;
    size_t br = branch(&f);
    if (ret >= 0)
        tail(size_t(ret), br);
    else
        ret = (long)br;
    if (!(f & HASWIDTH)) *flags &= ~HASWIDTH;
    while (peek() == special('|')) {
        take();
        br = branch(&f);
        tail(size_t(ret), br);
        if (!(f & HASWIDTH)) *flags &= ~HASWIDTH;
    }
    size_t ender = node(paren ? uint8_t(CLOSE + parno) : uint8_t(END));
    tail(size_t(ret), ender);
    for (long b = ret; b >= 0; b = next_pos(size_t(b))) operand_tail(size_t(b), ender);
    if (paren) {
        if (take() != special(')')) fail("unmatched ()\n");
    } else if (peek() != TK_END) {
        fail(peek() == special(')') ? "unmatched ()\n" : "junk on end\n");
    }
    return size_t(ret);
}

// One alternative: a BRANCH node and its pieces.
size_t compiler::branch(int* flags) {
    *flags = WORST;
    size_t ret = node(BRANCH);
    long chain = -1;
    for (int t = peek(); t != TK_END && t != special('|') && t != special(')'); t = peek()) {
        int f;
        size_t latest = piece(&f);
        *flags |= f & HASWIDTH;
        if (chain >= 0) tail(size_t(chain), latest);
        chain = (long)latest;
    }
    if (chain < 0) node(NOTHING);
    return ret;
}

// An atom and the repetition after it.  x* and x+ of an operand longer than
// one byte become loops of BRANCH and BACK; x? is (x|).
size_t compiler::piece(int* flags) {
    int f;
    size_t ret = atom(&f);
    int t = peek();
    if (!is_repeat(t)) {
        *flags = f;
        return ret;
    }
    int op = t & 0xff;
    if (!(f & HASWIDTH) && op != '?') fail("*+ operand could be empty\n");
    *flags = op == '+' ? (WORST | HASWIDTH) : WORST;
    repeated = true;
    if (op == '*' && (f & SIMPLE)) {
        insert(STAR, ret);
    } else if (op == '*') {
        insert(BRANCH, ret);                 // either x, then back to the BRANCH
        operand_tail(ret, node(BACK));
        operand_tail(ret, ret);
        tail(ret, node(BRANCH));             // or nothing
        tail(ret, node(NOTHING));
    } else if (op == '+' && (f & SIMPLE)) {
        insert(PLUS, ret);
    } else if (op == '+') {
        size_t next = node(BRANCH);          // x, then either back to x
        tail(ret, next);
        tail(node(BACK), ret);
        tail(next, node(BRANCH));            // or on
        tail(ret, node(NOTHING));
    } else {
        insert(BRANCH, ret);                 // either x
        tail(ret, node(BRANCH));             // or nothing
        size_t next = node(NOTHING);
        tail(ret, next);
        operand_tail(ret, next);
    }
    take();
    if (is_repeat(peek())) fail("nested *?+\n");
    return ret;
}

size_t compiler::atom(int* flags) {
    *flags = WORST;
    int t = take();
    if (t & TK_SPECIAL) {
        switch (t & 0xff) {
        case '^':
            return node(BOL);
        case '$':
            return node(EOL);
        case '<':
            return node(WORDSTART);
        case '>':
            return node(WORDEND);
        case '.':
            *flags |= HASWIDTH | SIMPLE;
            return node(ANY);
        case '[':
            *flags |= HASWIDTH | SIMPLE;
            return bracket();
        case '(': {
            int f;
            size_t ret = reg(true, &f);
            *flags |= f & HASWIDTH;
            return ret;
        }
        case '*':
            fail("* follows nothing\n");
        case '+':
            fail("+ follows nothing\n");
        case '?':
            fail("? follows nothing\n");
        case ']':
            fail("unexpected ]\n");
        default:   // "|" and ")" end a branch before an atom is read
            fail("internal urp\n");
        }
    }
    // A run of literal bytes; before a repetition only its last byte is the
    // repeated atom, so the run stops short of it.
    auto literal = [](int tk) { return tk >= 0 && !(tk & TK_SPECIAL); };
    size_t len = 1;   // t and the literals after it
    while (literal(peek(len - 1))) len++;
    if (len > 1 && is_repeat(peek(len - 1))) len--;
    size_t ret = node(EXACTLY);
    byte(uint8_t(t));
    for (size_t i = 1; i < len; i++) byte(uint8_t(take()));
    byte(0);
    *flags |= HASWIDTH;
    if (len == 1) *flags |= SIMPLE;
    return ret;
}

// A set after its "[": members written out in ascending order.
size_t compiler::bracket() {
    size_t ret = node(peek() == special('^') ? ANYBUT : ANYOF);
    if (peek() == special('^')) take();
    bool member[256] = {};
    // A "]" or "-" first is a member.
    if ((peek() & 0xff) == ']' || peek() == '-') member[take() & 0xff] = true;
    while (peek() != special(']')) {
        int t = take();
        if (t == TK_END) fail("unmatched []\n");
        int lo = t & 0xff;
        if (peek() == '-' && peek(1) != TK_END && peek(1) != special(']')) {
            take();
            int hi = take() & 0xff;
            if (hi < lo) fail("invalid [] range\n");
            for (int c = lo; c <= hi; c++) member[c] = true;
        } else {
            member[lo] = true;
        }
    }
    take();
    for (int c = 1; c < 256; c++)
        if (member[c]) byte(uint8_t(c));
    byte(0);
    return ret;
}

}  // namespace

regexp* regcomp(const char* pattern, int excompat) {
    if (!pattern) {
        regexp_error = "NULL argument\n";
        return nullptr;
    }
    compiler c;
    try {
        tokenize(c, pattern, excompat != 0);
        c.byte(MAGIC);
        int flags;
        c.reg(false, &flags);
    } catch (const regcomp_failure& f) {
        regexp_error = f.message;
        return nullptr;
    }
    size_t size = c.code.size();
    regexp* r = (regexp*)std::malloc(sizeof(regexp) + size);
    if (!r) {
        regexp_error = "out of space\n";
        return nullptr;
    }
    for (int i = 0; i < NSUBEXP; i++) r->startp[i] = r->endp[i] = nullptr;
    r->progsize = (int)size;
    std::memcpy(r->program, c.code.data(), size);

    // Hints.  With a single top-level alternative: its first node may give
    // the first byte of every match or the start anchor, and its literal
    // nodes are all required, the longest of them checked before matching.
    r->regstart = 0;
    r->reganch = 0;
    r->regmust = nullptr;
    r->regmlen = 0;
    const uint8_t* scan = (const uint8_t*)r->program + 1;
    if (next_of(scan) && op_of(next_of(scan)) == END) {
        scan = operand_of(scan);
        if (op_of(scan) == EXACTLY)
            r->regstart = (char)*operand_of(scan);
        else if (op_of(scan) == BOL)
            r->reganch = 1;
        if (c.repeated) {
            const uint8_t* longest = nullptr;
            size_t len = 0;
            for (; scan; scan = next_of(scan)) {
                if (op_of(scan) != EXACTLY) continue;
                size_t n = std::strlen((const char*)operand_of(scan));
                if (n >= len) {
                    longest = operand_of(scan);
                    len = n;
                }
            }
            if (longest) {
                r->regmust = (const char*)longest;
                r->regmlen = (int)len;
            }
        }
    }
    return r;
}

void regfree(regexp* prog) { std::free(prog); }

// ---------------------------------------------------------------------------
// The matcher.

namespace {

struct matcher {
    const char* bol;                  // the subject's first byte
    const char* startp[NSUBEXP];
    const char* endp[NSUBEXP];

    // A register change, undone when the match backtracks past it.
    struct undo {
        const char** slot;
        const char* old;
    };
    std::vector<undo> trail;

    // A place to resume after a failure.
    struct choice {
        const uint8_t* node;   // BRANCH: the next alternative; STAR/PLUS: the node
        const char* input;     // where that attempt starts
        size_t trail;          // trail length to restore
        long count;            // STAR/PLUS: repetitions still to try, down to min
        long min;
        int nextch;            // STAR/PLUS: byte that must follow, or -1
    };
    std::vector<choice> stack;

    int64_t pending = 0;   // steps not yet charged

    void step(int64_t n = 1) {
        pending += n;
        if (pending >= CHARGE_BATCH) {
            int64_t p = pending;
            pending = 0;
            charge_eval_cost(p / STEPS_PER_COST);
        }
    }

    void set(const char** slot, const char* value) {
        trail.push_back({slot, *slot});
        *slot = value;
    }

    long repeat(const uint8_t* p, const char* input) const;
    const char* run(const uint8_t* prog, const char* input);
    bool resume_repeat(choice& cp, const uint8_t*& scan, const char*& input);
};

// How many times the one-byte operand p matches from input on.
long matcher::repeat(const uint8_t* p, const char* input) const {
    const unsigned char* s = (const unsigned char*)input;
    const unsigned char* opnd = operand_of(p);
    const unsigned char* q = s;
    switch (op_of(p)) {
    case ANY:
        while (*q) q++;
        break;
    case EXACTLY:
        while (*q && *q == *opnd) q++;
        break;
    case ANYOF:
        while (*q && std::strchr((const char*)opnd, *q)) q++;
        break;
    case ANYBUT:
        while (*q && !std::strchr((const char*)opnd, *q)) q++;
        break;
    default:
        break;
    }
    return long(q - s);
}

// Takes the longest repetition still untried of a STAR/PLUS choice point;
// false when none is left.
bool matcher::resume_repeat(choice& cp, const uint8_t*& scan, const char*& input) {
    while (cp.count >= cp.min) {
        long n = cp.count--;
        step();
        if (cp.nextch < 0 || (unsigned char)cp.input[n] == cp.nextch) {
            input = cp.input + n;
            scan = next_of(cp.node);
            return true;
        }
    }
    return false;
}

// Matches the program from input; returns the end of the match or null.
const char* matcher::run(const uint8_t* scan, const char* input) {
    trail.clear();
    stack.clear();
    for (;;) {
        step();
        bool ok = true;
        if (!scan) {
            regexp_error = "corrupted pointers\n";
            return nullptr;
        }
        const uint8_t* next = next_of(scan);
        unsigned char ch = (unsigned char)*input;
        switch (op_of(scan)) {
        case BOL:
            ok = input == bol;
            break;
        case EOL:
            ok = ch == 0;
            break;
        case WORDSTART:
            ok = input == bol || (!is_word_byte((unsigned char)input[-1]) && is_word_byte(ch));
            break;
        case WORDEND:
            ok = ch == 0 || (input != bol && is_word_byte((unsigned char)input[-1]) && !is_word_byte(ch));
            break;
        case ANY:
            ok = ch != 0;
            if (ok) input++;
            break;
        case EXACTLY: {
            const char* lit = (const char*)operand_of(scan);
            size_t n = std::strlen(lit);
            ok = *lit == *input && std::strncmp(lit, input, n) == 0;
            if (ok) input += n;
            break;
        }
        case ANYOF:
        case ANYBUT:
            ok = ch != 0 && (std::strchr((const char*)operand_of(scan), ch) != nullptr) == (op_of(scan) == ANYOF);
            if (ok) input++;
            break;
        case NOTHING:
        case BACK:
            break;
        case BRANCH:
            if (next && op_of(next) == BRANCH) {
                if (stack.size() >= MAX_CHOICES)
                    error("Regular expression needs too much backtracking.\n");
                stack.push_back({next, input, trail.size(), 0, 0, -1});
            }
            next = operand_of(scan);
            break;
        case STAR:
        case PLUS: {
            long min = op_of(scan) == STAR ? 0 : 1;
            long count = repeat(operand_of(scan), input);
            step(count >> 4);
            int nextch = next && op_of(next) == EXACTLY ? *operand_of(next) : -1;
            choice cp{scan, input, trail.size(), count, min, nextch};
            if (resume_repeat(cp, next, input)) {
                if (cp.count >= cp.min) {
                    if (stack.size() >= MAX_CHOICES)
                        error("Regular expression needs too much backtracking.\n");
                    stack.push_back(cp);
                }
            } else {
                ok = false;
            }
            break;
        }
        case END:
            return input;
        default: {
            int op = op_of(scan);
            if (op > OPEN && op < OPEN + NSUBEXP)
                set(&startp[op - OPEN], input);
            else if (op > CLOSE && op < CLOSE + NSUBEXP)
                set(&endp[op - CLOSE], input);
            else {
                regexp_error = "memory corruption\n";
                return nullptr;
            }
            break;
        }
        }
        if (ok) {
            scan = next;
            continue;
        }
        // Backtrack to the newest choice point that still has a way on.
        for (;;) {
            if (stack.empty()) return nullptr;
            choice& cp = stack.back();
            while (trail.size() > cp.trail) {
                *trail.back().slot = trail.back().old;
                trail.pop_back();
            }
            step();
            if (op_of(cp.node) == BRANCH) {
                const uint8_t* alt = cp.node;
                input = cp.input;
                scan = operand_of(alt);
                const uint8_t* after = next_of(alt);
                if (after && op_of(after) == BRANCH)
                    cp.node = after;
                else
                    stack.pop_back();
                break;
            }
            if (resume_repeat(cp, scan, input)) {
                if (cp.count < cp.min) stack.pop_back();
                break;
            }
            stack.pop_back();
        }
    }
}

// Tries the expression at each start position of the subject (only at the
// first with here_only); fills the registers of prog on a match.
int match(regexp* prog, const char* subject, bool here_only) {
    if (!prog || !subject) {
        regexp_error = "NULL parameter\n";
        return 0;
    }
    const uint8_t* program = (const uint8_t*)prog->program;
    if (prog->progsize < 1 || program[0] != MAGIC) {
        regexp_error = "corrupted program\n";
        return 0;
    }
    if (prog->regmust && !std::strstr(subject, prog->regmust)) return 0;

    matcher m;
    m.bol = subject;
    // A single top-level alternative needs no choice point: start at its
    // operand.
    const uint8_t* first = program + 1;
    const uint8_t* after = next_of(first);
    if (after && op_of(after) == END) first = operand_of(first);
    auto attempt = [&](const char* at) {
        for (int i = 0; i < NSUBEXP; i++) m.startp[i] = m.endp[i] = nullptr;
        const char* end = m.run(first, at);
        if (!end) return false;
        for (int i = 1; i < NSUBEXP; i++) {
            // A group whose end was never reached took no part.
            prog->startp[i] = m.endp[i] ? m.startp[i] : nullptr;
            prog->endp[i] = m.startp[i] ? m.endp[i] : nullptr;
        }
        prog->startp[0] = at;
        prog->endp[0] = end;
        return true;
    };
    int found = 0;
    if (here_only) {
        found = attempt(subject);
    } else if (prog->reganch) {
        found = attempt(subject);
    } else if (prog->regstart) {
        for (const char* s = subject; (s = std::strchr(s, prog->regstart)) != nullptr; s++) {
            if (attempt(s)) {
                found = 1;
                break;
            }
        }
    } else {
        const char* s = subject;
        do {
            if (attempt(s)) {
                found = 1;
                break;
            }
        } while (*s++);
    }
    if (m.pending) charge_eval_cost(m.pending / STEPS_PER_COST);
    return found;
}

}  // namespace

int regexec(regexp* prog, const char* subject) { return match(prog, subject, false); }

int regexec_here(regexp* prog, const char* subject) { return match(prog, subject, true); }

char* regsub(regexp* prog, const char* source, char* dest, int room) {
    if (!prog || !source || !dest) {
        regexp_error = "NULL parm to regsub\n";
        return nullptr;
    }
    if (prog->progsize < 1 || (uint8_t)prog->program[0] != MAGIC) {
        regexp_error = "damaged regexp fed to regsub\n";
        return nullptr;
    }
    char* d = dest;
    char* limit = dest + (room > 0 ? room : 0);   // one past the last usable byte
    for (const char* s = source; *s;) {
        char c = *s++;
        int no = -1;
        if (c == '&') {
            no = 0;
        } else if (c == '\\' && *s >= '0' && *s <= '9') {
            no = *s++ - '0';
        } else if (c == '\\' && (*s == '\\' || *s == '&')) {
            c = *s++;
        }
        if (no < 0) {
            if (d + 1 >= limit) {
                regexp_error = "line too long\n";
                return nullptr;
            }
            *d++ = c;
            continue;
        }
        const char* a = prog->startp[no];
        const char* b = prog->endp[no];
        if (!a || !b || b < a) continue;
        size_t n = size_t(b - a);
        if (n >= size_t(limit - d)) {
            regexp_error = "line too long\n";
            return nullptr;
        }
        if (std::memchr(a, 0, n)) {
            regexp_error = "damaged match string\n";
            return nullptr;
        }
        std::memcpy(d, a, n);
        d += n;
    }
    if (d >= limit) {
        regexp_error = "line too long\n";
        return nullptr;
    }
    *d = 0;
    return d;
}
