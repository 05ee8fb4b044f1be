// compiler/decl_calls.cpp - calls: of program functions (checked against
// their declarations), of simul_efuns, of efuns (checked against the efun
// table), of inherited functions by name, and function pointers.
#include <cstring>
#include <string>

#include "compiler/compiler.h"
#include "compiler/compile_file.h"
#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/world_interface.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"
#include "compiler/trees.h"

namespace {

// Placeholder result for the error paths below: callers get a usable constant node rather than
// null, and the type is set to TYPE_ANY so that later type checks do not treat it as a plain int.
tree_node* mixed_zero() {
    tree_node* n = make_number_node(0);
    n->type = TYPE_ANY;
    return n;
}

// An argument list is a header node whose r.expr is the first element; elements are chained
// through r.expr and carry LIST_ELEMENT_SPREAD in their type field. A null list counts as 0.
int count_spread(const tree_node* list) {
    int n = 0;
    if (list)
        for (const tree_node* e = list->r.expr; e; e = e->r.expr)
            if (e->type & LIST_ELEMENT_SPREAD)
                n++;
    return n;
}

// The argument count is stored in l.number here and the generator later picks the instruction form
// from it, so arguments must be added to the list before this is called, not after.
tree_node* efun_node(int row, tree_node* args, int type) {
    const efun_row& f = predefs[row];
    tree_node* n = new_node();
    n->kind = NODE_EFUN_CALL;
    n->v.number = f.code;
    n->l.number = expr_list_count(args);
    n->r.expr = args;
    n->type = (uint8_t)type;
    return n;
}

// Checks the arguments of a fixed-arity efun against its argument type
// lists, converting int to float and back where only the other is taken.
// Returns false after an error.
bool check_efun_arg_types(int row, tree_node* args) {
    const efun_row& f = predefs[row];
    if (f.arg_index < 0 || !args)
        return true;
    // The table holds, for each argument in turn, the accepted types ended by a 0. For example
    // TYPE_NUMBER, TYPE_REAL, 0, TYPE_OBJECT, 0 describes a first argument that may be int or
    // float and a second that must be an object.
    const uint16_t* list = efun_arg_types + f.arg_index;
    int argn = 0;
    for (tree_node* e = args->r.expr; e; e = e->r.expr) {
        // How many values a spread yields is unknown until run time, so arguments from here on
        // cannot be matched to positions and are left unchecked.
        if (e->type & LIST_ELEMENT_SPREAD)
            break;
        argn++;
        if (argn > f.max_args)
            break;
        bool found = false, takes_int = false, takes_float = false;
        const uint16_t* alt = list;
        // The scan goes on after a match for two reasons: both number flags must be known for the
        // conversion below, and alt has to end on the 0 so that alt + 1 is the next argument's
        // list.
        for (; *alt; alt++) {
            if (*alt == TYPE_NUMBER)
                takes_int = true;
            if (*alt == TYPE_REAL)
                takes_float = true;
            if (!found && compatible_types(e->v.expr->type, *alt))
                found = true;
        }
        list = alt + 1;
        if (!found) {
            yyerrorf("Bad argument %d to efun %s()", argn, f.name);
            return false;
        }
        int t = e->v.expr->type;
        // Conversion happens only when exactly one of the two number types is accepted. An int
        // passed where both are listed stays an int. The promoted expression replaces the old one
        // inside the list element.
        if (t == TYPE_NUMBER && takes_float && !takes_int)
            e->v.expr = do_promotions(e->v.expr, TYPE_REAL);
        else if (t == TYPE_REAL && takes_int && !takes_float)
            e->v.expr = do_promotions(e->v.expr, TYPE_NUMBER);
    }
    return true;
}

// Gives an empty string for an entry that is missing or has no name, so the result can go straight
// into a %s of an error message.
const char* def_name(const function_def* d) {
    const function_entry* e = def_function_entry(d);
    return e && e->name ? e->name : "";
}

}  // namespace

