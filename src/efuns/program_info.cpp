// efuns/program_info.cpp - the efuns that look into an object's program:
// what it inherits, which functions and variables it has, their profile
// and sizes, whether it could give up its code, and the variables of the
// current object by name.
#include <string>

#include "compiler/compiler.h"
#include "values/program.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/save_object.h"
#include "world/simulate.h"

// Replaces the n arguments by the array (its reference moves to the stack).
static void return_array(array* a, int n) {
    // The array must not be in a stack slot when this runs. Callers that parked it above their
    // arguments step sp back first without freeing, so its single reference is moved and not
    // dropped.
    pop_n_elems(n);
    push_refed_array(a);
}

static void return_mapping(mapping* m, int n) {
    pop_n_elems(n);
    push_refed_mapping(m);
}

// Takes a reference of its own, so the program keeps the one it holds. The old value of the slot
// is not freed: all three setters are for fresh elements.
static void set_shared_item(svalue* slot, char* shared) {
    slot->type = T_STRING;
    slot->subtype = STRING_SHARED;
    slot->u.string = ref_string(shared);
}

static void set_text_item(svalue* slot, const std::string& text) {
    slot->type = T_STRING;
    slot->subtype = STRING_MALLOC;
    slot->u.string = int_string_copy(text.c_str());
}

// The pointer member is cleared before the number is written, so any bytes of the union that the
// number does not cover hold no leftovers.
static void set_number_item(svalue* slot, int32_t n) {
    slot->type = T_NUMBER;
    slot->subtype = 0;
    slot->u.ptr = nullptr;
    slot->u.number = n;
}

// ---------------------------------------------------------------------------
// inherits

// 1 when `target` is inherited somewhere below prog, 2 when a direct
// inherit has its file name but is another program (the file was
// recompiled since), 0 when neither.
static int inherits_program(const program* prog, const program* target) {
    // Searches depth first, and the first inherit that decides ends the search. Only a direct
    // inherit can give 2: any nonzero answer from deeper down is returned as 1.
    for (unsigned i = 0; i < prog->num_inherits; i++) {
        const program* p = prog->inherits[i].prog;
        if (!p)
            continue;
        if (p == target)
            return 1;
        if (p->file_name == target->file_name)
            return 2;
        if (inherits_program(p, target))
            return 1;
    }
    return 0;
}

void f_inherits() {
    object* ob = sp->u.ob;
    object* base = find_object2(sp[-1].u.string);
    int result = 0;
    // A base file with no loaded object, or a missing program on either side, leaves the answer 0.
    // The programs are compared before the pop, while the arguments still hold the object.
    if (base && base->prog && ob->prog)
        result = inherits_program(ob->prog, base->prog);
    pop_2_elems();
    push_number(result);
}

// ---------------------------------------------------------------------------
// functions, variables, function_exists

// The function indexes functions() lists: all, less the global initialiser.
static unsigned listed_function_count(const program* prog) {
    // Taking one off the count hides the last index, as the caller walks from 0 to n - 1. This
    // relies on the initialiser having the highest function index.
    unsigned n = num_function_indexes(prog);
    if (global_init_entry(prog))
        n--;
    return n;
}

// The description of one function: name, argument count, return type and
// the argument types where the defining program recorded them.
static array* describe_function(const program* def, const function_entry* fe) {
    // A function with two arguments gives five elements: name, 2, return type, then the argument
    // types at places 3 and 4. Without recorded types those places keep the 0 they were allocated
    // with.
    array* d = allocate_array(3 + fe->num_args);
    set_shared_item(&d->item[0], fe->name);
    set_number_item(&d->item[1], fe->num_args);
    set_text_item(&d->item[2], get_type_name(fe->return_type));
    // The type tables go by the position in the defining program's own function table, not by the
    // index in the inheriting program. So fe must point into def->functions.
    unsigned entry = static_cast<unsigned>(fe - def->functions);
    if (def->arg_type_index && def->arg_types && def->arg_type_index[entry] != INDEX_START_NONE) {
        unsigned start = def->arg_type_index[entry];
        for (unsigned j = 0; j < fe->num_args; j++)
            set_text_item(&d->item[3 + j], get_type_name(def->arg_types[start + j]));
    }
    return d;
}

void f_functions() {
    int flag = sp->u.number;
    const program* prog = sp[-1].u.ob->prog;
    unsigned n = prog ? listed_function_count(prog) : 0;
    array* a = allocate_array(static_cast<int>(n));
    // On the stack the half-filled array is freed if a later allocation raises an error.
    push_refed_array(a);
    for (unsigned i = 0; i < n; i++) {
        const program* def = nullptr;
        const function_entry* fe = find_func_entry(prog, i, &def);
        if (!fe || !fe->name)
            continue;   // a damaged index: left 0
        if (!flag) {
            set_shared_item(&a->item[i], fe->name);
            continue;
        }
        a->item[i].type = T_ARRAY;
        a->item[i].subtype = 0;
        a->item[i].u.arr = describe_function(def, fe);
    }
    // Steps over the array without freeing it; return_array then drops the two arguments and
    // pushes the same reference again.
    sp--;
    return_array(a, 2);
}

