// net/editor_hooks.h - what the command layer asks of the line editor,
// which sits on the floor above it.  Filled in before the driver starts
// (driver/links.cpp).
#pragma once

struct editor_hook_table {
    // Passes a command to the command giver's editor.
    void (*ed_cmd)(char* command);
};
extern editor_hook_table editor_hooks;