// Reports errors but does not stop the call from being built: the result is the type of the call
// expression, whatever was reported. Without exact_types only the hidden-function check is made.
int validate_function_call(int fdef, tree_node* args) {
    function_def* d = function_def_at(fdef);
    const function_entry* entry = def_function_entry(d);
    const char* name = def_name(d);
    int flags = d->flags;
    int given = expr_list_count(args);
    bool spread = count_spread(args) > 0;
    if (flags & DECL_HIDDEN)
        yyerrorf("Illegal to call inherited private function '%s'", name);
    if (exact_types) {
        if (flags & FUNC_UNDEFINED) {
            // An undefined function gets just this message. The count is checked only for strictly
            // typed, non-varargs functions; there a spread is refused outright because its length
            // cannot be compared with num_args.
            yyerrorf("Function %s undefined", name);
        } else if ((flags & FUNC_STRICT_TYPES) && !(flags & FUNC_VARARGS) && entry) {
            if (spread)
                yyerrorf("Illegal to pass a variable number of arguments to non-varargs function %s\n", name);
            else if (given != entry->num_args)
                yyerrorf("Wrong number of arguments to %s\n    Expected: %d  Got: %d", name, entry->num_args, given);
        }
        // Argument types, when they are known.
        const uint16_t* types = nullptr;
        program* from = nullptr;
        // The program's own functions keep their argument types in the compiler's memory areas,
        // indexed by own_entry. For inherited ones the types come from the finished program, if it
        // saved any. INDEX_START_NONE means that no types were recorded, and the check is skipped.
        if (!(flags & FUNC_INHERITED)) {
            uint16_t idx = area_items<uint16_t>(A_ARGUMENT_INDEX)[d->own_entry];
            if (idx != INDEX_START_NONE)
                types = area_items<uint16_t>(A_ARGUMENT_TYPES) + idx;
        } else if (d->prog && d->prog->arg_types && d->prog->arg_type_index && entry) {
            from = d->prog;
            // The entry's position in the function table of the inherited program is also its
            // index in arg_type_index; the bound keeps an entry outside that table from reading
            // past the index.
            unsigned k = (unsigned)(entry - from->functions);
            if (k < from->num_own_functions && from->arg_type_index[k] != INDEX_START_NONE)
                types = from->arg_types + from->arg_type_index[k];
        }
        if (types && entry) {
            int n = entry->num_args;
            // The last parameter of a true varargs function collects the remaining values, so it
            // has no single type to compare. With num_args 3, only the first two arguments are
            // checked.
            if (flags & FUNC_TRUE_VARARGS)
                n--;
            int i = 0;
            for (tree_node* e = args ? args->r.expr : nullptr; e && i < n; e = e->r.expr, i++) {
                if (e->type & LIST_ELEMENT_SPREAD)
                    break;
                // A type taken from an inherited program goes through fix_class_type with that
                // program before it is compared; types of the program's own functions are used as
                // stored.
                int want = from ? fix_class_type(types[i], from) : types[i];
                if (!compatible_types(e->v.expr->type, want)) {
                    std::string m = "Bad type for argument " + std::to_string(i + 1) + " of " + name + " ";
                    error_with_types(m.c_str(), want, e->v.expr->type, nullptr);
                }
            }
        }
    }
    if (!entry)
        return TYPE_ANY;
    if (flags & FUNC_INHERITED)
        return d->prog ? fix_class_type(entry->return_type, d->prog) : entry->return_type;
    return entry->return_type;
}