void f_variables() {
    int flag = sp->u.number;
    const program* prog = sp[-1].u.ob->prog;
    // The total covers inherited variables as well as the program's own, so index i runs over the
    // slots of the whole object.
    unsigned n = prog ? prog->num_vars_total : 0;
    array* a = allocate_array(static_cast<int>(n));
    push_refed_array(a);
    for (unsigned i = 0; i < n; i++) {
        char* name = variable_name(prog, i);
        if (!name)
            continue;
        if (!flag) {
            set_shared_item(&a->item[i], name);
            continue;
        }
        // With the flag set each variable becomes a pair of name and type text. The pair is hung
        // into the result before it is filled, so the stack already owns it if copying the type
        // text raises.
        array* d = allocate_array(2);
        a->item[i].type = T_ARRAY;
        a->item[i].subtype = 0;
        a->item[i].u.arr = d;
        set_shared_item(&d->item[0], name);
        set_text_item(&d->item[1], get_type_name(variable_type(prog, i)));
    }
    sp--;
    return_array(a, 2);
}

void f_function_exists() {
    int n = st_num_arg;
    // The first argument lies n - 1 below the top: with three arguments args[0] is sp[-2]. The
    // object defaults to the current one and the flag to 0.
    svalue* args = sp - n + 1;
    object* ob = n > 1 ? args[1].u.ob : current_object;
    int flag = n > 2 ? args[2].u.number : 0;
    const char* file = nullptr;
    // A destructed object or one without a program skips the search, and the null file then gives
    // 0.
    if (!object_is_gone(ob) && ob->prog)
        file = function_exists(args[0].u.string, ob, flag);
    std::string result;
    if (file) {
        // the program's name as objects are named: "/" in front, no ".c"
        std::string name = file;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
            name.resize(name.size() - 2);
        result = "/" + name;
    }
    // The arguments may hold the last reference to the object the file name came from. So
    // "std/room.c" was already turned into "/std/room" in a string of its own, and afterwards file
    // is only tested for null.
    pop_n_elems(n);
    if (file)
        copy_and_push_string(result.c_str());
    else
        push_number(0);
}

// ---------------------------------------------------------------------------
// function_profile, program_info

void f_function_profile() {
    program* prog = sp->u.ob->prog;
    // Only functions defined in this program are reported; inherited ones are counted in the
    // programs that define them.
    int n = prog ? prog->num_own_functions : 0;
    array* a = allocate_array(n);
    push_refed_array(a);
    for (int i = 0; i < n; i++) {
        function_entry* fe = &prog->functions[i];
        mapping* m = allocate_mapping(4);
        // The mapping is tied to the array before its pairs are added, so an error while adding
        // them frees it too.
        a->item[i].type = T_MAPPING;
        a->item[i].subtype = 0;
        a->item[i].u.map = m;
        add_mapping_pair(m, "calls", static_cast<int32_t>(fe->calls));
        // the coarse profiling clock can credit callees with a tick more
        // than the caller measured: self time never goes below 0
        uint32_t self = fe->total_time > fe->children_time ? fe->total_time - fe->children_time : 0;
        add_mapping_pair(m, "self", static_cast<int32_t>(self));
        add_mapping_pair(m, "children", static_cast<int32_t>(fe->children_time));
        add_mapping_shared_string(m, "name", fe->name);
    }
    // The counters are cleared in a second pass, after every mapping is complete. An error while
    // building the result therefore loses no measurements, and each successful call starts a new
    // measuring period.
    for (int i = 0; i < n; i++)
        prog->functions[i].calls = prog->functions[i].total_time = prog->functions[i].children_time = 0;
    sp--;
    return_array(a, 1);
}

// The nine size figures of one program.
struct program_figures {
    long header, code, functions, strings, vars, classes, inherits, saved_types, total;
};

// Adds to the figures instead of setting them, so one struct can sum many programs. With 5
// inherited and 10 own functions the function figure grows by 5 * 2 + 10 * 26 = 270.
static void add_program_figures(const program* p, program_figures* f) {
    f->header += 88;
    f->code += p->code_size;
    f->functions += p->inherited_function_count * 2L + p->num_own_functions * 26L;
    f->strings += p->num_strings * 4L;
    f->vars += p->num_own_vars * 6L;
    if (p->num_classes) {
        // The last class's index plus its size serves as the member count of all classes. For
        // classes of 3 and 4 members that is 3 + 4 = 7, giving 8 * 2 + 4 * 7 = 44. The test above
        // keeps num_classes - 1 from running below zero.
        const class_def* last = &p->classes[p->num_classes - 1];
        f->classes += 8L * p->num_classes + 4L * (last->index + last->size);
    }
    f->inherits += p->num_inherits * 12L;
    f->saved_types += p->num_own_functions * 2L;
    // Argument types count only for functions that have them recorded. Three functions, one of
    // them with two typed arguments, add 3 * 2 + 2 * 2 = 10.
    if (p->arg_type_index)
        for (unsigned i = 0; i < p->num_own_functions; i++)
            if (p->arg_type_index[i] != INDEX_START_NONE)
                f->saved_types += 2L * p->functions[i].num_args;
    // Taken from the program's own total, not summed from the figures above, so the two need not
    // agree.
    f->total += p->total_size;
}

