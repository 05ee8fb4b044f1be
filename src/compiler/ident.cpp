// compiler/ident.cpp - the identifier table: buckets, permanent and
// per-file entries, the reserved words.
//
// Per-file entries come from blocks of 128 and their copied names from
// 4096-byte text blocks; both are released together, so dropping a file's
// names never visits the entries one by one (only the dirty list is walked).
#include "compiler/ident.h"

#include <cstdlib>
#include <cstring>

#include "compiler/lex_tokens.h"
#include "vm/efun_table.h"
#include "base/xalloc.h"

// Interns names in hash buckets, each a circular chain whose permanent entries form one unbroken
// run from head to tail, with per-file entries linked between tail and head. Lookups start at
// ident_hash_table, which moves to the last hit. The first use builds the table from the reserved
// words and efun rows; a compilation then adds names and meanings. free_unused_identifiers resets
// the permanent entries on the dirty list, cuts each ring back to its permanent run and only then
// frees the per-file blocks. Pointers to per-file entries are invalid after that, and those to
// permanent entries after free_identifiers.
ident_entry* ident_hash_table[IDENT_HASH_SIZE];
// Head and tail are both null while the bucket has no permanent entry, even if per-file entries
// are already there.
ident_entry* ident_hash_head[IDENT_HASH_SIZE];
ident_entry* ident_hash_tail[IDENT_HASH_SIZE];
// Permanent entries that may hold a function, global or class meaning of the current file, linked
// through dirty_link.
ident_entry* ident_dirty_list;

// The order of rows has no effect, since each word is hashed on its own. The last column ends up
// in the entry's meanings field. Modifier values are bit masks that may overlap: static's 0x2400
// contains protected's 0x0400.
const keyword_t reswords[] = {
    {"asm", 0, 0},
    {"break", L_BREAK, 0},
    {"buffer", L_BASIC_TYPE, 10},
    {"case", L_CASE, 0},
    {"catch", L_CATCH, 0},
    {"class", L_CLASS, 0},
    {"continue", L_CONTINUE, 0},
    {"default", L_DEFAULT, 0},
    {"do", L_DO, 0},
    {"efun", L_EFUN, 0},
    {"else", L_ELSE, 0},
    {"float", L_BASIC_TYPE, 9},
    {"for", L_FOR, 0},
    {"foreach", L_FOREACH, 0},
    {"function", L_BASIC_TYPE, 8},
    {"if", L_IF, 0},
    {"in", L_IN, 0},
    {"inherit", L_INHERIT, 0},
    {"int", L_BASIC_TYPE, 4},
    {"mapping", L_BASIC_TYPE, 7},
    {"mixed", L_BASIC_TYPE, 1},
    {"new", L_NEW, 0},
    {"nomask", L_TYPE_MODIFIER, 0x1000},
    {"object", L_BASIC_TYPE, 6},
    {"parse_command", L_PARSE_COMMAND, 0},
    {"private", L_TYPE_MODIFIER, 0x0200},
    {"protected", L_TYPE_MODIFIER, 0x0400},
    {"public", L_TYPE_MODIFIER, 0x4000},
    {"return", L_RETURN, 0},
    {"sscanf", L_SSCANF, 0},
    {"static", L_TYPE_MODIFIER, 0x2400},
    {"string", L_BASIC_TYPE, 5},
    {"switch", L_SWITCH, 0},
    {"time_expression", L_TIME_EXPRESSION, 0},
    {"varargs", L_TYPE_MODIFIER, 0x0020},
    {"void", L_BASIC_TYPE, 3},
    {"while", L_WHILE, 0},
};
const int num_reswords = sizeof(reswords) / sizeof(reswords[0]);

