// Tests of reclaim_objects: references to destructed objects disappear
// from variables, arrays, class values, mappings and function pointers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "values/program.h"
#include "world/reclaim.h"
#include "values/array.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/svalue.h"
#include "vm/function.h"
#include "values/object.h"
#include "world/simulate.h"

namespace {

svalue object_value(object* ob) {
    ob->ref++;
    svalue v{};
    v.type = T_OBJECT;
    v.u.ob = ob;
    return v;
}

svalue number_value(int n) {
    svalue v{};
    v.type = T_NUMBER;
    v.u.number = n;
    return v;
}

// Inserts key (whose reference is released: the node keeps a copy) with
// value (whose reference the node takes).
void put(mapping* m, svalue key, svalue value) {
    svalue* slot = find_for_insert(m, &key, 1);
    *slot = value;
    free_svalue(&key);
}

}  // namespace

TEST(DriverReclaim, PurgesDestructedObjectsEverywhere) {
    program* prog = static_cast<program*>(calloc(1, sizeof(program)));
    prog->num_vars_total = 5;
    object* holder = get_empty_object(5);
    holder->prog = prog;
    object* dead = get_empty_object(0);   // destructed once the values hold it
    object* live = get_empty_object(0);

    // var 0: the dead object itself
    holder->variables[0] = object_value(dead);
    // var 1: ({ dead, live, ({ dead }) })
    array* inner = allocate_array(1);
    inner->item[0] = object_value(dead);
    array* outer = allocate_array(3);
    outer->item[0] = object_value(dead);
    outer->item[1] = object_value(live);
    outer->item[2].type = T_ARRAY;
    outer->item[2].u.arr = inner;
    holder->variables[1].type = T_ARRAY;
    holder->variables[1].u.arr = outer;
    // var 2: ([ dead : 1, 7 : dead, live : 2 ])
    mapping* m = allocate_mapping(0);
    put(m, object_value(dead), number_value(1));
    put(m, number_value(7), object_value(dead));
    put(m, object_value(live), number_value(2));
    holder->variables[2].type = T_MAPPING;
    holder->variables[2].u.map = m;
    // var 3: a class value holding the dead object
    class_value* cls = allocate_class_by_size(1);
    free_svalue(&cls->item[0]);
    cls->item[0] = object_value(dead);
    holder->variables[3].type = T_CLASS;
    holder->variables[3].u.cls = cls;
    // var 4: 26 nested arrays with the dead object at the bottom: too deep
    array* bottom = allocate_array(1);
    bottom->item[0] = object_value(dead);
    array* chain = bottom;
    for (int i = 0; i < 25; i++) {
        array* a = allocate_array(1);
        a->item[0].type = T_ARRAY;
        a->item[0].u.arr = chain;
        chain = a;
    }
    holder->variables[4].type = T_ARRAY;
    holder->variables[4].u.arr = chain;

    dead->flags |= O_DESTRUCTED;
    object* saved_list = obj_list;
    obj_list = holder;
    EXPECT_EQ(reclaim_objects(), 6);
    obj_list = saved_list;

    EXPECT_EQ(holder->variables[0].type, T_NUMBER);
    EXPECT_EQ(holder->variables[0].subtype, T_UNDEFINED);
    EXPECT_EQ(outer->item[0].subtype, T_UNDEFINED);
    EXPECT_EQ(outer->item[1].u.ob, live);
    EXPECT_EQ(inner->item[0].subtype, T_UNDEFINED);
    EXPECT_EQ(m->count, 2u);
    svalue seven = number_value(7);
    svalue* v7 = find_in_mapping(m, &seven);
    ASSERT_NE(v7, nullptr);
    EXPECT_EQ(v7->subtype, T_UNDEFINED);
    EXPECT_EQ(cls->item[0].subtype, T_UNDEFINED);
    EXPECT_EQ(bottom->item[0].u.ob, dead);   // below the depth limit: kept
    EXPECT_EQ(dead->ref, 2);                 // ours and the one too deep to see
    EXPECT_EQ(live->ref, 3);

    for (int i = 0; i < 5; i++)
        free_svalue(&holder->variables[i]);
    EXPECT_EQ(dead->ref, 1);
    EXPECT_EQ(live->ref, 1);
    holder->prog = nullptr;
    free(prog);
    holder->flags |= O_DESTRUCTED;
    live->flags |= O_DESTRUCTED;
    free_object(holder, "test");
    free_object(live, "test");
    free_object(dead, "test");
}

TEST(DriverReclaim, FunctionPointersLoseADestructedOwner) {
    program* prog = static_cast<program*>(calloc(1, sizeof(program)));
    prog->num_vars_total = 2;
    object* holder = get_empty_object(2);
    holder->prog = prog;
    object* dead = get_empty_object(0);

    funp f{};
    f.ref = 1;
    f.kind = FP_EFUN;
    f.owner = dead;
    dead->ref++;
    f.args = allocate_array(1);
    f.args->item[0] = object_value(dead);
    holder->variables[0].type = T_FUNCTION;
    holder->variables[0].u.fp = &f;

    // A pointer to a function of the owner's program holds that program.
    program* owner_prog = static_cast<program*>(calloc(1, sizeof(program)));
    owner_prog->ref_count = 1;
    owner_prog->funp_ref_count = 1;
    funp local{};
    local.ref = 1;
    local.kind = FP_LOCAL;
    local.owner = dead;
    dead->ref++;
    local.f.local.prog = owner_prog;
    holder->variables[1].type = T_FUNCTION;
    holder->variables[1].u.fp = &local;
    dead->flags |= O_DESTRUCTED;

    object* saved_list = obj_list;
    obj_list = holder;
    EXPECT_EQ(reclaim_objects(), 3);   // two owners and the bound argument
    obj_list = saved_list;
    EXPECT_EQ(f.owner, nullptr);
    EXPECT_EQ(local.owner, nullptr);
    EXPECT_EQ(local.f.local.prog, nullptr);
    EXPECT_EQ(owner_prog->funp_ref_count, 0u);
    EXPECT_EQ(owner_prog->ref_count, 1u);
    free(owner_prog);
    EXPECT_EQ(f.args->item[0].subtype, T_UNDEFINED);
    EXPECT_EQ(dead->ref, 1);

    free_array(f.args);
    holder->variables[0] = const0;
    holder->variables[1] = const0;
    holder->prog = nullptr;
    free(prog);
    holder->flags |= O_DESTRUCTED;
    free_object(holder, "test");
    free_object(dead, "test");
}