// Checks a call and returns the node to use for it, which is not necessarily an efun call: sizeof
// of an array literal becomes a constant and a rejected call becomes an any-typed zero. A null
// args is replaced by an empty list, and a default argument may be appended to the caller's list.
tree_node* validate_efun_call(int row, tree_node* args) {
    const efun_row& f = predefs[row];
    if (!args)
        args = new_expr_list();
    int n = expr_list_count(args);
    int spreads = count_spread(args);

    // Folds sizeof of an array literal at compile time. For sizeof(({ f(), 2 })) the count 2 is
    // taken from the literal, and whatever insert_pop_value keeps of it is placed before the
    // constant, so that the call to f still happens.
    if (std::strcmp(f.name, "sizeof") == 0 && n == 1 && !spreads) {
        tree_node* a = args->r.expr->v.expr;
        if (a->kind == NODE_AGGREGATE && a->v.number == OP_AGGREGATE) {
            tree_node* num = make_number_node(a->l.number);
            tree_node* side = insert_pop_value(a);
            if (!side)
                return num;
            tree_node* s = make_sequence_node(side, num);
            s->type = num->type;
            return s;
        }
    }
    // A default can supply just one argument, the last required one. With min_args 1 and no
    // arguments given, n is 0, the default is appended and n becomes 1. With two missing, nothing
    // is added and the call fails below.
    if (!spreads && f.default_arg != DEFAULT_NONE && n == f.min_args - 1) {
        tree_node* d;
        if (f.default_arg == DEFAULT_THIS_OBJECT)
            d = efun_node(this_efun, new_expr_list(), TYPE_OBJECT);
        else
            d = make_number_node(f.default_arg);
        expr_list_append(args, d, false);
        n++;
    }
    // A spread may yield no values at all, so it does not count towards the required arguments.
    int real_args = n - spreads;
    if (real_args < f.min_args) {
        yyerrorf("Too few arguments to %s", f.name);
        return mixed_zero();
    }
    if (f.max_args != -1 && real_args > f.max_args) {
        yyerrorf("Too many arguments to %s", f.name);
        return mixed_zero();
    }
    if (f.max_args != -1 && spreads) {
        yyerrorf("Illegal to pass variable number of arguments to non-varargs efun %s", f.name);
        return mixed_zero();
    }
    // Type checks need a fixed argument list, so they are left out for efuns with max_args -1.
    if (f.max_args != -1 && exact_types && !check_efun_arg_types(row, args))
        return mixed_zero();
    // An efun without a result is typed void, but expressions still expect a value on the stack.
    // The flag added to its code makes generate_efun_call follow the instruction with a constant
    // 0.
    tree_node* node = efun_node(row, args, f.result_type == TYPE_NOVALUE ? TYPE_VOID : f.result_type);
    if (f.result_type == TYPE_NOVALUE)
        node->v.number |= EFUN_PUSHES_ZERO;
    return node;
}

// ---------------------------------------------------------------------
// Inherited calls by name.

namespace {

// Filled in by search_inherited only when it returns true. defined_in is kept beside return_type
// because the type has to be translated from the program that defined the function.
struct inherited_hit {
    int index;          // in the searched program's index space
    bool is_private;
    int return_type;
    const program* defined_in;
};

// Looks f up in prog: its own table first, then its inherits from the last
// to the first.
bool search_inherited(const program* prog, const char* shared_f, inherited_hit* hit) {
    int j = lookup_own_function(prog, shared_f);
    if (j >= 0) {
        // A program numbers its inherited functions first and its own after them. With 10
        // inherited functions, own function 2 has index 12.
        unsigned index = prog->inherited_function_count + (unsigned)j;
        uint16_t flags = prog->func_flags[index];
        // A mere prototype or undefined entry is not a hit; the search goes on in the inherited
        // programs, which may hold a real definition.
        if (!(flags & (FUNC_UNDEFINED | FUNC_PROTOTYPE))) {
            hit->index = (int)index;
            hit->is_private = (flags & (DECL_PRIVATE | DECL_HIDDEN)) != 0;
            hit->return_type = prog->functions[j].return_type;
            hit->defined_in = prog;
            return true;
        }
    }
    for (int k = prog->num_inherits - 1; k >= 0; k--) {
        const inherit_entry& ie = prog->inherits[k];
        if (search_inherited(ie.prog, shared_f, hit)) {
            // Offsets add up as the recursion returns. Index 3 in a program inherited at offset 10
            // becomes 13 here, and the next level up adds its own offset. Privacy is added
            // likewise: one private inherit on the path makes the whole hit private.
            hit->index += ie.function_offset;
            if (ie.modifiers & DECL_PRIVATE)
                hit->is_private = true;
            return true;
        }
    }
    return false;
}

bool inherit_name_matches(const program* prog, const char* want, size_t want_len) {
    const char* fname = prog->file_name;
    size_t len = std::strlen(fname);
    if (len >= 2 && std::strcmp(fname + len - 2, ".c") == 0)
        len -= 2;
    if (len == want_len && std::strncmp(fname, want, len) == 0)
        return true;
    return len > want_len && fname[len - want_len - 1] == '/' &&
           std::strncmp(fname + len - want_len, want, want_len) == 0;
}

}  // namespace