// Sums over all programs can outgrow an LPC number; a figure of 3000000000 is reported as
// 2147483647 and does not wrap to a negative one.
static int32_t clip(long v) {
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

void f_program_info() {
    program_figures f{};
    if (st_num_arg) {
        object* ob = sp->u.ob;
        // Clones share the program of their blueprint, so counting them would add it again. Asking
        // about a clone therefore gives zeros throughout.
        if (!(ob->flags & O_CLONE) && ob->prog)
            add_program_figures(ob->prog, &f);
    } else {
        for (object* ob = obj_list; ob; ob = ob->next_all)
            if (!(ob->flags & O_CLONE) && ob->prog)
                add_program_figures(ob->prog, &f);
    }
    mapping* m = allocate_mapping(9);
    push_refed_mapping(m);
    add_mapping_pair(m, "header size", clip(f.header));
    add_mapping_pair(m, "code size", clip(f.code));
    add_mapping_pair(m, "function size", clip(f.functions));
    add_mapping_pair(m, "string size", clip(f.strings));
    add_mapping_pair(m, "var size", clip(f.vars));
    add_mapping_pair(m, "class size", clip(f.classes));
    add_mapping_pair(m, "inherit size", clip(f.inherits));
    add_mapping_pair(m, "saved type size", clip(f.saved_types));
    add_mapping_pair(m, "total size", clip(f.total));
    sp--;
    return_mapping(m, st_num_arg);
}

// ---------------------------------------------------------------------------
// replaceable, function_owner

void f_replaceable() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    object* ob = args[0].u.ob;
    program* prog = ob->prog;
    array* names = n > 1 ? args[1].u.arr : nullptr;
    // Function names are shared strings, so the comparisons below are by pointer.
    char* create = findstring("create");
    char* init = findstring("#global_init#");
    int result = 1;
    // Stops at the first function of the program's own that is neither create, the initialiser nor
    // on the caller's list.
    for (unsigned i = 0; prog && i < num_function_indexes(prog) && result; i++) {
        if (prog->func_flags[i] & (FUNC_ALIAS | FUNC_INHERITED | FUNC_UNDEFINED | FUNC_PROTOTYPE))
            continue;
        if (i < prog->inherited_function_count)
            continue;   // a damaged flag word: only own entries have names here
        const char* name = prog->functions[i - prog->inherited_function_count].name;
        if (name == create || name == init)
            continue;
        bool ignored = false;
        // Elements that are not strings are passed over, and a text that is not in the shared
        // string table cannot name a function.
        for (int j = 0; names && j < names->size && !ignored; j++)
            ignored = names->item[j].type == T_STRING && findstring(names->item[j].u.string) == name;
        if (!ignored)
            result = 0;
    }
    // These are the conditions under which replace_program raises an error. An object without a
    // program gets here with 1, as the loop never ran.
    if (result && (ob == simul_efun_ob || !prog || prog->funp_ref_count))
        result = 0;
    pop_n_elems(n);
    push_number(result);
}

void f_function_owner() {
    object* owner = sp->u.fp->owner;
    if (object_is_gone(owner)) {
        pop_stack();
        push_undefined();
        return;
    }
    // Popping the function pointer may drop the last reference to its owner. This extra one
    // bridges the gap until push_object has taken its own.
    add_ref(owner, "function_owner");
    pop_stack();
    push_object(owner);
    free_object(owner, "function_owner");
}

// ---------------------------------------------------------------------------
// fetch_variable, store_variable

// The slot of the current object's global variable of that name.
static svalue* named_variable(const char* name) {
    object* ob = current_object;
    // Variable names are shared strings, so a text unknown to the string table names no variable.
    // That case, a destructed object and a missing program all leave slot at -1 and end in the
    // error.
    char* shared = findstring(name);
    int slot = -1;
    if (shared && !object_is_gone(ob) && ob->prog)
        slot = find_global_variable(ob->prog, shared, nullptr, 0);
    if (slot < 0)
        error("No variable named '%s'!\n", name);
    return &ob->variables[slot];
}

void f_fetch_variable() {
    svalue* var = named_variable(sp->u.string);
    svalue copy;
    // The copy takes its own reference, so the variable keeps its value. It then replaces the name
    // in the same stack slot, once the name's string has been freed.
    assign_svalue_no_free(&copy, var);
    free_string_svalue(sp);
    *sp = copy;
}

void f_store_variable() {
    // The lookup comes first because it may raise an error, which must find both arguments still
    // on the stack and the old value untouched.
    svalue* var = named_variable(sp[-1].u.string);
    free_svalue(var);
    *var = *sp--;   // the value's reference moves into the variable
    pop_stack();
}
