// Tests of the free/copy/assign family and the value helpers.
#include <cstring>

#include "values/buffer.h"
#include "values/class.h"
#include "values/funp.h"
#include "values/object.h"
#include "values/value_test_support.h"

namespace {

// Checks how values are copied, assigned and freed by reading the reference counts of the strings,
// arrays, mappings and objects behind them. Values come from helpers that create a reference or
// take over the caller's, so a test has to free as many references as it made. Where a count can
// no longer be read because the last reference went, the tests look at the allocation counters or
// at findstring returning null. Smaller tests cover type names, private string copies, the leading
// slash, error handlers and the ordering by identity.
class ValuesSvalue : public ValueTest {};

object* new_test_object() { return get_empty_object(0); }

TEST_F(ValuesSvalue, TypeNames) {
    struct Case { int tag; const char* text; };
    // The last rows are not a single known type: the T_FREED mark alone, two type bits together
    // and 0x8000 must fall back to the unknown text.
    const Case cases[] = {
        {T_INVALID, "*invalid*"}, {T_LVALUE, "*lvalue*"}, {T_NUMBER, "int"},
        {T_STRING, "string"}, {T_ARRAY, "array"}, {T_OBJECT, "object"},
        {T_MAPPING, "mapping"}, {T_FUNCTION, "function"}, {T_REAL, "float"},
        {T_BUFFER, "buffer"}, {T_CLASS, "class"}, {T_LVALUE_BYTE, "*lvalue_byte*"},
        {T_LVALUE_RANGE, "*lvalue_range*"}, {T_ERROR_HANDLER, "*error_handler*"},
        {T_REF, "*ref*"}, {T_FREED, "*unknown*"}, {T_NUMBER | T_STRING, "*unknown*"},
        {0x8000, "*unknown*"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(type_name(c.tag), c.text) << c.tag;
}

TEST_F(ValuesSvalue, FreeingValuesThatOwnNothingChangesNothing) {
    svalue vs[] = {num_sv(7), real_sv(1.5f), constant_sv("text"), svalue{T_INVALID, 0, {.ptr = nullptr}}};
    for (svalue& v : vs) {
        // A bytewise snapshot also catches a changed tag or subtype, not just a changed payload.
        svalue before = v;
        free_svalue(&v);
        EXPECT_EQ(memcmp(&before, &v, sizeof v), 0);
    }
}

TEST_F(ValuesSvalue, CopyAndFreeBalanceReferences) {
    array* a = allocate_array(2);
    mapping* m = allocate_mapping(0);
    buffer* b = allocate_buffer(4);
    class_value* c = allocate_class_by_size(2);
    // The entries take over the one reference each allocator returned, so a, m, b and c are not
    // freed separately; the last loop over vs does it.
    svalue vs[] = {array_sv(a), mapping_sv(m), svalue{T_BUFFER, 0, {.buf = b}},
                   svalue{T_CLASS, 0, {.cls = c}}, malloced_sv("private"), shared_sv("values-copy")};
    // These point into the allocations themselves and may be read only until the final frees.
    uint32_t* refs[] = {&a->ref, &m->ref, &b->ref, &c->ref};
    for (svalue& v : vs) {
        svalue copy;
        assign_svalue_no_free(&copy, &v);
        EXPECT_EQ(memcmp(&copy, &v, sizeof v), 0);
        free_svalue(&copy);
    }
    for (uint32_t* r : refs)
        EXPECT_EQ(*r, 1u);
    EXPECT_EQ(string_header_of(vs[4].u.string)->ref, 1);
    EXPECT_EQ(string_header_of(vs[5].u.string)->ref, 1);
    // Sampled after the copies are gone, so the drop of one comes from the last reference alone.
    int arrays = num_arrays, maps = num_mappings;
    for (svalue& v : vs)
        free_svalue(&v);
    EXPECT_EQ(num_arrays, arrays - 1);
    EXPECT_EQ(num_mappings, maps - 1);
    EXPECT_EQ(findstring("values-copy"), nullptr);
}

TEST_F(ValuesSvalue, AssignReleasesOldValueAndSurvivesSelfAssignment) {
    svalue v = shared_sv("values-assign-old");
    svalue w = shared_sv("values-assign-new");
    // The old string had v as its sole owner and leaves the string table here, while the new one
    // goes from 1 to 2, for v and w.
    assign_svalue(&v, &w);
    EXPECT_EQ(findstring("values-assign-old"), nullptr);
    EXPECT_EQ(string_header_of(w.u.string)->ref, 2);
    assign_svalue(&v, &v);   // the only other reference: must not be freed first
    EXPECT_EQ(string_header_of(w.u.string)->ref, 2);
    // Assigning an element of an array over the slot that holds the array.
    array* a = allocate_array(1);
    a->item[0] = w;
    // The plain store above took no reference, so the array's share is counted by hand: v, w and
    // the item make 3.
    ref_string(w.u.string);
    svalue holder = array_sv(a);
    // holder is the array's sole owner, so releasing the old value destroys the very item being
    // assigned. The string must gain holder's reference first: 3 becomes 4, then 3 again when the
    // array lets go of its item.
    assign_svalue(&holder, &a->item[0]);
    EXPECT_EQ(holder.type, T_STRING);
    EXPECT_EQ(string_header_of(w.u.string)->ref, 3);
    free_svalue(&holder);
    free_svalue(&v);
    free_svalue(&w);
    EXPECT_EQ(findstring("values-assign-new"), nullptr);
}

TEST_F(ValuesSvalue, FreedMarkIsNeverFreedAndCopiesLoseIt) {
    array* a = allocate_array(1);
    svalue marked = array_sv(a);
    marked.type |= T_FREED;
    free_svalue(&marked);
    EXPECT_EQ(a->ref, 1u);
    svalue copy;
    // The copy is an ordinary counted value without the mark, so the array goes from 1 to 2.
    assign_svalue_no_free(&copy, &marked);
    EXPECT_EQ(copy.type, T_ARRAY);
    EXPECT_EQ(a->ref, 2u);
    svalue marked_number = num_sv(3);
    marked_number.type |= T_FREED;
    svalue n;
    assign_svalue_no_free(&n, &marked_number);
    EXPECT_EQ(n.type, T_NUMBER);
    free_svalue(&copy);
    // marked still points at the array but cannot release it, so the original reference is dropped
    // directly.
    free_array(a);
}

TEST_F(ValuesSvalue, DestructedOrNullObjectsCopyAsUndefined) {
    object* ob = new_test_object();
    // v borrows the creation reference and is never freed itself; the object is released once, at
    // the end.
    svalue v = {T_OBJECT, 0, {.ob = ob}};
    svalue copy;
    assign_svalue_no_free(&copy, &v);
    EXPECT_EQ(ob->ref, 2);
    free_svalue(&copy);
    ob->flags |= O_DESTRUCTED;
    // A destructed object is replaced by the undefined zero and gains no reference, so the count
    // stays 1.
    assign_svalue_no_free(&copy, &v);
    EXPECT_EQ(memcmp(&copy, &const0u, sizeof copy), 0);
    EXPECT_EQ(ob->ref, 1);
    svalue null_ob = {T_OBJECT, 0, {.ob = nullptr}};
    assign_svalue_no_free(&copy, &null_ob);
    EXPECT_EQ(copy.subtype, T_UNDEFINED);
    free_object(ob, "test");
}

// Object references go through add_ref, whose ceiling needs a real
// destruction; only the counts are checked here.
TEST_F(ValuesSvalue, ObjectReferencesAreCountedEverywhere) {
    object* ob = new_test_object();
    svalue v = {T_OBJECT, 0, {.ob = ob}};
    push_object(ob);
    mapping* m = allocate_mapping(0);
    add_mapping_object(m, "who", ob);
    *find_for_insert(m, &v, 0) = num_sv(1);   // the object as a key
    array* a = allocate_array(1);
    assign_svalue(&a->item[0], &v);
    // Five references: the creator's, the stack slot, the mapping value under "who", the mapping
    // key and the array item. The local v is not counted.
    EXPECT_EQ(ob->ref, 5);
    free_array(a);
    free_mapping(m);
    pop_stack();
    EXPECT_EQ(ob->ref, 1);
    ob->flags |= O_DESTRUCTED;
    push_object(ob);   // a destructed object pushes the undefined zero
    EXPECT_EQ(sp->subtype, T_UNDEFINED);
    push_object(nullptr);
    EXPECT_EQ(sp->subtype, T_UNDEFINED);
    EXPECT_EQ(ob->ref, 1);
    pop_2_elems();
    free_object(ob, "test");
}

TEST_F(ValuesSvalue, UnlinkStringMakesAPrivateWritableCopy) {
    svalue c = constant_sv("const");
    unlink_string_svalue(&c);
    EXPECT_EQ(c.subtype, STRING_MALLOC);
    EXPECT_STREQ(c.u.string, "const");

    char* storage = c.u.string;
    unlink_string_svalue(&c);   // count 1: stays
    EXPECT_EQ(c.u.string, storage);

    // This struct copy is not an owner until the next line raises the count. Unlinking c then has
    // to leave storage to other, with its count back at 1.
    svalue other = c;
    ref_string(storage);   // count 2
    unlink_string_svalue(&c);
    EXPECT_NE(c.u.string, storage);
    EXPECT_STREQ(c.u.string, "const");
    EXPECT_EQ(string_header_of(storage)->ref, 1);
    EXPECT_EQ(string_header_of(c.u.string)->ref, 1);

    svalue s = shared_sv("values-unlink-shared");
    // The shared string had one reference, so making the private copy also removes it from the
    // table.
    unlink_string_svalue(&s);
    EXPECT_EQ(s.subtype, STRING_MALLOC);
    EXPECT_EQ(findstring("values-unlink-shared"), nullptr);
    free_svalue(&s);
    free_svalue(&c);
    free_svalue(&other);
}

TEST_F(ValuesSvalue, AddSlash) {
    char* s = add_slash("room/void");
    EXPECT_STREQ(s, "/room/void");
    // Nine characters plus the slash; the stored length must agree with the new text.
    EXPECT_EQ(counted_strlen(s), 10u);
    // The bracketed name gets no slash but is still an allocated string that has to be freed.
    char* f = add_slash("<function>");
    EXPECT_STREQ(f, "<function>");
    free_malloced_string(s);
    free_malloced_string(f);
}

// The handler is a plain function pointer, whose lambda cannot capture, so the count lives outside
// the test.
int handler_calls = 0;

TEST_F(ValuesSvalue, ErrorHandlerRunsWhenFreed) {
    handler_calls = 0;
    svalue h = {T_ERROR_HANDLER, 0, {.error_handler = [](svalue* v) {
                    ++handler_calls;
                    EXPECT_EQ(v->type, T_ERROR_HANDLER);
                }}};
    // Makes room for the slot that h then overwrites; the undefined zero owns nothing, so nothing
    // is lost.
    push_undefined();
    *sp = h;
    pop_stack();   // unwinding frees stack values the same way
    EXPECT_EQ(handler_calls, 1);
}

TEST_F(ValuesSvalue, SomeSvaluesCopyAndFreeLastFirst) {
    svalue src[3] = {shared_sv("values-some"), num_sv(2), array_sv(allocate_array(1))};
    // Raw memory holds no old values to release, so the copy must not free its destination.
    svalue* block = (svalue*)malloc(sizeof src);
    copy_some_svalues(block, src, 3);
    EXPECT_EQ(string_header_of(src[0].u.string)->ref, 2);
    EXPECT_EQ(src[2].u.arr->ref, 2u);
    free_some_svalues(block, 3);
    EXPECT_EQ(string_header_of(src[0].u.string)->ref, 1);
    EXPECT_EQ(src[2].u.arr->ref, 1u);
    for (svalue& v : src)
        free_svalue(&v);
}

TEST_F(ValuesSvalue, IdentityOrderUsesWholePointersAndTags) {
    // The integer 0 and the float 0.0 have the same bits, so the tag has to decide. For -1 the
    // comparison must be signed: read as unsigned it would sort above 0.
    svalue zero = num_sv(0), fzero = real_sv(0.0f), neg = num_sv(-1);
    EXPECT_NE(svalue_identity_cmp(&zero, &fzero), 0);   // same bits, other tag
    EXPECT_LT(svalue_identity_cmp(&neg, &zero), 0);     // signed value words
    // Made-up addresses, fine for comparing but never to be followed or freed. Both end in
    // 0x00000010, so a comparison cut to 32 bits would call them equal.
    svalue p1 = {T_ARRAY, 0, {.ptr = (void*)0x100000010}};
    svalue p2 = {T_ARRAY, 0, {.ptr = (void*)0x200000010}};
    EXPECT_NE(svalue_identity_cmp(&p1, &p2), 0);        // equal low 32 bits
}

}  // namespace
