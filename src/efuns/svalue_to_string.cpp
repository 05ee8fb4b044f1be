// efuns/svalue_to_string.cpp - the value printer.
#include "efuns/svalue_to_string.h"

#include "values/svalue.h"

static void add_spaces(outbuffer_t* ob, int n) {
    for (int i = 0; i < n; i++) outbuf_addchar(ob, ' ');
}

// Appends the text of v to ob; a nonzero no_indent leaves out the leading spaces, and a nonzero
// trailing ends the value with a comma and newline.
void svalue_to_string(const svalue* v, outbuffer_t* ob, int indent, int trailing, int no_indent) {
    // Bounds the recursion through lvalues: from indent 0, levels 0, 2, ... 20 print and 22 gives
    // the dots, without the trailing comma.
    if (indent > 20) {
        outbuf_add(ob, "...");
        return;
    }
    if (!no_indent) add_spaces(ob, indent);
    // The T_FREED bit is masked off so a value carrying it still prints by its underlying type.
    switch (v->type & ~T_FREED) {
    case T_INVALID:
        outbuf_add(ob, "T_INVALID");
        break;
    case T_LVALUE:
        outbuf_add(ob, "lvalue: ");
        svalue_to_string(v->u.lvalue, ob, indent + 2, trailing, 0);
        // The inner call has already written the trailing comma, so breaking here would write it
        // twice.
        return;
    case T_NUMBER:
        outbuf_addv(ob, "%d", (int)v->u.number);
        break;
    case T_REAL:
        outbuf_addv(ob, "%f", (double)v->u.real);
        break;
    case T_STRING:
        outbuf_addchar(ob, '"');
        outbuf_add(ob, v->u.string);
        outbuf_addchar(ob, '"');
        break;
    case T_BUFFER:
        outbuf_add(ob, "<buffer>");
        break;
    default:
        outbuf_add(ob, "!ERROR: GARBAGE SVALUE!");
        break;
    }
    if (trailing) outbuf_add(ob, ",\n");
}
