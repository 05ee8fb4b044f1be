// compiler/scratchpad.cpp - the scratch pad and its overflow blocks.
//
// A pad slot's size byte sits directly behind its text, so the topmost slot
// is found from the top of the pad and popping walks down slot by slot.
// Freed inner slots are marked twice: their first byte is cleared (what the
// text shows) and a bit is set in `pad_freed`, so that a live empty string,
// whose first byte is 0 as well, is never popped by mistake.
#include "compiler/scratchpad.h"
#include "base/xalloc.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Hands out short-lived strings from two stores: a static pad used as a stack, and heap blocks on
// a doubly linked list. scratch_alloc picks the store by size and remaining room, and later calls
// recognise it again from the address alone. Slot positions are recorded nowhere except through
// pad_top and the size bytes, so freeing, resizing and joining first ask whether the string is
// topmost. When they cannot work in place, resizing and joining save the text, free the old
// strings and allocate again. All state is file-wide, so every caller shares one pad and one list.
struct scratch_block {
    scratch_block* next;
    scratch_block* prev;
    size_t size;            // bytes of text room
    unsigned char magic;    // SCRATCH_MAGIC, two bytes before the text
    unsigned char spare;
    char text[];
};

unsigned char pad[SCRATCHPAD_SIZE];
// One bit per pad byte, indexed by the offset where a slot starts. Offset 19 is bit 3 of byte 2.
uint8_t pad_freed[SCRATCHPAD_SIZE / 8];
int pad_top = 0;                  // first free byte of the pad
scratch_block* block_list = nullptr;
int block_count = 0;

bool on_pad(const char* text) {
    auto p = reinterpret_cast<const unsigned char*>(text);
    return p >= pad && p < pad + SCRATCHPAD_SIZE;
}

void mark_freed(int start, bool on) {
    if (on)
        pad_freed[start >> 3] |= static_cast<uint8_t>(1u << (start & 7));
    else
        pad_freed[start >> 3] &= static_cast<uint8_t>(~(1u << (start & 7)));
}

bool is_freed(int start) { return pad_freed[start >> 3] & (1u << (start & 7)); }

// Start of the topmost slot; pad_top must be above 0.
int top_slot_start() { return pad_top - 1 - pad[pad_top - 1]; }

scratch_block* block_of(char* text) {
    return reinterpret_cast<scratch_block*>(text - offsetof(scratch_block, text));
}

// Links the block at the head of the list, which owns it until scratch_free or scratch_destroy.
char* new_block(size_t size) {
    auto b = static_cast<scratch_block*>(xalloc(sizeof(scratch_block) + size));
    b->size = size;
    b->magic = SCRATCH_MAGIC;
    b->spare = 0;
    b->prev = nullptr;
    b->next = block_list;
    if (block_list)
        block_list->prev = b;
    block_list = b;
    ++block_count;
    if (size)
        b->text[0] = 0;
    return b->text;
}

// Capacity of a scratch string's room.
size_t room_of(char* text, int* slot_start) {
    if (on_pad(text)) {
        int start = static_cast<int>(reinterpret_cast<unsigned char*>(text) - pad);
        *slot_start = start;
        if (pad_top > 0 && top_slot_start() == start)
            return pad[pad_top - 1];
        // The size byte of an inner slot cannot be located from its start, so this is only a lower
        // bound taken from the text. scratch_realloc uses the room only for the topmost slot.
        return std::strlen(text) + 1;
    }
    *slot_start = -1;
    return block_of(text)->size;
}

}  // namespace

char* scratch_alloc(size_t size) {
    if (size == 0)
        size = 1;
    // The size must fit in one byte, and the extra 1 is for that byte. With pad_top 0 and size 4,
    // the text takes 0 to 3, the size byte sits at 4 and pad_top becomes 5; top_slot_start then
    // gives 5 - 1 - 4 = 0.
    if (size < 256 && pad_top + static_cast<int>(size) + 1 <= SCRATCHPAD_SIZE) {
        int start = pad_top;
        // A bit left set here would let a later scratch_free pop this slot while it is still in
        // use.
        mark_freed(start, false);
        pad[start + size] = static_cast<unsigned char>(size);
        pad[start] = 0;
        pad_top = start + static_cast<int>(size) + 1;
        return reinterpret_cast<char*>(pad + start);
    }
    return new_block(size);
}

char* scratch_copy_n(const char* text, size_t len) {
    char* s = scratch_alloc(len + 1);
    std::memcpy(s, text, len);
    s[len] = 0;
    return s;
}

char* scratch_copy(const char* text) { return scratch_copy_n(text, std::strlen(text)); }

void scratch_free(char* text) {
    if (!text)
        return;
    if (on_pad(text)) {
        int start = static_cast<int>(reinterpret_cast<unsigned char*>(text) - pad);
        // A start at or above pad_top belongs to a slot that was already popped, so nothing is
        // done.
        if (pad_top == 0 || start >= pad_top)
            return;
        if (top_slot_start() != start) {
            text[0] = 0;
            mark_freed(start, true);
            return;
        }
        pad_top = start;
        // Inner slots freed earlier go now. With A, B and C stacked, freeing B only marks it;
        // freeing C then pops both and stops at A.
        while (pad_top > 0) {
            int below = top_slot_start();
            if (!is_freed(below))
                break;
            mark_freed(below, false);
            pad_top = below;
        }
        return;
    }
    scratch_block* b = block_of(text);
    if (b->magic != SCRATCH_MAGIC)
        return;
    if (b->prev)
        b->prev->next = b->next;
    else
        block_list = b->next;
    if (b->next)
        b->next->prev = b->prev;
    b->magic = 0;
    --block_count;
    std::free(b);
}