namespace {

constexpr int IDENTS_PER_BLOCK = 128;
constexpr int NAME_BLOCK_SIZE = 4096;

struct ident_block {
    ident_block* next;
    ident_entry entries[IDENTS_PER_BLOCK];
};

struct name_block {
    name_block* next;
    int used;
    char text[NAME_BLOCK_SIZE];
};

ident_block* ident_blocks;   // per-file entry blocks, newest first
// Starting at "full" makes the first take_entry allocate a block, so the null block list is never
// indexed.
int ident_block_used = IDENTS_PER_BLOCK;
name_block* name_blocks;     // per-file name text, newest first
ident_block* perm_blocks;    // permanent entries, kept until free_identifiers
int perm_block_used = IDENTS_PER_BLOCK;
bool table_ready;

// Bucket of a name: a hash over at most its first 20 bytes.
unsigned ident_bucket(const char* s) {
    // Names that agree in their first 20 bytes share a bucket and are told apart by strcmp in
    // find_in_bucket.
    uint32_t h = 2166136261u;
    for (int i = 0; i < 20 && s[i]; i++) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed.
        h ^= static_cast<unsigned char>(s[i]);
        h *= 16777619u;
    }
    // Folds the high bits into the low ones, the only ones the mask keeps. The mask reaches every
    // bucket only if IDENT_HASH_SIZE is a power of two.
    return (h ^ (h >> 10) ^ (h >> 20)) & (IDENT_HASH_SIZE - 1);
}

// Hands out the next slot of the newest block, for either the per-file or the permanent list; the
// list and its counter must be passed as a matching pair.
ident_entry* take_entry(ident_block** blocks, int* used) {
    if (*used == IDENTS_PER_BLOCK) {
        ident_block* b = static_cast<ident_block*>(xalloc(sizeof(ident_block)));
        b->next = *blocks;
        *blocks = b;
        *used = 0;
    }
    ident_entry* e = &(*blocks)->entries[(*used)++];
    e->name = nullptr;
    e->token = 0;
    e->meanings = 0;
    e->chain = nullptr;
    e->dirty_link = nullptr;
    // -1 means "no such meaning", because 0 is a valid index.
    e->local = e->global = e->efun = e->function = e->simul_efun = e->class_index = -1;
    e->on_dirty_list = false;
    return e;
}

const char* copy_name(const char* name) {
    size_t len = std::strlen(name) + 1;
    if (len > NAME_BLOCK_SIZE) {
        // Longer than any name the lexer produces; kept in a block of its own.
        name_block* big = static_cast<name_block*>(xalloc(sizeof(name_block) + len));
        // Marked full so that no later name is placed here if this block is the first in the list.
        big->used = NAME_BLOCK_SIZE;
        // Linked behind the newest block, so that block's remaining space stays in use.
        if (name_blocks) {
            big->next = name_blocks->next;
            name_blocks->next = big;
        } else {
            big->next = nullptr;
            name_blocks = big;
        }
        std::memcpy(big->text, name, len);
        return big->text;
    }
    // The terminating zero counts: with 4090 bytes used, a six-letter name needs 7, giving 4097,
    // and opens a new block. The old block's remainder is left unused.
    if (!name_blocks || name_blocks->used + static_cast<int>(len) > NAME_BLOCK_SIZE) {
        name_block* b = static_cast<name_block*>(xalloc(sizeof(name_block)));
        b->next = name_blocks;
        b->used = 0;
        name_blocks = b;
    }
    char* p = name_blocks->text + name_blocks->used;
    std::memcpy(p, name, len);
    name_blocks->used += static_cast<int>(len);
    return p;
}

// Walks the bucket from its start; a hit becomes the bucket's new start.
ident_entry* find_in_bucket(unsigned b, const char* name) {
    ident_entry* start = ident_hash_table[b];
    if (!start) return nullptr;
    ident_entry* e = start;
    do {
        if (e->name[0] == name[0] && std::strcmp(e->name, name) == 0) {
            ident_hash_table[b] = e;
            return e;
        }
        // The chain is circular, so the walk ends on returning to its start, not at a null
        // pointer.
        e = e->chain;
    } while (e != start);
    return nullptr;
}

void ensure_table() {
    if (!table_ready) init_identifiers();
}

}  // namespace

