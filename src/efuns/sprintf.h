// efuns/sprintf.h - the format engine behind sprintf and printf.
//
// Beside the numeric conversions the format language has a value printer
// (%O), an array mode (@) that applies one conversion to every element,
// arbitrary pad strings, centring, and two layout modes that flow text into
// columns beside each other (=) or lay a list of lines out as a table (#).
// The engine keeps one state per running call; %O may call the master,
// whose code may format again, so the states form a stack.
#pragma once

struct svalue;

// The largest text one call produces; output beyond it raises
// "(s)printf(): BUFF_SIZE overflowed... (arg: %d)\n".
constexpr int SPRINTF_MAX_OUTPUT = 65535;

// Formats `num_arg` values at argv (consecutive slots, normally on the
// value stack) after the format string.  Returns a new malloced string
// holding the output, or null when the output stayed empty.  Raises the
// formatting errors ("(s)printf(): ... (arg: N)\n").  May run LPC code
// (%O of an object asks the master's object_name).
char* string_print_formatted(const char* format, int num_arg, const svalue* argv);

// The efuns (declared with the efun table): sprintf(format, ...) -> string
// and printf(format, ...), which sends the text to the command giver
// through tell_object.  void f_sprintf(); void f_printf();
