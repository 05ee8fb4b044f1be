// compiler/trees.cpp - allocation of syntax-tree nodes and small builders.
//
// Nodes are carved from blocks of 256.  A compilation keeps its blocks on
// one list; free_tree() moves them to a free list that the next compilation
// reuses (the contents stay intact until then), release_tree() frees them.
#include "compiler/trees.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "compiler/compiler.h"

namespace {

constexpr int NODES_PER_BLOCK = 256;

struct node_block {
    node_block* next;
    tree_node nodes[NODES_PER_BLOCK];
};

node_block* used_blocks = nullptr;   // blocks of the running compilation
node_block* free_blocks = nullptr;   // blocks handed back by free_tree()
int nodes_left = 0;                  // unused nodes in used_blocks

node_block* take_block() {
    node_block* b = free_blocks;
    if (b) {
        free_blocks = b->next;
    } else {
        b = static_cast<node_block*>(std::malloc(sizeof(node_block)));
        if (!b)
            throw std::bad_alloc();
    }
    b->next = used_blocks;
    used_blocks = b;
    nodes_left = NODES_PER_BLOCK;
    return b;
}

}  // namespace

tree_node* new_node_no_line() {
    if (nodes_left == 0)
        take_block();
    tree_node* n = &used_blocks->nodes[NODES_PER_BLOCK - nodes_left--];
    std::memset(n, 0, sizeof *n);
    return n;
}

tree_node* new_node() {
    tree_node* n = new_node_no_line();
    n->line = static_cast<uint16_t>(current_absolute_line());
    return n;
}

void free_tree() {
    // The nodes stay readable: the blocks only move to the free list, and
    // are not touched again until the next compilation makes nodes.
    while (used_blocks) {
        node_block* b = used_blocks;
        used_blocks = b->next;
        b->next = free_blocks;
        free_blocks = b;
    }
    nodes_left = 0;
}

void release_tree() {
    free_tree();
    while (free_blocks) {
        node_block* b = free_blocks;
        free_blocks = b->next;
        std::free(b);
    }
}

tree_node* make_number_node(int32_t n) {
    tree_node* x = new_node();
    x->kind = NODE_NUMBER;
    x->v.number = n;
    x->type = n ? TYPE_NUMBER : TYPE_ANY;
    return x;
}

tree_node* make_real_node(float f) {
    tree_node* x = new_node();
    x->kind = NODE_REAL;
    x->v.real = f;
    x->type = TYPE_REAL;
    return x;
}

tree_node* make_opcode_node(int op, int type) {
    tree_node* x = new_node();
    x->kind = NODE_OPCODE;
    x->v.number = op;
    x->type = static_cast<uint8_t>(type);
    return x;
}

tree_node* make_opcode_1_node(int op, int byte, int type) {
    tree_node* x = new_node();
    x->kind = NODE_OPCODE_BYTE;
    x->v.number = op;
    x->l.number = byte;
    x->type = static_cast<uint8_t>(type);
    return x;
}

tree_node* make_unary_node(int op, tree_node* operand, int type) {
    tree_node* x = new_node();
    x->kind = NODE_UNARY;
    x->v.number = op;
    x->r.expr = operand;
    x->type = static_cast<uint8_t>(type);
    return x;
}

tree_node* make_binary_node(int op, tree_node* l, tree_node* r, int type) {
    tree_node* x = new_node();
    x->kind = NODE_BINARY;
    x->v.number = op;
    x->l.expr = l;
    x->r.expr = r;
    x->type = static_cast<uint8_t>(type);
    return x;
}

tree_node* make_sequence_node(tree_node* first, tree_node* second) {
    if (!first)
        return second;
    if (!second)
        return first;
    tree_node* x = new_node_no_line();
    x->kind = NODE_SEQUENCE;
    x->l.expr = first;
    x->r.expr = second;
    return x;
}

tree_node* new_expr_list() {
    tree_node* h = new_node_no_line();
    h->kind = NODE_SEQUENCE;   // list headers are never generated as nodes
    h->v.number = 0;
    h->l.expr = h;
    h->r.expr = nullptr;
    return h;
}

tree_node* expr_list_append(tree_node* list, tree_node* expr, bool spread) {
    tree_node* e = new_node_no_line();
    e->kind = NODE_SEQUENCE;
    e->v.expr = expr;
    e->r.expr = nullptr;
    e->type = spread ? LIST_ELEMENT_SPREAD : 0;
    if (list->v.number == 0)
        list->r.expr = e;
    else
        list->l.expr->r.expr = e;
    list->l.expr = e;
    list->v.number++;
    return list;
}

tree_node* expr_list_concat(tree_node* a, tree_node* b) {
    if (!b || b->v.number == 0)
        return a;
    if (a->v.number == 0)
        a->r.expr = b->r.expr;
    else
        a->l.expr->r.expr = b->r.expr;
    a->l.expr = b->l.expr;
    a->v.number += b->v.number;
    return a;
}

int expr_list_count(const tree_node* list) {
    return list ? list->v.number : 0;
}

bool expr_list_has_spread(const tree_node* list) {
    if (!list)
        return false;
    for (const tree_node* e = list->r.expr; e; e = e->r.expr)
        if (e->type & LIST_ELEMENT_SPREAD)
            return true;
    return false;
}
