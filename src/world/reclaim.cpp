// world/reclaim.cpp - purging references to destructed objects.
#include "world/reclaim.h"

#include "values/program.h"
#include "values/array.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/svalue.h"
#include "vm/function.h"
#include "world/call_out.h"
#include "values/object.h"
#include "world/simulate.h"

// Deeper values are left alone, which also bounds the walk through
// values that contain themselves.
static constexpr int MAX_RECLAIM_DEPTH = 25;

static bool is_destructed_object(const svalue* v) {
    return v->type == T_OBJECT && (v->u.ob->flags & O_DESTRUCTED);
}

static int reclaim_svalue(svalue* v, int depth);

static int reclaim_items(svalue* item, int n, int depth) {
    int count = 0;
    for (int i = 0; i < n; i++)
        count += reclaim_svalue(&item[i], depth + 1);
    return count;
}

// The bytes the mapping statistics count for one node.
static constexpr long MAP_NODE_STAT_BYTES = 20;

// Unlinks the node at *link of bucket b and frees it with its key and
// value.  A lookup cannot find such a node (a destructed key reads as 0),
// so it is taken out here directly.
static void unlink_map_node(mapping* m, mapping_node** link, unsigned b) {
    mapping_node* node = *link;
    *link = node->next;
    if (!m->table[b])
        m->unfilled++;
    m->count--;
    total_mapping_nodes--;
    total_mapping_size -= MAP_NODE_STAT_BYTES;
    free_svalue(&node->key);
    free_svalue(&node->value);
    free_node(node);
}

static int reclaim_mapping(mapping* m, int depth) {
    int count = 0;
    for (unsigned b = 0; b <= m->mask; b++) {
        mapping_node** link = &m->table[b];
        while (*link) {
            mapping_node* node = *link;
            if (is_destructed_object(&node->key)) {
                unlink_map_node(m, link, b);
                count++;
                continue;
            }
            count += reclaim_svalue(&node->key, depth + 1);
            count += reclaim_svalue(&node->value, depth + 1);
            link = &node->next;
        }
    }
    return count;
}

static int reclaim_funp(funp* f, int depth) {
    int count = 0;
    if (f->owner && (f->owner->flags & O_DESTRUCTED)) {
        // A pointer to a function of its owner's program cannot run without
        // the owner, so its hold on that program goes too.
        if (f->kind == FP_LOCAL && f->f.local.prog) {
            program* prog = f->f.local.prog;
            f->f.local.prog = nullptr;
            if (--prog->funp_ref_count == 0 && prog->ref_count == 0)
                deallocate_program(prog);
        }
        free_object(f->owner, "reclaim_objects");
        f->owner = nullptr;
        count++;
    }
    if (f->args)
        count += reclaim_items(f->args->item, f->args->size, depth);
    return count;
}

static int reclaim_svalue(svalue* v, int depth) {
    if (depth > MAX_RECLAIM_DEPTH)
        return 0;
    switch (v->type) {
    case T_OBJECT:
        if (v->u.ob->flags & O_DESTRUCTED) {
            free_svalue(v);
            *v = const0u;
            return 1;
        }
        return 0;
    case T_ARRAY:
        return reclaim_items(v->u.arr->item, v->u.arr->size, depth);
    case T_CLASS:
        return reclaim_items(v->u.cls->item, v->u.cls->size, depth);
    case T_MAPPING:
        return reclaim_mapping(v->u.map, depth);
    case T_FUNCTION:
        return reclaim_funp(v->u.fp, depth);
    default:
        return 0;
    }
}

int reclaim_objects() {
    reclaim_call_outs();
    int count = 0;
    for (object* ob = obj_list; ob; ob = ob->next_all) {
        int n = ob->prog ? ob->prog->num_vars_total : 0;
        for (int i = 0; i < n; i++)
            count += reclaim_svalue(&ob->variables[i], 1);
    }
    return count;
}
