// efuns/sort.cpp - sort_array: the built-in comparators, the callback
// comparator and quickSort.
//
// The sort works on a private copy held on the value stack, so a
// comparator (LPC code) can neither see nor change it, and an error frees
// it.  quickSort keeps the classic recursive order of comparisons and
// swaps, which is observable with a comparator that is inconsistent or
// has side effects, but holds the pending parts in its own stack instead
// of the native one: a bad comparator cannot drive the native depth.
#include <cstring>
#include <utility>
#include <vector>

#include "efuns/result_above_args.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/interpret.h"

// Sorts base[0 .. n) with cmp(candidate, pivot): the middle element is the
// pivot, moved to the front; the candidates that compare below it are
// gathered behind it; the pivot goes between the two parts; the left part
// is sorted before the right one.  Not stable.
template <class Cmp>
static void quickSort(svalue* base, int n, Cmp cmp) {
    if (n <= 1)
        return;
    std::vector<std::pair<int, int>> later;   // right parts still to sort
    int lo = 0, hi = n - 1;
    for (;;) {
        while (lo < hi) {
            std::swap(base[(lo + hi) / 2], base[lo]);
            int last = lo;
            for (int i = lo + 1; i <= hi; ++i)
                if (cmp(&base[i], &base[lo]) < 0)
                    std::swap(base[++last], base[i]);
            std::swap(base[lo], base[last]);
            if (last + 1 < hi)
                later.emplace_back(last + 1, hi);
            hi = last - 1;
        }
        if (later.empty())
            return;
        lo = later.back().first;
        hi = later.back().second;
        later.pop_back();
    }
}

static inline int sign_of_compare(int32_t a, int32_t b) { return a < b ? -1 : a > b; }

// The built-in comparison: numbers as signed integers, strings byte-wise,
// reals as floats, arrays by their first elements (which must be numbers,
// strings or reals of one kind).
static int builtin_sort_array_cmp_fwd(const svalue* a, const svalue* b) {
    if (a->type == T_NUMBER && b->type == T_NUMBER)
        return sign_of_compare(a->u.number, b->u.number);
    if (a->type == T_STRING && b->type == T_STRING)
        return strcmp(a->u.string, b->u.string);
    if (a->type == T_REAL && b->type == T_REAL)
        return a->u.real < b->u.real ? -1 : a->u.real > b->u.real;
    if (a->type == T_ARRAY && b->type == T_ARRAY) {
        if (a->u.arr->size == 0 || b->u.arr->size == 0)
            error("Illegal to have empty array in array for sort_array()\n");
        const svalue* x = &a->u.arr->item[0];
        const svalue* y = &b->u.arr->item[0];
        if (x->type != y->type || !(x->type & (T_NUMBER | T_STRING | T_REAL)))
            error("sort_array() cannot handle arrays of arrays whose 1st elems\naren't strings/ints/floats\n");
        return builtin_sort_array_cmp_fwd(x, y);
    }
    error("built-in sort_array() can only handle homogeneous arrays of strings/ints/floats/arrays\n");
}

static int builtin_sort_array_cmp_rev(const svalue* a, const svalue* b) {
    return builtin_sort_array_cmp_fwd(b, a);
}

// A whole array of numbers compares without the type dispatch.
static bool all_numbers(const array* a) {
    for (int i = 0; i < a->size; ++i)
        if (a->item[i].type != T_NUMBER)
            return false;
    return true;
}

static void builtin_sort_array(array* a, bool descending) {
    if (all_numbers(a)) {
        if (descending)
            quickSort(a->item, a->size, [](const svalue* x, const svalue* y) {
                return sign_of_compare(y->u.number, x->u.number);
            });
        else
            quickSort(a->item, a->size, [](const svalue* x, const svalue* y) {
                return sign_of_compare(x->u.number, y->u.number);
            });
    } else if (descending) {
        quickSort(a->item, a->size, builtin_sort_array_cmp_rev);
    } else {
        quickSort(a->item, a->size, builtin_sort_array_cmp_fwd);
    }
}

void f_sort_array() {
    int n = st_num_arg;
    svalue* args = sp + 1 - n;
    check_for_destr(args[0].u.arr);
    function_to_call ftc;
    bool by_callback = args[1].type != T_NUMBER;
    if (by_callback)
        process_efun_callback(1, &ftc, EFUN_sort_array);
    array* a = copy_array(args[0].u.arr);
    push_refed_array(a);
    if (a->size >= 2) {
        if (!by_callback) {
            builtin_sort_array(a, args[1].u.number < 0);
        } else {
            // A number answer is the comparison; anything else counts as 0.
            quickSort(a->item, a->size, [&ftc](const svalue* x, const svalue* pivot) {
                push_some_svalues(x, 1);
                push_some_svalues(pivot, 1);
                const svalue* r = call_efun_callback(&ftc, 2);
                return r && r->type == T_NUMBER ? r->u.number : 0;
            });
        }
    }
    return_top(n);
}
