// compiler/preprocess_include.cpp - #include, the include directories and
// the line segments that map absolute lines back to files.
//
// Paths are relative to the mudlib root, which is the working directory of
// the driver.  An open include keeps the including file's input, line,
// name and file number on the include stack; its own lines continue the
// compilation's absolute line count (current_line_base).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/lex.h"
#include "compiler/lex_input.h"
#include "compiler/compile_file.h"
#include "compiler/icode.h"
#include "compiler/preprocess.h"
#include "compiler/preprocess_internal.h"
#include "base/fatal.h"
#include "base/xalloc.h"

char** inc_list;
int inc_list_size;

constexpr int MAX_INCLUDE_DEPTH = 31;
constexpr size_t MAX_INCLUDE_NAME = 924;

namespace {

struct include_frame {
    lex_source* outer;      // the including file's input
    int fd;                 // the included file's descriptor
    int line;               // the including file's current_line at the #include
    int resume_line;        // its current_line when it resumes
    char* file;             // the including file's name
    int file_id;            // its file number
};

std::vector<include_frame> include_stack;

// Reports an include error; errors of the global include file are fatal
// and carry no error context.
void include_error(const char* msg, bool global) {
    if (!global) {
        yyerror(msg);
        return;
    }
    int saved = pragmas;
    pragmas &= ~PRAGMA_ERROR_CONTEXT;
    lexerror(msg);
    pragmas = saved;
}

// Resolves `name` against the directory of the file being read.  Returns
// false when a "../" climbs above the mudlib root.
bool resolve_relative(const char* name, std::string* out) {
    std::vector<std::string> parts;
    std::string path;
    if (name[0] != '/') {
        const char* file = current_file ? current_file : "";
        const char* slash = std::strrchr(file, '/');
        if (slash) path.assign(file, static_cast<size_t>(slash - file) + 1);
    }
    path += name;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part.empty() || part == ".") {
            // Repeated "/" count as one; "./" is dropped.
        } else if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
        i = j + 1;
    }
    out->clear();
    for (size_t k = 0; k < parts.size(); k++) {
        if (k) *out += '/';
        *out += parts[k];
    }
    return !out->empty();
}

int open_source(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    // Only plain files are sources: a directory or a device is not.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

char* copy_cstring(const std::string& s) {
    char* p = static_cast<char*>(xalloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void close_segment() {
    int lines = current_line - current_line_saved;
    if (lines > 0) save_file_info(current_file_id, lines);
}

}  // namespace

void handle_include(const char* arg, bool global) {
    std::string text(arg);
    // A macro naming the file may stand instead of the name.
    for (int guard = 0; !text.empty() && text[0] != '"' && text[0] != '<'; guard++) {
        std::string word;
        size_t i = 0;
        while (i < text.size() && is_ident_char(static_cast<unsigned char>(text[i]))) word += text[i++];
        macro_defn* m = word.empty() || guard > 100 ? nullptr : lookup_define(word.c_str());
        if (!m || m->nargs >= 0) {
            include_error("Missing leading \" or < in #include", global);
            return;
        }
        const char* body = m->body;
        while (is_blank(static_cast<unsigned char>(*body))) body++;
        text = body;
    }
    if (text.empty()) {
        include_error("Missing leading \" or < in #include", global);
        return;
    }
    char close_char = text[0] == '"' ? '"' : '>';
    size_t end = text.find(close_char, 1);
    if (end == std::string::npos) {
        include_error("Missing trailing \" or > in #include", global);
        return;
    }
    std::string name = text.substr(1, end - 1);
    if (name.size() > MAX_INCLUDE_NAME) {
        include_error("Include name too long.", global);
        return;
    }
    if (static_cast<int>(include_stack.size()) >= MAX_INCLUDE_DEPTH) {
        include_error("Maximum include depth exceeded.", global);
        return;
    }
    std::string path;
    int fd = -1;
    if (close_char == '"' && resolve_relative(name.c_str(), &path)) fd = open_source(path);
    if (fd < 0 && name.find("..") == std::string::npos) {
        size_t skip = name.find_first_not_of('/');
        std::string rest = skip == std::string::npos ? std::string() : name.substr(skip);
        for (int i = 0; i < inc_list_size && fd < 0 && !rest.empty(); i++) {
            path = inc_list[i][0] ? std::string(inc_list[i]) + "/" + rest : rest;
            fd = open_source(path);
        }
    }
    if (fd < 0) {
        std::string msg = "Cannot #include " + name;
        include_error(msg.c_str(), global);
        return;
    }
    // The global include file stands in front of line 1 as if line 0 held
    // its #include: no line of the main file is used up by it.
    int at_line = global ? current_line - 1 : current_line;
    int lines = at_line - current_line_saved;
    if (lines > 0) save_file_info(current_file_id, lines);
    include_frame f;
    f.fd = fd;
    f.line = at_line;
    f.resume_line = current_line;
    f.file = current_file;
    f.file_id = current_file_id;
    f.outer = lex_open_source(fd);
    include_stack.push_back(f);
    current_line_base += at_line;
    current_line = 1;
    current_line_saved = 0;
    current_file = copy_cstring(path);
    current_file_id = add_program_file(current_file, false);
}

bool end_include() {
    if (include_stack.empty()) return false;
    include_frame f = include_stack.back();
    include_stack.pop_back();
    close_segment();
    int end_absolute = current_line_base + current_line;
    ::close(f.fd);
    lex_close_source(f.outer);
    std::free(current_file);
    current_file = f.file;
    current_file_id = f.file_id;
    current_line_base = end_absolute - f.line;
    current_line = f.resume_line;
    current_line_saved = f.line;
    return true;
}

void close_all_includes() {
    while (!include_stack.empty()) {
        include_frame f = include_stack.back();
        include_stack.pop_back();
        ::close(f.fd);
        lex_close_source(f.outer);
        std::free(current_file);
        current_file = f.file;
        current_file_id = f.file_id;
        current_line = f.resume_line;
    }
}

const char* main_file_name() {
    if (!include_stack.empty()) return include_stack.front().file;
    return current_file;
}

void set_inc_list(const char* dirs) {
    if (!dirs || !*dirs) {
        std::fprintf(stderr, "The config string 'include dirs' must bet set.\n");
        std::fprintf(stderr, "It should contain a list of all directories to be searched\n");
        std::fprintf(stderr, "for include files, separated by a ':'.\n");
        stop_driver(-1);
    }
    free_inc_list();
    std::vector<std::string> list;
    std::string all(dirs);
    size_t i = 0;
    for (;;) {
        size_t j = all.find(':', i);
        std::string dir = all.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!dir.empty() && dir[0] == '/') dir.erase(0, 1);
        if (dir.find("..") != std::string::npos) {
            std::fprintf(stderr, "'include dirs' must give paths without any '..'\n");
            stop_driver(-1);
        }
        list.push_back(dir);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    inc_list_size = static_cast<int>(list.size());
    inc_list = static_cast<char**>(xalloc(sizeof(char*) * list.size()));
    for (size_t k = 0; k < list.size(); k++) inc_list[k] = copy_cstring(list[k]);
}

void free_inc_list() {
    for (int i = 0; i < inc_list_size; i++) std::free(inc_list[i]);
    std::free(inc_list);
    inc_list = nullptr;
    inc_list_size = 0;
}