// Turns the given node in place into the inherited call, or into the constant 0 after an error. A
// successful call leaves r.expr, where the generator looks for the arguments, as it was.
void arrange_call_inherited(const char* encoded, tree_node* node) {
    // ":prog::f" or "::f".
    const char* colons = std::strstr(encoded + 1, "::");
    const char* want = nullptr;
    size_t want_len = 0;
    const char* fname;
    if (std::strncmp(encoded, "::", 2) == 0) {
        fname = encoded + 2;
    } else if (colons) {
        want = encoded + 1;
        want_len = (size_t)(colons - want);
        fname = colons + 2;
    } else {
        fname = encoded;
    }
    // The name shown in the error: :room::f loses its leading colon and is shown as room::f, while
    // ::f is kept whole.
    const char* written = encoded[0] == ':' && encoded[1] != ':' ? encoded + 1 : encoded;
    // Function names are looked up as shared strings. If no shared string has this text the result
    // is null, the loop is skipped and the call is reported as unknown.
    char* shared = findstring(fname);
    int ninherits = area_count<inherit_entry>(A_INHERITS);
    inherit_entry* inherits = area_items<inherit_entry>(A_INHERITS);
    for (int i = 0; shared && i < ninherits; i++) {
        if (want && !inherit_name_matches(inherits[i].prog, want, want_len))
            continue;
        inherited_hit hit;
        if (!search_inherited(inherits[i].prog, shared, &hit))
            continue;
        // A private hit ends the search with an error; inherits further on are not tried, even if
        // one has a visible function of that name.
        if (hit.is_private || (inherits[i].modifiers & DECL_PRIVATE)) {
            yyerror("Called function is private.");
            node->kind = NODE_NUMBER;
            node->v.number = 0;
            node->type = TYPE_ANY;
            return;
        }
        node->kind = NODE_INHERITED_CALL;
        node->v.number = OP_CALL_INHERITED;
        // Packs the inherit number above the function index: inherit 2 and index 5 give 131077.
        // The generator splits it again into one byte and one short, so the index has to fit in 16
        // bits.
        node->l.number = hit.index + i * 65536;
        node->type = (uint8_t)fix_class_type((uint16_t)hit.return_type, const_cast<program*>(hit.defined_in));
        return;
    }
    yyerrorf("No such inherited function %s", written);
    node->kind = NODE_NUMBER;
    node->v.number = 0;
    node->r.expr = nullptr;
    node->type = TYPE_ANY;
}

// ---------------------------------------------------------------------
// Calls by name.

tree_node* make_call_by_name(ident_entry* ihe, const char* name, tree_node* args) {
    // Resolves a name in a fixed order: a function of the program hides a simul_efun, and a
    // simul_efun hides an efun. A name that is none of these, or has no identifier entry, is
    // entered as an undefined function.
    if (!args)
        args = new_expr_list();
    if (ihe && ihe->function >= 0) {
        tree_node* n = new_node();
        n->kind = NODE_CALL;
        n->v.number = OP_CALL;
        n->l.number = ihe->function;
        n->r.expr = args;
        n->type = (uint8_t)validate_function_call(ihe->function, args);
        // Marks the enclosing functional as depending on its object, which make_functional turns
        // into FPK_NOT_BINDABLE. Simul_efun and efun calls do not need the mark.
        note_object_use();
        return n;
    }
    if (ihe && ihe->simul_efun >= 0) {
        tree_node* n = new_node();
        n->kind = NODE_CALL;
        n->v.number = OP_SIMUL_EFUN;
        n->l.number = ihe->simul_efun;
        n->r.expr = args;
        n->type = (uint8_t)compiler_world.simul_efun_return_type(ihe->simul_efun);
        return n;
    }
    if (ihe && ihe->efun >= 0)
        return validate_efun_call(ihe->efun, args);

    int f = define_new_function(name, 0, 0, DECL_VISIBLE | FUNC_UNDEFINED, TYPE_ANY);
    if (f < 0)
        return mixed_zero();
    if (exact_types) {
        yyerrorf("Undefined function %s", name[0] == ':' ? name + 1 : name);
        function_def* d = function_def_at(f);
        // After the error the entry is disguised as an inherited varargs function.
        // validate_function_call then neither reports the same entry as undefined again nor checks
        // its argument count.
        d->flags = (uint16_t)((d->flags & ~FUNC_UNDEFINED) | FUNC_INHERITED | FUNC_VARARGS);
    }
    note_object_use();
    tree_node* n = new_node();
    n->kind = NODE_CALL;
    n->v.number = OP_CALL;
    n->l.number = f;
    n->r.expr = args;
    n->type = TYPE_ANY;
    return n;
}

