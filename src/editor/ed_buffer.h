// editor/ed_buffer.h - the line editor's session record and the routines
// its files share.  One session per interactive user; the connection
// record holds it.
#pragma once

#include <string>
#include <vector>

struct object;
struct regexp;

constexpr int ED_MAXLINE = 2048;     // characters of one line, no newline
constexpr int ED_MAXCMD = 2046;      // characters of one command line
constexpr int ED_MAXFNAME = 255;     // characters of a file name
constexpr int ED_VERSION = 601;

// Option bits; the settings number is these plus the shiftwidth (low 4 bits).
constexpr int ED_NUMBER = 0x10;
constexpr int ED_LIST = 0x20;
constexpr int ED_PRINT = 0x40;
constexpr int ED_EIGHTBIT = 0x80;
constexpr int ED_AUTOINDENT = 0x100;
constexpr int ED_EXCOMPAT = 0x200;
constexpr int ED_DPRINT = 0x400;
constexpr int ED_VERBOSE = 0x800;
constexpr int ED_OPTION_BITS = 0xff0;

struct ed_line {
    std::string text;
    bool mark = false;   // set by g and v
};

struct ed_buffer {
    std::vector<ed_line> lines;   // lines[0] is the head; lines 1 .. last
    int cur = 0;                  // current line number
    int line1 = 0, line2 = 0;     // addresses of the command
    int nlines = 0;               // how many addresses were given
    std::string fname;            // no leading '/'
    bool changed = false;
    int marks[26] = {};
    regexp* last_re = nullptr;
    int flags = ED_EIGHTBIT;
    int shiftwidth = 4;
    bool appending = false;
    bool input_autoindent = false;   // autoindent for this input (A inverts)
    int leading_blanks = 0;          // carried indentation
    bool restricted = false;
    object* exit_ob = nullptr;       // holds a reference
    std::string write_fn, exit_fn;
    bool help_pending = false;
    int nonascii = 0, nullchar = 0, truncated = 0;
    bool in_global = false;
};

// Command results that become messages (ed_cmd maps them).
enum ed_result {
    ED_OK = 0, ED_ERR, ED_SEARCH_FAILED, ED_EOF, ED_BAD_DEST, ED_BAD_SUB, ED_BAD_PAT,
    ED_MARK_BAD, ED_FILE_FAILED, ED_NO_ADDR, ED_RESTRICTED, ED_ONE_ADDR, ED_SYNTAX,
    ED_BAD_LINE, ED_BAD_RANGE, ED_UNKNOWN, ED_NO_MEMORY, ED_SUB_FAILED, ED_SET_FAILED,
    ED_CHANGED, ED_QUIT, ED_SILENT_FAIL
};

// The session and user of the command being handled.
extern ed_buffer* current_ed_buffer;
extern object* current_editor;

// Output to the editing user.
void ed_out(const char* text);
void ed_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// False when LPC code called meanwhile ended the session (or the user):
// the command must stop without touching the buffer.
bool ed_alive();

inline int last_line(const ed_buffer* b) { return static_cast<int>(b->lines.size()) - 1; }

// Addresses: parses the address list at *p into line1/line2/nlines;
// ED_OK or a failure.
int ed_get_addresses(const char** p);
// The destination address of m and t (not cut to the last line; -1 when
// missing); the command's own addresses are kept.
int ed_get_destination(const char** p, int* dest);
// A pattern from *p up to the delimiter (consumed when present); sets
// last_re (an empty pattern reuses it).  Null after an error.
regexp* ed_pattern(const char** p, char delim);
// Sets the default range when no address was given and checks it.
int ed_default_range(int def1, int def2);

// The command at p (addresses already parsed); `global` while inside g/v.
int ed_command(const char** p, bool global);
int ed_global(const char** p, bool keep_matching);
int ed_substitute(const char** p);

// Printing a range; `list` shows line ends as "$".
int ed_print(int from, int to, bool list);
void ed_print_line(int n, bool list);

// Lines.
// The width of the leading blanks (a tab to the next multiple of 8), at
// most ED_MAXLINE.
int ed_blank_width(const std::string& text);
void ed_insert_after(int after, const std::string& text);
void ed_delete(int from, int to);
void ed_set_changed();

// Files.
int ed_read_file(const char* name, int after);
int ed_write_file(int from, int to, const char* name, bool append);
// The file name at *p (or the current one) after the master's checks;
// sets *out.  ED_OK or a failure (messages sent).
int ed_file_name(const char** p, bool writing, std::string* out, bool* named);

// Help and the indenter.
void ed_help(const char* topic);
void ed_help_page2();
int ed_indent();

// Ends the session of `who`: frees the buffer and calls the exit callback.
void ed_end(object* who);