char* scratch_realloc(char* text, size_t size) {
    if (size == 0)
        size = 1;
    int start;
    size_t room = room_of(text, &start);
    if (start >= 0 && pad_top > 0 && top_slot_start() == start && size < 256 &&
        start + static_cast<int>(size) + 1 <= SCRATCHPAD_SIZE) {
        // When shrinking, the terminator must move inside the new room: going from 10 bytes to 4
        // cuts the text to three characters.
        if (size < room)
            text[size - 1] = 0;
        pad[start + size] = static_cast<unsigned char>(size);
        pad_top = start + static_cast<int>(size) + 1;
        return text;
    }
    size_t keep = std::strlen(text);
    if (keep > size - 1)
        keep = size - 1;
    std::string saved(text, keep);  // the old text may be popped below
    // Freed before allocating so that the new string can reuse the room. A block that shrinks may
    // also move onto the pad this way.
    scratch_free(text);
    char* s = scratch_alloc(size);
    std::memcpy(s, saved.data(), keep);
    s[keep] = 0;
    return s;
}

char* scratch_join(char* first, char* second) {
    size_t len1 = std::strlen(first), len2 = std::strlen(second);
    size_t total = len1 + len2 + 1;
    if (on_pad(first) && on_pad(second) && pad_top > 0 && second > first) {
        int s1 = static_cast<int>(reinterpret_cast<unsigned char*>(first) - pad);
        int s2 = static_cast<int>(reinterpret_cast<unsigned char*>(second) - pad);
        // The byte before second is the size byte of the slot directly below it. The sum equals s2
        // only if that slot is first.
        int end1 = s1 + pad[s2 - 1] + 1;   // slot of first ends with its size byte
        if (end1 == s2 && top_slot_start() == s2 && total < 256) {
            // The ranges can overlap, and the new size byte may land inside the old second text,
            // so the move comes first. For "ab" at 0 and "cd" at 4, each of size 3, "cd" moves to
            // 2, the size byte 5 goes to offset 5 and pad_top drops from 8 to 6.
            std::memmove(first + len1, second, len2 + 1);
            pad[s1 + total] = static_cast<unsigned char>(total);
            pad_top = s1 + static_cast<int>(total) + 1;
            mark_freed(s2, false);
            return first;
        }
    }
    std::string joined;
    joined.reserve(total);
    joined.append(first, len1).append(second, len2);
    // second goes first because it is usually the higher one; popping it may expose first, so that
    // both slots are reclaimed before the copy.
    scratch_free(second);
    scratch_free(first);
    return scratch_copy_n(joined.data(), joined.size());
}

char* scratch_copy_string(const char* quoted) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(quoted);
    if (*p == '"')
        ++p;
    std::string out;
    while (*p && *p != '"') {
        if (*p != '\\') {
            out.push_back(static_cast<char>(*p++));
            continue;
        }
        ++p;
        unsigned c = *p;
        switch (c) {
        // A backslash at the very end leaves p on the zero, which ends the loop.
        case 0: break;
        case 'n': out.push_back('\n'); ++p; break;
        case 't': out.push_back('\t'); ++p; break;
        case 'r': out.push_back('\r'); ++p; break;
        case 'b': out.push_back('\b'); ++p; break;
        case 'a': out.push_back('\a'); ++p; break;
        case 'e': out.push_back('\033'); ++p; break;
        case '\n': ++p; break;   // continues the literal on the next line
        case 'x': {
            ++p;
            unsigned v = 0;
            int digits = 0;
            while (std::isxdigit(*p)) {
                int d = std::isdigit(*p) ? *p - '0' : (std::tolower(*p) - 'a' + 10);
                // Digits are consumed without limit, but v stops growing at 0x1000 or above, so it
                // cannot overflow and still counts as too large. \x41 gives A, while \x141 is 321
                // and gives the letter x, as does \x without digits.
                if (v < 0x1000)
                    v = v * 16 + static_cast<unsigned>(d);
                ++p;
                ++digits;
            }
            out.push_back(digits == 0 || v > 255 ? 'x' : static_cast<char>(v));
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                unsigned v = 0;
                while (*p >= '0' && *p <= '7') {
                    if (v < 0x1000)
                        v = v * 8 + (*p - '0');
                    ++p;
                }
                // \101 is 65 and gives A; \400 is 256, out of byte range, and gives x.
                out.push_back(v > 255 ? 'x' : static_cast<char>(v));
            } else {
                // Covers the backslash and both quotes too; stepping past an escaped quote here
                // keeps it from ending the literal.
                out.push_back(static_cast<char>(c));
                ++p;
            }
        }
    }
    return scratch_copy_n(out.data(), out.size());
}

// Invalidates every scratch pointer at once. The freed bits are cleared with the pad, so the next
// compilation starts with no stale marks.
void scratch_destroy() {
    while (block_list) {
        scratch_block* next = block_list->next;
        std::free(block_list);
        block_list = next;
    }
    block_count = 0;
    pad_top = 0;
    std::memset(pad_freed, 0, sizeof pad_freed);
}

// Counts size bytes as well as inner slots that are freed but not yet popped.
int scratch_pad_used() { return pad_top; }
int scratch_block_count() { return block_count; }