// The object and the function name become the first two arguments, followed by the written ones. A
// simul_efun called call_other takes over the arrow syntax as well. Either way the result type is
// any, since the target is known only at run time.
tree_node* make_call_other(tree_node* object, const char* name, tree_node* args) {
    tree_node* list = new_expr_list();
    expr_list_append(list, object, false);
    expr_list_append(list, make_string_node(name), false);
    expr_list_concat(list, args);
    ident_entry* co = lookup_ident("call_other");
    if (co && co->simul_efun >= 0) {
        tree_node* n = new_node();
        n->kind = NODE_CALL;
        n->v.number = OP_SIMUL_EFUN;
        n->l.number = co->simul_efun;
        n->r.expr = list;
        n->type = TYPE_ANY;
        return n;
    }
    return efun_node(arrow_efun, list, TYPE_ANY);
}

// The function pointer itself travels as the first argument, ahead of the call's own arguments.
tree_node* make_evaluate_call(tree_node* f, tree_node* args) {
    tree_node* list = new_expr_list();
    expr_list_append(list, f, false);
    expr_list_concat(list, args);
    return efun_node(evaluate_efun, list, TYPE_ANY);
}

// ---------------------------------------------------------------------
// Function pointers.

namespace {

// The low byte of v is the pointer kind with its flags, and the bits above it hold an index or a
// parameter count. An empty argument list is stored as null, the form the generator takes to mean
// that nothing is bound.
tree_node* function_pointer_node(int v, tree_node* body, tree_node* args) {
    tree_node* n = new_node();
    n->kind = NODE_FUNCTION_POINTER;
    n->v.number = v;
    n->l.expr = body;
    n->r.expr = (args && args->v.number) ? args : nullptr;
    n->type = TYPE_FUNCTION;
    return n;
}

}  // namespace

// The arguments here are only bound in advance, so too few is not an error, unlike in
// validate_efun_call; too many is, because the efun could never accept them.
tree_node* make_efun_pointer(int row, tree_node* args) {
    const efun_row& f = predefs[row];
    if (args && args->v.number) {
        if (f.max_args != -1 && args->v.number > f.max_args) {
            yyerrorf("Too many arguments to %s", f.name);
            return mixed_zero();
        }
        if (exact_types && f.max_args != -1 && !check_efun_arg_types(row, args))
            return mixed_zero();
    }
    return function_pointer_node(FPK_EFUN | (row << 8), nullptr, args);
}

tree_node* make_function_pointer(int token_value, tree_node* args) {
    // The token carries the kind in its low byte and an index above it: 5 * 256 + 6 means global
    // variable 5.
    int kind = token_value & 0xff;
    int index = token_value >> 8;
    switch (kind) {
    case 7:
        yyerror("Illegal to use local variable in a functional.");
        return mixed_zero();
    case 6: {
        if (args && args->v.number) {
            yyerror("Can't give parameters to functional.");
            return mixed_zero();
        }
        variable_def* v = variable_def_at(index);
        if (v->type & DECL_HIDDEN)
            yyerrorf("Illegal to use private variable '%s'", v->name);
        // A global variable becomes a small functional whose body reads it. It is tied to its
        // object through FPK_NOT_BINDABLE, since the index means something only among that
        // object's variables.
        tree_node* body = make_opcode_1_node(OP_GLOBAL, index, v->type & 0xff);
        return function_pointer_node(FPK_FUNCTIONAL | FPK_NOT_BINDABLE, body, nullptr);
    }
    case FPK_EFUN:
        return make_efun_pointer(index, args);
    case FPK_LOCAL:
        note_object_use();
        return function_pointer_node(FPK_LOCAL | (index << 8), nullptr, args);
    case FPK_SIMUL:
        return function_pointer_node(FPK_SIMUL | (index << 8), nullptr, args);
    }
    return mixed_zero();
}

tree_node* make_functional(tree_node* body) {
    function_context_t* fc = current_function_context;
    int params = 0;
    bool uses_object = false;
    tree_node* values = nullptr;
    if (fc) {
        if (fc->num_locals)
            yyerror("Illegal to use local variable in functional.");
        params = fc->num_parameters > 0 ? fc->num_parameters : 0;
        // Asking also clears the mark, so the answer is read once and kept for choosing the kind
        // below.
        uses_object = object_use_marked(fc);
        values = fc->values_list;
    }
    if (body && body->kind == NODE_STRING)
        yywarn("Function pointer returning string constant is NOT a function call");
    int kind = uses_object ? (FPK_FUNCTIONAL | FPK_NOT_BINDABLE) : FPK_FUNCTIONAL;
    // The parameter count takes the place above the kind byte: with 2 parameters, 512 is added.
    // The generator reads it back to size the frame.
    return function_pointer_node(kind | (params << 8), body, values);
}