ident_entry* find_or_add_perm_ident(const char* name) {
    ensure_table();
    unsigned b = ident_bucket(name);
    if (ident_entry* e = find_in_bucket(b, name)) {
        // A per-file entry of the same name cannot be promoted in place;
        // permanent entries are only made between compilations.
        return e;
    }
    ident_entry* e = take_entry(&perm_blocks, &perm_block_used);
    size_t len = std::strlen(name) + 1;
    // The text gets its own allocation because it must outlive name_blocks, which are freed after
    // each file.
    char* text = static_cast<char*>(xalloc(len));
    std::memcpy(text, name, len);
    e->name = text;
    e->token = IHE_PERMANENT;
    ident_entry* tail = ident_hash_tail[b];
    if (!tail) {
        ident_entry* rest = ident_hash_table[b];  // per-file entries, if any
        if (rest) {
            // Put the new entry in front of the ring of per-file entries.
            ident_entry* last = rest;
            while (last->chain != rest) last = last->chain;
            last->chain = e;
            e->chain = rest;
        } else {
            e->chain = e;
        }
        ident_hash_head[b] = ident_hash_tail[b] = e;
    } else {
        // Inserting after the tail and moving the tail keeps the permanent run unbroken, ahead of
        // the per-file entries.
        e->chain = tail->chain;
        tail->chain = e;
        ident_hash_tail[b] = e;
    }
    ident_hash_table[b] = e;
    return e;
}

void init_identifiers() {
    if (table_ready) return;
    // Set before the table is filled: find_or_add_perm_ident calls ensure_table, which would
    // otherwise re-enter this function without end.
    table_ready = true;
    for (int i = 0; i < IDENT_HASH_SIZE; i++)
        ident_hash_table[i] = ident_hash_head[i] = ident_hash_tail[i] = nullptr;
    ident_dirty_list = nullptr;
    for (int i = 0; i < num_reswords; i++) {
        ident_entry* e = find_or_add_perm_ident(reswords[i].word);
        e->token |= IHE_RESWORD | reswords[i].token;
        e->meanings = static_cast<uint16_t>(reswords[i].sem_value);
    }
    // Internal rows are reached through their row numbers (arrow_efun and
    // the others of the efun table), never by name.
    for (int row = 0; row < NUM_EFUN_ROWS; row++) {
        const efun_row& r = predefs[row];
        if (!r.name || (r.flags & EFUN_ROW_INTERNAL) || r.name[0] == '_') continue;
        ident_entry* e = find_or_add_perm_ident(r.name);
        // A reserved word's meanings field holds its semantic value, so counting an efun there
        // would change it, for example 5 to 6.
        if (e->token & IHE_RESWORD) continue;
        // If several rows share a name, the meaning is counted once and the last row's number is
        // kept.
        if (!(e->token & IHE_EFUN)) e->meanings++;
        e->token |= IHE_EFUN;
        e->efun = static_cast<int16_t>(row);
    }
}

ident_entry* lookup_ident(const char* name) {
    ensure_table();
    ident_entry* e = find_in_bucket(ident_bucket(name), name);
    // An entry can exist without any meaning, for instance after its last one was removed; such a
    // name is reported as unknown.
    if (e && ((e->token & IHE_RESWORD) || e->meanings > 0)) return e;
    return nullptr;
}

ident_entry* find_or_add_ident(const char* name, int flags) {
    ensure_table();
    unsigned b = ident_bucket(name);
    if (ident_entry* e = find_in_bucket(b, name)) {
        // Only permanent entries need the dirty list, as per-file ones vanish with their blocks.
        // Registration happens before the caller stores a meaning, and on_dirty_list prevents
        // double linking.
        if ((flags & FOA_GLOBAL_SCOPE) && (e->token & IHE_PERMANENT) && !e->on_dirty_list &&
            e->function < 0 && e->global < 0 && e->class_index < 0) {
            e->on_dirty_list = true;
            e->dirty_link = ident_dirty_list;
            ident_dirty_list = e;
        }
        return e;
    }
    ident_entry* e = take_entry(&ident_blocks, &ident_block_used);
    // Without FOA_NEEDS_MALLOC the entry points at the caller's text, which must then stay valid
    // and unchanged as long as the entry.
    e->name = (flags & FOA_NEEDS_MALLOC) ? copy_name(name) : name;
    ident_entry* tail = ident_hash_tail[b];
    if (tail) {
        // Placed just past the permanent tail, so free_unused_identifiers can drop all per-file
        // entries by relinking tail to head.
        e->chain = tail->chain;
        tail->chain = e;
    } else if (ident_entry* start = ident_hash_table[b]) {
        e->chain = start->chain;
        start->chain = e;
    } else {
        e->chain = e;
    }
    ident_hash_table[b] = e;
    return e;
}

