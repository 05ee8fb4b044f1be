// compiler/ident.h - the compiler's identifier table.
//
// One hash table of 1024 circular buckets holds every name the compiler
// knows.  A name may carry several meanings at once (reserved word, efun,
// simul_efun, global function, global variable, local variable, class).
// Permanent entries (reserved words, efun and simul_efun names) survive
// between compilations; per-file entries are dropped in one sweep by
// free_unused_identifiers().
//
// Invariants:
//   - in each bucket the permanent entries run from ident_hash_head to
//     ident_hash_tail; per-file entries follow the tail, the list is circular;
//   - a permanent entry that received a function, global or class meaning in
//     this compilation is on ident_dirty_list exactly once.
#pragma once

#include <cstdint>

// Bits of ident_entry::token.
constexpr uint16_t IHE_RESWORD   = 0x8000;  // reserved word; low 12 bits: its token
constexpr uint16_t IHE_EFUN      = 0x4000;  // the name is an efun
constexpr uint16_t IHE_SIMUL     = 0x2000;  // the name is a simul_efun
constexpr uint16_t IHE_PERMANENT = 0x1000;  // kept from one compilation to the next
constexpr uint16_t TOKEN_MASK    = 0x0fff;

// Flags of find_or_add_ident().
constexpr int FOA_GLOBAL_SCOPE = 1;  // a global meaning is about to be attached
constexpr int FOA_NEEDS_MALLOC = 2;  // the name lives in scratch storage: copy it

struct ident_entry {
    const char* name;          // the name's text
    uint16_t token;            // IHE_* bits, token of a reserved word
    uint16_t meanings;         // meanings in this compilation; value of a reserved word
    ident_entry* chain;        // next entry of the bucket (circular)
    ident_entry* dirty_link;   // next entry on ident_dirty_list
    int16_t local;             // local-variable number, -1 if none
    int16_t global;            // global-variable number, -1 if none
    int16_t efun;              // row of the efun table, -1 if none
    int16_t function;          // function_def number, -1 if none
    int16_t simul_efun;        // simul_efun index, -1 if none
    int16_t class_index;       // class index in this compilation, -1 if none
    bool on_dirty_list;        // guards against linking an entry twice
};

constexpr int IDENT_HASH_SIZE = 1024;

extern ident_entry* ident_hash_table[IDENT_HASH_SIZE];  // where a search starts
extern ident_entry* ident_hash_head[IDENT_HASH_SIZE];   // first permanent entry
extern ident_entry* ident_hash_tail[IDENT_HASH_SIZE];   // last permanent entry
extern ident_entry* ident_dirty_list;

// One reserved word: its spelling, token and semantic value.
struct keyword_t {
    const char* word;
    uint16_t token;
    int16_t sem_value;
};
extern const keyword_t reswords[];
extern const int num_reswords;

// Builds the table: reserved words first, then one permanent entry for each
// visible efun.  Called once at start-up, before any compilation.
void init_identifiers();

// The entry of `name` when it is a reserved word or has at least one meaning,
// else nullptr.
ident_entry* lookup_ident(const char* name);

// Finds or creates a per-file entry for `name`.  With FOA_GLOBAL_SCOPE a
// permanent entry that has no function, global or class meaning yet is put
// on the dirty list, so that the meaning about to be attached is removed
// at the end of the compilation.  With FOA_NEEDS_MALLOC the text is copied
// into the table's own storage; otherwise the pointer is kept (it must be a
// shared string that outlives the compilation).
ident_entry* find_or_add_ident(const char* name, int flags);

// Finds or creates a permanent entry; the name is copied.
ident_entry* find_or_add_perm_ident(const char* name);

// Ends a compilation: removes the per-file meanings of permanent entries and
// drops all per-file entries and their storage.
void free_unused_identifiers();

// Releases the whole table (used by tests and at shutdown).
void free_identifiers();

// Meanings of a name in the running compilation (-1: none).  The setters
// give the name the meaning, counting it for the per-file clean-up.
int ident_function(const char* name);
void set_ident_function(const char* name, int def);
int ident_global(const char* name);
void set_ident_global(const char* name, int var);
int ident_class(const char* name);
void set_ident_class(const char* name, int cls);
