// Tests of array allocation, slices, addition and the set operations.
#include "values/array.h"
#include "vm/array_calls.h"

#include "values/funp.h"
#include "values/object.h"
#include "values/value_test_support.h"

namespace {

// Records the array statistics before each test and compares them afterwards, so a leaked or
// doubly freed array fails the test that caused it.
class ValuesArray : public ValueTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so arrays it may create are not charged to the test.
        ValueTest::SetUp();
        arrays_ = num_arrays;
        bytes_ = total_array_size;
    }
    void TearDown() override {
        // Every test releases what it made: the statistics balance.
        EXPECT_EQ(num_arrays, arrays_);
        EXPECT_EQ(total_array_size, bytes_);
        ValueTest::TearDown();
    }
    int arrays_;
    long bytes_;
};

TEST_F(ValuesArray, AllocationLimits) {
    struct Case { int n; const char* err; };
    const Case cases[] = {{0, ""}, {1, ""}, {15000, ""}, {-1, "*Illegal array size.\n"},
                          {15001, "*Illegal array size.\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // caught_error returns the message of the error raised, or an empty string when there was
        // none. Zero and 15000 are the two accepted ends, -1 and 15001 the first values beyond
        // them.
        EXPECT_EQ(caught_error([&] { free_array(allocate_array(c.n)); }), c.err);
    }
    max_array_size = 65535;
    array* a = allocate_array(65535);
    EXPECT_EQ(a->size, 65535);
    // Looks at the last element to show that the whole block was filled in.
    EXPECT_EQ(a->item[65534].type, T_NUMBER);
    free_array(a);
}

TEST_F(ValuesArray, TheNullArrayIsSharedAndNeverFreed) {
    array* a = allocate_empty_array(0);
    array* b = allocate_array(0);
    EXPECT_EQ(a, &the_null_array);
    EXPECT_EQ(b, &the_null_array);
    // Taken while a and b still hold their references, so freeing both must lower it by exactly
    // two.
    uint32_t refs = the_null_array.ref;
    free_array(a);
    free_array(b);
    EXPECT_EQ(the_null_array.ref, refs - 2);
    // Runs the count down to zero and then frees twice more. The record is a global object and
    // must survive that.
    while (the_null_array.ref > 0)   // even its last reference
        free_array(&the_null_array);
    free_array(&the_null_array);
    free_empty_array(&the_null_array);
    EXPECT_EQ(the_null_array.size, 0);
    // Puts back a count above zero for the tests that follow.
    the_null_array.ref = refs;
}

TEST_F(ValuesArray, AllocateArray2CopiesOneValue) {
    array* inner = allocate_array(1);
    svalue v = array_sv(inner);
    array* a = allocate_array2(3, &v);
    // One reference from the creator and three from the elements. Freeing a drops three, and the
    // last free releases inner.
    EXPECT_EQ(inner->ref, 4u);
    EXPECT_EQ(a->item[0].u.arr, a->item[2].u.arr);
    free_array(a);
    free_array(inner);
}

TEST_F(ValuesArray, SliceReusesASoleOperand) {
    array* a = int_array({0, 1, 2, 3, 4, 5});
    // Both bounds are inclusive, so 2 to 4 gives three elements. The call takes over the reference
    // to a, which must not be used or freed afterwards.
    array* s = slice_array(a, 2, 4);
    EXPECT_EQ(array_text(s), "2 3 4");
    EXPECT_EQ(s->ref, 1u);
    // The start -5 becomes 0 and the end 100 becomes the last index, 2.
    array* t = slice_array(s, -5, 100);   // clamped at both ends
    EXPECT_EQ(array_text(t), "2 3 4");
    free_array(t);

    array* shared = int_array({7, 8, 9});
    // With a second holder the array may not be changed in place: the slice is a copy, and only
    // one of the two references is used up.
    ++shared->ref;
    array* c = slice_array(shared, 1, 1);
    EXPECT_NE(c, shared);
    EXPECT_EQ(array_text(c), "8");
    EXPECT_EQ(shared->ref, 1u);
    free_array(c);

    EXPECT_EQ(slice_array(shared, 2, 1), &the_null_array);   // shared is consumed
    free_array(&the_null_array);
}

TEST_F(ValuesArray, SliceTooBigLeavesTheOperand) {
    max_array_size = 65535;
    array* a = allocate_array(65535);
    // The limit drops after the array exists. The range 0 to 100 has 101 elements, one too many,
    // while 0 to 99 fits exactly.
    max_array_size = 100;
    EXPECT_EQ(caught_error([&] { slice_array(a, 0, 100); }), "*array slice too big");
    EXPECT_EQ(a->size, 65535);
    // The failed call kept its operand, so a is still valid and is consumed only here.
    array* s = slice_array(a, 0, 99);
    EXPECT_EQ(s->size, 100);
    free_array(s);
}

TEST_F(ValuesArray, Addition) {
    array* a = int_array({1, 2});
    array* e = allocate_array(0);
    array* r = add_array(a, e);   // the empty operand's reference is dropped
    EXPECT_EQ(r, a);

    array* b = int_array({3});
    // The extra reference lets b outlive the first addition. The second addition then gets the
    // last one.
    ++b->ref;
    r = add_array(r, b);   // a is reused; b's elements are copied
    EXPECT_EQ(array_text(r), "1 2 3");
    EXPECT_EQ(b->ref, 1u);
    r = add_array(r, b);   // b's elements are moved, its record released
    EXPECT_EQ(array_text(r), "1 2 3 3");

    ++r->ref;   // r + r with exactly the two operand references
    // Each operand position uses up one reference, so the array needs two. The result is left with
    // a single one.
    array* d = add_array(r, r);
    EXPECT_EQ(d->ref, 1u);
    EXPECT_EQ(array_text(d), "1 2 3 3 1 2 3 3");

    ++d->ref;   // a copy when the non-empty operand is shared
    array* c = add_array(allocate_array(0), d);
    EXPECT_NE(c, d);
    EXPECT_EQ(d->ref, 1u);
    free_array(c);
    free_array(d);
}

TEST_F(ValuesArray, AdditionReferencesAndDestructedObjects) {
    object* ob = get_empty_object(0);
    object* gone = get_empty_object(0);
    gone->flags |= O_DESTRUCTED;
    array* b = allocate_empty_array(2);
    b->item[0] = svalue{T_OBJECT, 0, {.ob = ob}};
    b->item[1] = svalue{T_OBJECT, 0, {.ob = gone}};
    // The elements were stored by hand, so their references are counted by hand: both objects are
    // now at 2, the creator's and b's.
    ++ob->ref;
    ++gone->ref;
    ++b->ref;   // shared: its elements are copied into the reused left operand
    array* r = add_array(int_array({1}), b);
    EXPECT_EQ(array_text(r), "1 object 0");
    EXPECT_EQ(r->item[2].subtype, T_UNDEFINED);
    // The creator, b and r hold one each.
    EXPECT_EQ(ob->ref, 3);
    EXPECT_EQ(gone->ref, 1);   // cleaned out of b as well
    ++r->ref;
    array* d = add_array(r, r);
    EXPECT_EQ(array_text(d), "1 object 0 1 object 0");
    // The first half reuses r's elements and the second half copies them: the creator, b and two
    // elements of d make 4.
    EXPECT_EQ(ob->ref, 4);
    free_array(d);
    free_array(b);
    EXPECT_EQ(ob->ref, 1);
    // Set before the last reference goes, as gone has had it from the start.
    ob->flags |= O_DESTRUCTED;
    free_object(ob, "test");
    free_object(gone, "test");
}

TEST_F(ValuesArray, AdditionLimit) {
    max_array_size = 65535;
    array* a = allocate_array(65535);
    array* b = int_array({1});
    EXPECT_EQ(caught_error([&] { add_array(a, b); }),
              "*result of array addition is greater than maximum array size.\n");
    // The failed addition released neither operand: b is freed here and a is used for the slice.
    free_array(b);
    // 0 to 32766 gives 32767 elements, and doubling them gives 65534, one below the limit.
    array* half = slice_array(a, 0, 32766);
    ++half->ref;
    array* full = add_array(half, half);
    EXPECT_EQ(full->size, 65534);
    free_array(full);
}

TEST_F(ValuesArray, SetOperationsOnNumbers) {
    // The set operations consume both operands, so the temporaries need no cleanup and only the
    // result is freed. Every occurrence of 2 is removed.
    array* r = subtract_array(int_array({1, 2, 2, 3}), int_array({2}));
    EXPECT_EQ(array_text(r), "1 3");
    free_array(r);

    // The result comes out in sorted order rather than in the order of either operand, and a 1
    // found twice in both stays twice.
    r = intersect_array(int_array({3, 1, 2, 1}), int_array({1, 1, 2, 5}));
    EXPECT_EQ(array_text(r), "1 1 2");
    free_array(r);

    // The left operand comes first, followed by the right elements it lacks. 2 is dropped, but
    // both 3s stay because the right side is not checked against itself.
    r = union_array(int_array({1, 2}), int_array({3, 2, 3}));
    EXPECT_EQ(array_text(r), "1 2 3 3");
    free_array(r);

    // When nothing is left, subtraction returns the shared null array. The intersection below
    // returns an empty record of its own.
    r = subtract_array(int_array({4, 4}), int_array({4}));
    EXPECT_EQ(r, &the_null_array);
    free_array(r);

    r = intersect_array(int_array({1}), int_array({2}));
    EXPECT_NE(r, &the_null_array);   // a fresh empty array
    EXPECT_EQ(r->size, 0);
    free_array(r);

    // Negative numbers sort below positive ones (signed value words).
    r = intersect_array(int_array({-5, 7, -1}), int_array({7, -1, -5, 9}));
    EXPECT_EQ(array_text(r), "-5 -1 7");
    free_array(r);
}

TEST_F(ValuesArray, UnionWithItselfIsThatArray) {
    array* a = int_array({2, 1, 2});
    // The same array fills both operand positions, so it needs two references. The result keeps
    // one.
    ++a->ref;
    array* r = union_array(a, a);
    EXPECT_EQ(r, a);
    EXPECT_EQ(a->ref, 1u);
    EXPECT_EQ(array_text(r), "2 1 2");
    free_array(r);
}

TEST_F(ValuesArray, StringsCompareByTextAndNumbersDifferFromReals) {
    array* a = allocate_empty_array(4);
    // The same texts are stored differently in the two arrays, as heap, constant or shared
    // strings, so comparing pointers would find no match.
    a->item[0] = malloced_sv("values-set-x");
    a->item[1] = constant_sv("values-set-y");
    a->item[2] = num_sv(0);
    a->item[3] = malloced_sv("values-set-never-shared");
    array* b = allocate_empty_array(3);
    b->item[0] = malloced_sv("values-set-x");
    b->item[1] = shared_sv("values-set-y");
    b->item[2] = real_sv(0.0f);
    array* keep_b = b;
    // Keeps b alive past the subtraction for the intersection below.
    ++keep_b->ref;
    array* r = subtract_array(a, b);
    ASSERT_EQ(r->size, 2);
    EXPECT_EQ(r->item[0].type, T_NUMBER);   // 0 is not 0.0
    EXPECT_STREQ(r->item[1].u.string, "values-set-never-shared");
    EXPECT_EQ(findstring("values-set-never-shared"), nullptr);   // never added
    free_array(r);

    array* c = allocate_empty_array(2);
    c->item[0] = constant_sv("values-set-y");
    c->item[1] = num_sv(0);
    r = intersect_array(c, keep_b);
    ASSERT_EQ(r->size, 1);
    EXPECT_STREQ(r->item[0].u.string, "values-set-y");
    // c supplied a constant string, but the result holds the text in its shared form.
    EXPECT_EQ(r->item[0].subtype, STRING_SHARED);
    free_array(r);
}

TEST_F(ValuesArray, SetOperationsAtTheSizeLimit) {
    max_array_size = 65535;
    array* big = allocate_empty_array(65535);
    for (int i = 0; i < 65535; ++i)
        big->item[i] = num_sv(65534 - i);   // descending
    big->ref += 2;   // consumed by subtract and intersect, kept by the failed union
    array* evens = allocate_empty_array(32768);
    for (int i = 0; i < 32768; ++i)
        evens->item[i] = num_sv(2 * i);
    ++evens->ref;   // consumed by subtract and intersect
    array* odd = subtract_array(big, evens);
    // 65535 numbers less 32768 even ones leave 32767, running from 65533 down to 1.
    ASSERT_EQ(odd->size, 32767);
    EXPECT_EQ(odd->item[0].u.number, 65533);   // a's order is kept
    EXPECT_EQ(odd->item[32766].u.number, 1);
    array* both = intersect_array(big, evens);   // ascending
    ASSERT_EQ(both->size, 32768);
    EXPECT_EQ(both->item[1].u.number, 2);
    EXPECT_EQ(both->item[32767].u.number, 65534);
    // The limit is checked against the sum of the sizes, 65535 + 32767, although every odd number
    // is already in big and the union would fit.
    EXPECT_EQ(caught_error([&] { union_array(big, odd); }),
              "*result of array union could be greater than maximum array size.\n");
    // 32767 + 32768 is exactly 65535, the largest size allowed. The failed union did not consume
    // odd, so it can be used here.
    array* u = union_array(odd, both);   // odd + evens, 65535 elements
    EXPECT_EQ(u->size, 65535);
    free_array(u);
    free_array(big);
}

TEST_F(ValuesArray, DestructedObjectsBecomeUndefined) {
    object* ob = get_empty_object(0);
    array* a = allocate_empty_array(3);
    a->item[0] = num_sv(1);
    a->item[1] = svalue{T_OBJECT, 0, {.ob = ob}};
    ++ob->ref;
    a->item[2] = svalue{T_OBJECT, 0, {.ob = ob}};
    ++ob->ref;
    ob->flags |= O_DESTRUCTED;
    // The extra reference keeps a readable after the subtraction, so the cleaning can be seen in
    // the operand as well as in the result.
    ++a->ref;
    array* r = subtract_array(a, int_array({1}));
    EXPECT_EQ(a->item[1].subtype, T_UNDEFINED);   // cleaned in a itself
    EXPECT_EQ(ob->ref, 1);
    EXPECT_EQ(array_text(r), "0 0");
    EXPECT_EQ(r->item[0].subtype, T_UNDEFINED);
    free_array(r);
    // The slot holds an undefined number by now, so overwriting it loses no reference.
    a->item[1] = svalue{T_OBJECT, 0, {.ob = ob}};
    ++ob->ref;
    check_for_destr(a);
    EXPECT_EQ(a->item[1].subtype, T_UNDEFINED);
    EXPECT_EQ(ob->ref, 1);
    free_array(a);
    free_object(ob, "test");
}

TEST_F(ValuesArray, AlistSortOrdersByIdentity) {
    array* a = int_array({5, -3, 9, 0, 5, 2});
    // The sorted elements come back in a separate heap block, which the caller frees.
    svalue* s = alist_sort(a);   // a's own elements are moved
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += std::to_string(s[i].u.number) + " ";
    EXPECT_EQ(text, "-3 0 2 5 5 9 ");
    svalue five = num_sv(5);
    int at = alist_search(s, 6, &five);
    // 5 sits at indices 3 and 4, and the search may stop at either.
    EXPECT_TRUE(at == 3 || at == 4);
    svalue missing = num_sv(4);
    EXPECT_EQ(alist_search(s, 6, &missing), -1);
    free(s);
    // The elements have moved out, so only a's record is released and not its contents.
    dealloc_empty_array(a);
}

TEST_F(ValuesArray, FixAndResize) {
    // A bare block with room for ten elements and no header set. fix_array has to fill in the size
    // and the reference count and add the array to the statistics, or the tear-down check would
    // fail.
    array* raw = (array*)malloc(array_block_size(10));
    raw->item[0] = num_sv(1);
    raw->item[1] = num_sv(2);
    array* a = fix_array(raw, 2);
    EXPECT_EQ(a->ref, 1u);
    EXPECT_EQ(array_text(a), "1 2");
    // Resizing may move the block, so the returned pointer replaces a. The new third element is
    // set before it is read.
    a = resize_array(a, 3);
    a->item[2] = num_sv(3);
    EXPECT_EQ(array_text(a), "1 2 3");
    array* c = copy_array(a);
    EXPECT_EQ(array_text(c), "1 2 3");
    free_array(c);
    free_array(a);
}

}  // namespace