void free_unused_identifiers() {
    for (ident_entry* e = ident_dirty_list; e;) {
        ident_entry* next = e->dirty_link;
        // Only the file's own meanings are taken back; an efun meaning and its count survive, so
        // the name is still found afterwards.
        if (e->function >= 0) { e->function = -1; e->meanings--; }
        if (e->global >= 0) { e->global = -1; e->meanings--; }
        if (e->class_index >= 0) { e->class_index = -1; e->meanings--; }
        e->dirty_link = nullptr;
        e->on_dirty_list = false;
        e = next;
    }
    ident_dirty_list = nullptr;
    for (int b = 0; b < IDENT_HASH_SIZE; b++) {
        ident_hash_table[b] = ident_hash_head[b];
        // Closes the ring over the permanent run alone. This must precede freeing the blocks, or
        // the chains would lead into released memory.
        if (ident_hash_tail[b]) ident_hash_tail[b]->chain = ident_hash_head[b];
    }
    while (ident_blocks) {
        ident_block* next = ident_blocks->next;
        std::free(ident_blocks);
        ident_blocks = next;
    }
    // Back to "full" to match the now empty list; name blocks carry their own counter and need no
    // such reset.
    ident_block_used = IDENTS_PER_BLOCK;
    while (name_blocks) {
        name_block* next = name_blocks->next;
        std::free(name_blocks);
        name_blocks = next;
    }
}

void free_identifiers() {
    if (!table_ready) return;
    // Runs first because it still reads and writes permanent entries through the dirty list and
    // the bucket tails.
    free_unused_identifiers();
    for (ident_block* b = perm_blocks; b; b = b->next) {
        // The newest block is filled only up to perm_block_used; the name pointers beyond it were
        // never set and must not be freed.
        int n = (b == perm_blocks) ? perm_block_used : IDENTS_PER_BLOCK;
        for (int i = 0; i < n; i++) std::free(const_cast<char*>(b->entries[i].name));
    }
    while (perm_blocks) {
        ident_block* next = perm_blocks->next;
        std::free(perm_blocks);
        perm_blocks = next;
    }
    perm_block_used = IDENTS_PER_BLOCK;
    for (int b = 0; b < IDENT_HASH_SIZE; b++)
        ident_hash_table[b] = ident_hash_head[b] = ident_hash_tail[b] = nullptr;
    table_ready = false;
}

// ---------------------------------------------------------------------------
// Meanings of a name in the running compilation.

namespace {

int16_t* meaning_slot(ident_entry* e, int which) {
    switch (which) {
    case 0: return &e->function;
    case 1: return &e->global;
    default: return &e->class_index;
    }
}

// Returns -1 both for an unknown name and for a known one that lacks this kind of meaning.
int get_meaning(const char* name, int which) {
    ident_entry* e = lookup_ident(name);
    return e ? *meaning_slot(e, which) : -1;
}

void set_meaning(const char* name, int which, int value) {
    ident_entry* e = find_or_add_ident(name, FOA_GLOBAL_SCOPE | FOA_NEEDS_MALLOC);
    int16_t* slot = meaning_slot(e, which);
    // The count changes only when a meaning appears or disappears: -1 to 7 adds one, 7 to 9 leaves
    // it, 9 to -1 takes one away. The value must fit in int16_t.
    if (*slot < 0 && value >= 0) e->meanings++;
    else if (*slot >= 0 && value < 0) e->meanings--;
    *slot = static_cast<int16_t>(value);
}

}  // namespace

// The numbers 0, 1 and 2 in these wrappers select the field in meaning_slot and must match its
// cases.
int ident_function(const char* name) { return get_meaning(name, 0); }
void set_ident_function(const char* name, int def) { set_meaning(name, 0, def); }
int ident_global(const char* name) { return get_meaning(name, 1); }
void set_ident_global(const char* name, int var) { set_meaning(name, 1, var); }
int ident_class(const char* name) { return get_meaning(name, 2); }
void set_ident_class(const char* name, int cls) { set_meaning(name, 2, cls); }
