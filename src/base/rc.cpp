// base/rc.cpp - reading the configuration file.
//
// The file is read once into one text of its meaningful lines (comments
// and empty lines dropped, every line ending in a newline, the text
// starting with one), and each key is then looked up in that text with a
// small matcher that follows the rules of the standard formatted-input
// scanner, kept within one line: a value never runs on into the next line.
#include "base/rc.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "base/limits.h"
#include "base/xalloc.h"
#include "os/dir.h"
#include "base/fatal.h"

char* config_str[NUM_CONFIG_STRS];
int config_int[NUM_CONFIG_INTS];
int max_logins_per_address = DEFAULT_MAX_LOGINS_PER_ADDRESS;
int sync_save_files = 1;
port_def external_port[NUM_EXTERNAL_PORTS];
bool port_client_options[NUM_EXTERNAL_PORTS];
bool port_tls[NUM_EXTERNAL_PORTS];
int port_family[NUM_EXTERNAL_PORTS];
bool port_websocket[NUM_EXTERNAL_PORTS];
char* web_client_file = nullptr;
char* tls_certificate_file = nullptr;
char* tls_key_file = nullptr;
char* config_file_path = nullptr;

// Longest line, counting its newline, and the most one read may take.
static constexpr size_t MAX_LINE_LENGTH = 120;
static constexpr size_t LINE_READ_LIMIT = 479;
// Values are never longer than a line; destinations hold this much.
static constexpr size_t VALUE_BUFFER_SIZE = 1024;

// The lines kept by set_defaults() while the keys are looked up.
static std::string* config_text = nullptr;

[[noreturn]] static void config_exit() {
    stop_driver(-1);
}

static char* copy_config_string(const char* s) {
    size_t n = strlen(s) + 1;
    char* p = static_cast<char*>(xalloc(n));
    memcpy(p, s, n);
    return p;
}

// White space as the scanner sees it, without the line end.
static bool is_line_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

static const char* skip_line_blanks(const char* s) {
    while (is_line_blank(*s))
        s++;
    return s;
}

// Reads an optionally signed decimal number at s (after blanks), storing it
// clamped to the int range.  Returns the position after it, or null when no
// digit follows.
static const char* read_config_number(const char* s, int* out) {
    s = skip_line_blanks(s);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (*s < '0' || *s > '9')
        return nullptr;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        if (v <= static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (*s - '0');
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    *out = static_cast<int>(v);
    return s;
}

// Matches one line (ending at a newline or the end of the text) against a
// pattern made of literal characters, blanks (any run of white space,
// including none) and one conversion, "%[^\n]" or "%d".  Fills dest and
// returns true on a match.
static bool match_config_line(const char* line, const char* pattern, void* dest) {
    const char* s = line;
    for (const char* p = pattern; *p; p++) {
        if (*p == ' ' || *p == '\t' || *p == '\n') {
            s = skip_line_blanks(s);
            continue;
        }
        if (*p != '%') {
            if (*s != *p)
                return false;
            s++;
            continue;
        }
        if (p[1] == 'd')
            return read_config_number(s, static_cast<int*>(dest)) != nullptr;
        if (strncmp(p, "%[^\n]", 5) == 0) {
            size_t n = 0;
            while (s[n] && s[n] != '\n')
                n++;
            if (n == 0)
                return false;
            if (n >= VALUE_BUFFER_SIZE)
                n = VALUE_BUFFER_SIZE - 1;
            char* d = static_cast<char*>(dest);
            memcpy(d, s, n);
            d[n] = '\0';
            return true;
        }
        return false;
    }
    return false;   // a pattern without a conversion never matches
}

// The key text shown in messages: the pattern up to its ':'.
static std::string pattern_key(const char* pattern) {
    const char* colon = strchr(pattern, ':');
    return colon ? std::string(pattern, static_cast<size_t>(colon - pattern)) : std::string(pattern);
}

int scan_config_line(const char* pattern, void* dest, int need) {
    bool is_string = strstr(pattern, "%[") != nullptr;
    if (is_string)
        static_cast<char*>(dest)[0] = '\0';
    else
        *static_cast<int*>(dest) = 0;

    if (config_text) {
        const char* text = config_text->c_str();
        for (const char* p = strchr(text, '\n'); p; p = strchr(p, '\n')) {
            p++;
            if (*p == pattern[0] && match_config_line(p, pattern, dest))
                return 1;
        }
    }
    // A failed match may have left a partial number behind.
    if (!is_string)
        *static_cast<int*>(dest) = 0;
    if (need == 1) {
        fprintf(stderr, "*Error in config file.  Missing line:\n\t%s\n", pattern_key(pattern).c_str());
        config_exit();
    }
    if (need == -1)
        fprintf(stderr, "*Warning: Missing line in config file:\n\t%s\n", pattern_key(pattern).c_str());
    return 0;
}

// Opens path for reading; a directory does not count as a file.
static FILE* open_config_file(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f)
        return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        fclose(f);
        return nullptr;
    }
    return f;
}

