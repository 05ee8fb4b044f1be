// values/svalue_to_string.cpp - the value printer.
//
// The forms are fixed texts that mudlibs and tests compare against, so they
// are built literally: nested values step the indentation by 2 (mapping
// values by 4), and anything nested past 20 columns prints as "...".
#include "values/svalue_to_string.h"

#include "values/program.h"
#include "values/array.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "base/error.h"
#include "values/funp.h"
#include "values/object.h"

value_printer_hook_table value_printer_hooks = {};

// Function pointers nested in the bound arguments of function pointers.
constexpr int MAX_FUNP_NESTING = 20;

static void add_spaces(outbuffer_t* ob, int n) {
    static const char spaces[] = "                        ";
    while (n > 0) {
        int k = n < (int)sizeof spaces - 1 ? n : (int)sizeof spaces - 1;
        outbuf_addn(ob, spaces, k);
        n -= k;
    }
}

static void add_object(const object* ob, outbuffer_t* out) {
    outbuf_addchar(out, '/');
    outbuf_add(out, ob->name ? ob->name : "");
    // The master may rename objects in printouts; not while a stack,
    // recursion or evaluation-cost error is being raised, when running
    // more LPC code would fail again.
    if (too_deep_error || max_eval_error || !value_printer_hooks.master_object_name) return;
    if (sp + 1 >= end_of_stack) return;   // printing must not raise a stack overflow
    const svalue* r = value_printer_hooks.master_object_name(ob);
    if (r && r->type == T_STRING) {
        outbuf_add(out, " (\"");
        outbuf_addn(out, r->u.string, (int)svalue_strlen(r));
        outbuf_add(out, "\")");
    }
}

static void add_function(const funp* f, outbuffer_t* out, int indent) {
    outbuf_add(out, "(: ");
    switch (f->kind & FP_MASK) {
    case FP_EFUN:
        outbuf_add(out, value_printer_hooks.efun_name(f->f.efun.code));
        break;
    case FP_SIMUL: {
        const char* name = value_printer_hooks.simul_efun_name(f->f.simul.index);
        outbuf_add(out, name ? name : "0");
        break;
    }
    case FP_FUNCTIONAL:
        outbuf_add(out, "<code>(");
        for (int i = 0; i < f->f.functional.num_args; i++) {
            if (i) outbuf_add(out, ", ");
            outbuf_addv(out, "$%d", i + 1);
        }
        outbuf_addchar(out, ')');
        break;
    default: {   // a function of the owner's program
        const object* owner = f->owner;
        if (!owner || (owner->flags & O_DESTRUCTED) || !owner->prog ||
            f->f.local.index >= num_function_indexes(owner->prog)) {
            outbuf_addchar(out, '0');
            break;
        }
        const function_entry* e = find_func_entry(owner->prog, f->f.local.index);
        outbuf_add(out, e->name ? e->name : "0");
        break;
    }
    }
    if (f->args) {
        // Bound arguments keep the pointer's indentation, so a chain of
        // pointers each bound to the next would never reach the depth
        // limit: such chains stop at a fixed nesting instead.
        static int funp_depth = 0;
        if (funp_depth >= MAX_FUNP_NESTING) {
            outbuf_add(out, ", ...");
        } else {
            struct depth_guard {   // an error unwinding through here restores the count
                depth_guard() { funp_depth++; }
                ~depth_guard() { funp_depth--; }
            } guard;
            for (int i = 0; i < f->args->size; i++) {
                outbuf_add(out, ", ");
                svalue_to_string(&f->args->item[i], out, indent, 0, 0);
            }
        }
    }
    outbuf_add(out, " :)");
}

void svalue_to_string(const svalue* v, outbuffer_t* ob, int indent, int trailing, int no_indent) {
    if (indent > 20) {
        outbuf_add(ob, "...");
        return;
    }
    if (!no_indent) add_spaces(ob, indent);
    switch (v->type & ~T_FREED) {
    case T_INVALID:
        outbuf_add(ob, "T_INVALID");
        break;
    case T_LVALUE:
        if (!v->u.lvalue) {   // never made by the machine
            outbuf_add(ob, "!ERROR: GARBAGE SVALUE!");
            break;
        }
        outbuf_add(ob, "lvalue: ");
        svalue_to_string(v->u.lvalue, ob, indent + 2, trailing, 0);
        return;
    case T_NUMBER:
        outbuf_addv(ob, "%d", (int)v->u.number);
        break;
    case T_REAL:
        outbuf_addv(ob, "%f", (double)v->u.real);
        break;
    case T_STRING:
        outbuf_addchar(ob, '"');
        outbuf_addn(ob, v->u.string, (int)svalue_strlen(v));
        outbuf_addchar(ob, '"');
        break;
    case T_ARRAY: {
        const array* a = v->u.arr;
        if (a->size == 0) {
            outbuf_add(ob, "({ })");
            break;
        }
        outbuf_addv(ob, "({ /* sizeof() == %d */\n", (int)a->size);
        for (int i = 0; i < a->size; i++) svalue_to_string(&a->item[i], ob, indent + 2, i < a->size - 1, 0);
        outbuf_addchar(ob, '\n');
        add_spaces(ob, indent);
        outbuf_add(ob, "})");
        break;
    }
    case T_OBJECT:
        if (!v->u.ob || (v->u.ob->flags & O_DESTRUCTED))
            outbuf_addchar(ob, '0');
        else
            add_object(v->u.ob, ob);
        break;
    case T_MAPPING: {
        const mapping* m = v->u.map;
        if (m->count == 0) {
            outbuf_add(ob, "([ ])");
            break;
        }
        outbuf_addv(ob, "([ /* sizeof() == %u */\n", (unsigned)m->count);
        for (unsigned b = 0; b <= m->mask; b++)
            for (const mapping_node* n = m->table[b]; n; n = n->next) {
                svalue_to_string(&n->key, ob, indent + 2, 0, 0);
                outbuf_add(ob, " : ");
                svalue_to_string(&n->value, ob, indent + 4, 1, 1);
            }
        add_spaces(ob, indent);
        outbuf_add(ob, "])");
        break;
    }
    case T_FUNCTION:
        add_function(v->u.fp, ob, indent);
        break;
    case T_BUFFER:
        outbuf_add(ob, "<buffer>");
        break;
    case T_CLASS: {
        const class_value* c = v->u.cls;
        outbuf_addv(ob, "CLASS( %d%s", (int)c->size, c->size == 1 ? " element\n" : " elements\n");
        for (int i = 0; i < c->size; i++) svalue_to_string(&c->item[i], ob, indent + 2, i < c->size - 1, 0);
        outbuf_addchar(ob, '\n');
        add_spaces(ob, indent);
        outbuf_add(ob, " )");
        break;
    }
    default:
        outbuf_add(ob, "!ERROR: GARBAGE SVALUE!");
        break;
    }
    if (trailing) outbuf_add(ob, ",\n");
}