// Reads the next line of at most LINE_READ_LIMIT bytes, its newline
// included, into line.  Returns false at the end of the file.
static bool read_config_line(FILE* f, std::string& line) {
    line.clear();
    int c;
    while (line.size() < LINE_READ_LIMIT && (c = getc(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.empty();
}

static void read_config_text(FILE* f, std::string& text) {
    std::string line;
    text.reserve(48000);
    text.push_back('\n');
    while (read_config_line(f, line)) {
        if (line.size() > MAX_LINE_LENGTH) {
            fprintf(stderr, "*Error in config file: line too long:\n%s...\n", line.c_str());
            config_exit();
        }
        // A NUL byte ends what the line says.
        size_t n = strnlen(line.data(), line.size());
        if (n == 0 || line[0] == '#' || (n == 1 && line[0] == '\n'))
            continue;
        text.append(line.data(), n);
        if (text.back() != '\n')
            text.push_back('\n');
    }
}

static void scan_string(const char* pattern, int slot, int need) {
    char value[VALUE_BUFFER_SIZE];
    scan_config_line(pattern, value, need);
    config_str[slot] = copy_config_string(value);
}

// "%s %d": a word and a number.  Returns false when the value does not
// read that way.
// "kind port [word]": the optional word after the number is left in *rest
// (empty when there is none).
static bool parse_port_spec(const char* value, char* kind, int* port, const char** rest) {
    const char* s = skip_line_blanks(value);   // a value holds no newline
    size_t n = 0;
    while (s[n] && !is_line_blank(s[n]))
        n++;
    if (n == 0)
        return false;
    memcpy(kind, s, n);
    kind[n] = '\0';
    const char* after = read_config_number(s + n, port);
    if (!after)
        return false;
    *rest = skip_line_blanks(after);
    return true;
}

// Whether the words after the port number hold `word` (words are
// separated by blanks; other words are left alone).
static bool has_port_word(const char* rest, const char* word) {
    size_t n = strlen(word);
    for (const char* s = skip_line_blanks(rest); *s; s = skip_line_blanks(s)) {
        size_t len = 0;
        while (s[len] && !is_line_blank(s[len]))
            len++;
        if (len == n && strncmp(s, word, n) == 0)
            return true;
        s += len;
    }
    return false;
}

// The words a port line may carry after its number.
static const char* const port_words[] = {"clients", "tls", "ipv6", "ipv6only", "websocket"};

// A word that is none of the known ones is ignored, as it always was, but
// said: a misspelt "tls" must not pass for a port in the clear unnoticed.
static void warn_unknown_port_words(int n, const char* rest) {
    for (const char* s = skip_line_blanks(rest); *s; s = skip_line_blanks(s)) {
        size_t len = 0;
        while (s[len] && !is_line_blank(s[len]))
            len++;
        bool known = false;
        for (const char* w : port_words)
            known = known || (strlen(w) == len && strncmp(s, w, len) == 0);
        if (!known)
            fprintf(stderr, "Warning: unknown word '%.*s' in external_port_%d ignored\n", (int)len, s, n);
        s += len;
    }
}

static int port_kind_of(const char* word) {
    if (strcmp(word, "telnet") == 0) return PORT_TELNET;
    if (strcmp(word, "binary") == 0) return PORT_BINARY;
    if (strcmp(word, "ascii") == 0) return PORT_ASCII;
    if (strcmp(word, "MUD") == 0) return PORT_MUD;
    return PORT_UNDEFINED;
}

static void scan_external_ports(bool have_port_number) {
    char value[VALUE_BUFFER_SIZE];
    int first = 1;
    if (have_port_number) {
        int port = config_int[CFG_PORT_NUMBER];
        external_port[0].kind = PORT_TELNET;
        external_port[0].port = port;
        external_port[0].fd = -1;
        port_client_options[0] = false;
        port_tls[0] = false;
        port_websocket[0] = false;
        port_family[0] = PORT_IPV4;
        first = 2;
        if (scan_config_line("external_port_1 : %[^\n]", value, 0))
            fprintf(stderr,
                    "Warning: external_port_1 already defined to be 'telnet %i' by the line\n"
                    "    'port number : %i'; ignoring the line 'external_port_1 : %s'\n",
                    port, port, value);
    }
    for (int n = first; n <= NUM_EXTERNAL_PORTS; n++) {
        port_def& slot = external_port[n - 1];
        slot.kind = PORT_UNDEFINED;
        slot.fd = -1;
        port_client_options[n - 1] = false;
        port_tls[n - 1] = false;
        port_websocket[n - 1] = false;
        port_family[n - 1] = PORT_IPV4;
        char pattern[64];
        snprintf(pattern, sizeof pattern, "external_port_%i : %%[^\n]", n);
        if (!scan_config_line(pattern, value, 0))
            continue;
        char kind[VALUE_BUFFER_SIZE];
        int port;
        const char* rest = "";
        if (!parse_port_spec(value, kind, &port, &rest)) {
            fprintf(stderr, "Syntax error in port specification\n");
            config_exit();
        }
        slot.kind = port_kind_of(kind);
        if (slot.kind == PORT_UNDEFINED) {
            fprintf(stderr, "Unknown kind of external port: %s\n", kind);
            config_exit();
        }
        slot.port = port;
        port_client_options[n - 1] = slot.kind == PORT_TELNET && has_port_word(rest, "clients");
        port_tls[n - 1] = has_port_word(rest, "tls");
        port_websocket[n - 1] = has_port_word(rest, "websocket");
        if (port_websocket[n - 1] && slot.kind != PORT_TELNET) {
            fprintf(stderr, "The word websocket needs a telnet port: external_port_%d\n", n);
            config_exit();
        }
        port_family[n - 1] = has_port_word(rest, "ipv6only") ? PORT_IPV6_ONLY
                             : has_port_word(rest, "ipv6")   ? PORT_IPV6_DUAL
                                                             : PORT_IPV4;
        warn_unknown_port_words(n, rest);
    }
}

// "tls certificate file" and "tls key file": optional, but a port with the
// word tls needs both.  Relative names are taken from where the driver
// starts (like "mudlib directory"), so they are made absolute before the
// driver changes into the mudlib.
static void scan_tls_files() {
    char value[VALUE_BUFFER_SIZE];
    char** dest[] = {&tls_certificate_file, &tls_key_file};
    const char* patterns[] = {"tls certificate file : %[^\n]", "tls key file : %[^\n]"};
    bool wanted = false;
    for (bool t : port_tls)
        wanted = wanted || t;
    for (int i = 0; i < 2; i++) {
        free(*dest[i]);
        *dest[i] = nullptr;
        if (scan_config_line(patterns[i], value, 0))
            *dest[i] = make_absolute_path(value);
        else if (wanted) {
            fprintf(stderr, "*Error in config file: a port has the word tls but the line\n\t%.*s\nis missing.\n",
                    (int)(strchr(patterns[i], ':') - patterns[i] - 1), patterns[i]);
            config_exit();
        }
    }
}

// "web client file": the page of the websocket ports (optional).
static void scan_web_client_file() {
    char value[VALUE_BUFFER_SIZE];
    free(web_client_file);
    web_client_file = nullptr;
    if (scan_config_line("web client file : %[^\n]", value, 0))
        web_client_file = make_absolute_path(value);
}

static void scan_all_keys() {
    char value[VALUE_BUFFER_SIZE];

    scan_config_line("global include file : %[^\n]", value, 0);
    if (value[0] && value[0] != '"' && value[0] != '<') {
        fprintf(stderr, "Missing '\"' or '<' around global include file name; adding quotes.\n");
        std::string quoted = std::string("\"") + value + "\"";
        config_str[CFG_GLOBAL_INCLUDE_FILE] = copy_config_string(quoted.c_str());
    } else {
        config_str[CFG_GLOBAL_INCLUDE_FILE] = copy_config_string(value);
    }

    scan_string("name : %[^\n]", CFG_MUD_NAME, 1);
    scan_string("address server ip : %[^\n]", CFG_ADDR_SERVER_IP, 0);
    scan_string("mudlib directory : %[^\n]", CFG_MUD_LIB, 1);
    scan_string("binary directory : %[^\n]", CFG_BIN_DIR, 1);
    scan_string("log directory : %[^\n]", CFG_LOG_DIR, 1);
    scan_string("include directories : %[^\n]", CFG_INCLUDE_DIRS, 1);
    scan_string("save binaries directory : %[^\n]", CFG_SAVE_BINARIES_DIR, 1);
    scan_string("master file : %[^\n]", CFG_MASTER_FILE, 1);
    scan_string("simulated efun file : %[^\n]", CFG_SIMUL_EFUN_FILE, 0);
    scan_string("swap file : %[^\n]", CFG_SWAP_FILE, 1);
    scan_string("debug log file : %[^\n]", CFG_DEBUG_LOG_FILE, -1);
    scan_string("default error message : %[^\n]", CFG_DEFAULT_ERROR_MESSAGE, 0);
    scan_string("default fail message : %[^\n]", CFG_DEFAULT_FAIL_MESSAGE, 0);
    scan_string("mud ip : %[^\n]", CFG_MUD_IP, 0);

    if (scan_config_line("fd6 kind : %[^\n]", value, 0)) {
        if (strcasecmp(value, "telnet") == 0)
            config_int[CFG_FD6_KIND] = PORT_TELNET;
        else if (strcasecmp(value, "mud") == 0)
            config_int[CFG_FD6_KIND] = PORT_MUD;
        else if (strcasecmp(value, "ascii") == 0)
            config_int[CFG_FD6_KIND] = PORT_ASCII;
        else if (strcasecmp(value, "binary") == 0)
            config_int[CFG_FD6_KIND] = PORT_BINARY;
        else {
            fprintf(stderr, "Unknown port type for fd6 kind.  fd6 support disabled.\n");
            config_int[CFG_FD6_KIND] = PORT_UNDEFINED;
        }
    }

    bool have_port_number = scan_config_line("port number : %d\n", &config_int[CFG_PORT_NUMBER], 0);
    scan_config_line("address server port : %d\n", &config_int[CFG_ADDR_SERVER_PORT], 0);
    scan_config_line("fd6 port : %d\n", &config_int[CFG_FD6_PORT], 0);
    scan_config_line("time to clean up : %d\n", &config_int[CFG_TIME_TO_CLEAN_UP], 1);
    scan_config_line("time to reset : %d\n", &config_int[CFG_TIME_TO_RESET], 1);
    scan_config_line("time to swap : %d\n", &config_int[CFG_TIME_TO_SWAP], 1);
    scan_config_line("inherit chain size : %d\n", &config_int[CFG_INHERIT_CHAIN_SIZE], 1);
    scan_config_line("maximum evaluation cost : %d\n", &config_int[CFG_MAX_EVAL_COST], 1);
    scan_config_line("maximum array size : %d\n", &config_int[CFG_MAX_ARRAY_SIZE], 1);
    scan_config_line("maximum buffer size : %d\n", &config_int[CFG_MAX_BUFFER_SIZE], 1);
    scan_config_line("maximum mapping size : %d\n", &config_int[CFG_MAX_MAPPING_SIZE], 1);
    scan_config_line("maximum string length : %d\n", &config_int[CFG_MAX_STRING_LENGTH], 1);
    scan_config_line("maximum bits in a bitfield : %d\n", &config_int[CFG_MAX_BITFIELD_BITS], 1);
    scan_config_line("maximum byte transfer : %d\n", &config_int[CFG_MAX_BYTE_TRANSFER], 1);
    scan_config_line("maximum read file size : %d\n", &config_int[CFG_MAX_READ_FILE_SIZE], 1);
    scan_config_line("reserved size : %d\n", &config_int[CFG_RESERVED_SIZE], 0);
    scan_config_line("hash table size : %d\n", &config_int[CFG_HASH_TABLE_SIZE], 1);
    scan_config_line("object table size : %d\n", &config_int[CFG_OBJECT_TABLE_SIZE], 1);
    if (!scan_config_line("maximum logins per address : %d\n", &max_logins_per_address, 0))
        max_logins_per_address = DEFAULT_MAX_LOGINS_PER_ADDRESS;
    if (!scan_config_line("sync save files : %d\n", &sync_save_files, 0)) sync_save_files = 1;

    scan_external_ports(have_port_number);
    scan_tls_files();
    scan_web_client_file();

    config_int[CFG_EVALUATOR_STACK_SIZE] = 1000;
    config_int[CFG_MAX_LOCAL_VARIABLES] = 25;
    config_int[CFG_MAX_CALL_DEPTH] = 50;
    config_int[CFG_LIVING_HASH_SIZE] = 256;
}

void set_defaults(const char* filename) {
    max_string_length = 120;
    memset(config_str, 0, sizeof config_str);
    memset(config_int, 0, sizeof config_int);
    memset(external_port, 0, sizeof external_port);

    std::string opened = filename;
    FILE* f = open_config_file(filename);
    if (!f) {
        opened = std::string(CONFIG_FILE_DIR) + "/" + filename;
        f = open_config_file(opened.c_str());
    }
    if (!f) {
        fprintf(stderr, "*Error: couldn't find or open config file: '%s'\n", filename);
        config_exit();
    }
    fprintf(stderr, "using config file: %s\n", opened.c_str());
    free(config_file_path);
    config_file_path = make_absolute_path(opened.c_str());

    std::string text;
    read_config_text(f, text);
    config_text = &text;
    scan_all_keys();
    config_text = nullptr;
    fclose(f);
}
