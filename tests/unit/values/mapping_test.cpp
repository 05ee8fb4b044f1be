// Tests of mapping creation, growth, keys, order, deletion and the operators.
#include "values/mapping.h"

#include <bit>

#include "values/value_test_support.h"

namespace {

// Compares the counts of mappings and nodes and their total size around each test, so a pair lost
// on an error path shows up here.
class ValuesMapping : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        maps_ = num_mappings;
        nodes_ = total_mapping_nodes;
        bytes_ = total_mapping_size;
    }
    void TearDown() override {
        EXPECT_EQ(num_mappings, maps_);
        EXPECT_EQ(total_mapping_nodes, nodes_);
        EXPECT_EQ(total_mapping_size, bytes_);
        ValueTest::TearDown();
    }
    // m[k] = v for numbers.
    static void put(mapping* m, int k, int v) {
        // The returned slot is assigned directly, which is enough for numbers because they hold no
        // references.
        svalue key = num_sv(k);
        *find_for_insert(m, &key, 1) = num_sv(v);
    }
    static svalue get(mapping* m, int k) {
        // A missing key yields a copy of the undefined zero, so absence shows in the subtype and
        // not in the number.
        svalue key = num_sv(k);
        return *find_in_mapping(m, &key);
    }
    static std::string keys_text(mapping* m) {
        // The keys come in traversal order, so the text reveals the buckets and the order within a
        // chain.
        array* k = mapping_indices(m);
        std::string s = array_text(k);
        free_array(k);
        return s;
    }
    int maps_, nodes_;
    long bytes_;
};

TEST_F(ValuesMapping, TableSizeForExpectedEntries) {
    max_mapping_size = 20;
    struct Case { int n; int buckets; int unfilled; };
    // The bucket count is the next power of two, at least 8. unfilled says how many empty buckets
    // may still be taken before the table doubles: 6 of 8, 12 of 16 and 25 of 32, each 80 percent
    // rounded down.
    const Case cases[] = {{0, 8, 6}, {8, 8, 6}, {9, 16, 12}, {15, 16, 12},
                          {16, 32, 25}, {1000, 32, 25}};   // 1000 is lowered to 20
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        mapping* m = allocate_mapping(c.n);
        EXPECT_EQ(m->mask + 1, c.buckets);
        EXPECT_EQ(m->unfilled, c.unfilled);
        EXPECT_EQ(m->count, 0u);
        free_mapping(m);
    }
    max_mapping_size = 100000;
    mapping* m = allocate_mapping(40000);
    EXPECT_EQ(m->mask + 1, 65536);
    free_mapping(m);
}

TEST_F(ValuesMapping, TableSizeMatchesAllocation) {
    max_mapping_size = 100000;
    // Covers a negative size, both sides of the step from 8 to 16 buckets and sizes far above it.
    for (int n : {-3, 0, 8, 9, 16, 1000, 40000, 100000}) {
        SCOPED_TRACE(n);
        mapping* m = allocate_mapping(n);
        EXPECT_EQ(mapping_table_size(n), (unsigned)m->mask + 1);
        free_mapping(m);
    }
}

TEST_F(ValuesMapping, AbsentPairsGoToTheChainHeadWithTheLimits) {
    mapping* m = allocate_mapping(0);
    // Six new buckets double the table, as for any insertion.
    for (int i = 0; i < 6; ++i) {
        // The hash of a small number drops its low four bits, so 16 * i lands in bucket i and each
        // pair opens a new one. The sixth uses up the allowance of 8 buckets.
        svalue k = num_sv(i * 16), v = num_sv(i);
        add_absent_pair(m, &k, &v, "no memory\n");
    }
    EXPECT_EQ(m->mask + 1, 16);
    svalue k = num_sv(1), v = num_sv(100);
    add_absent_pair(m, &k, &v, "no memory\n");   // bucket 0, ahead of key 0
    // Traversal runs from the highest bucket down, and within bucket 0 from the newest pair to the
    // oldest.
    EXPECT_EQ(keys_text(m), "80 64 48 32 16 1 0");
    // A string key is stored in its shared form.
    svalue sk = malloced_sv("values-absent"), sv = shared_sv("values-absent-value");
    // The pair is handed over together with its references, so the test frees neither the key nor
    // the value.
    add_absent_pair(m, &sk, &sv, "no memory\n");
    EXPECT_NE(findstring("values-absent"), nullptr);
    EXPECT_EQ(find_string_in_mapping(m, "values-absent")->u.string, findstring("values-absent-value"));
    // Past the size limit both values are freed and the count stays.
    max_mapping_size = 8;
    svalue k2 = shared_sv("values-absent-2"), v2 = shared_sv("values-absent-3");
    EXPECT_EQ(caught_error([&] { add_absent_pair(m, &k2, &v2, "no memory\n"); }),
              "*Mapping exceeded maximum allowed size of 8.\n");
    EXPECT_EQ(m->count, 8u);
    EXPECT_EQ(findstring("values-absent-2"), nullptr);
    EXPECT_EQ(findstring("values-absent-3"), nullptr);
    free_mapping(m);
}

TEST_F(ValuesMapping, SixthNewBucketDoublesTheTable) {
    mapping* m = allocate_mapping(0);
    for (int i = 0; i < 5; ++i)
        put(m, 16 * i, i);   // keys 16 * i hash to bucket i
    EXPECT_EQ(m->mask, 7);
    // Five of the six allowed buckets are taken.
    EXPECT_EQ(m->unfilled, 1);
    put(m, 0 + 1, 99);   // same bucket as key 0: no new bucket
    EXPECT_EQ(m->mask, 7);
    // 16 * 13 has hash 13. Masked with 7 that is bucket 5, still empty, so this is the sixth new
    // bucket and the table doubles. Masked with 15 it is bucket 13.
    put(m, 16 * 13, 5);  // bucket 5 of 8, bucket 13 after doubling
    EXPECT_EQ(m->mask, 15);
    // Five keys from the loop, key 1 and key 208.
    EXPECT_EQ(m->count, 7u);
    EXPECT_EQ(m->table[13]->key.u.number, 16 * 13);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(get(m, 16 * i).u.number, i);
    EXPECT_EQ(get(m, 16 * 13).u.number, 5);
    free_mapping(m);
}

TEST_F(ValuesMapping, GrowthSplitsChainsByTheNewHashBit) {
    mapping* m = allocate_mapping(0);
    put(m, 128, 1);   // hash 8: bucket 0 of 8, bucket 8 of 16
    // Joins key 128 in bucket 0, so the two keys take up only one of the six allowed buckets.
    put(m, 0, 2);
    for (int b = 1; b <= 5; ++b)
        put(m, 16 * b, 0);   // the fifth new bucket (key 80) doubles the table
    EXPECT_EQ(m->mask, 15);
    // 16 buckets allow 12. Buckets 0 to 5 are in use, which leaves 6, and key 128 moving to bucket
    // 8 takes one more.
    EXPECT_EQ(m->unfilled, 5);   // 6 for 16 buckets, less bucket 8 taken by the split
    // Key 128 comes first because it now sits in the highest bucket in use.
    EXPECT_EQ(keys_text(m), "128 80 64 48 32 16 0");
    EXPECT_EQ(get(m, 128).u.number, 1);
    EXPECT_EQ(get(m, 0).u.number, 2);
    free_mapping(m);
    svalue pairs[18];
    for (int i = 0; i < 9; ++i) {
        pairs[2 * i] = num_sv(i);
        pairs[2 * i + 1] = num_sv(i);
    }
    // Nine pairs need more than 8 buckets. The table gets its full size at the start instead of
    // growing on the way.
    m = load_mapping_from_aggregate(pairs, 9);
    EXPECT_EQ(m->mask, 15);   // sized for 9 entries
    free_mapping(m);
}

TEST_F(ValuesMapping, NumbersAndRealsShareKeysByBitPattern) {
    mapping* m = allocate_mapping(0);
    put(m, 0, 7);
    svalue fzero = real_sv(0.0f);
    // 0.0 has the same all-zero bits as the integer 0, so it finds that entry.
    EXPECT_EQ(find_in_mapping(m, &fzero)->u.number, 7);
    svalue one = real_sv(1.0f);
    *find_for_insert(m, &one, 1) = num_sv(11);
    EXPECT_EQ(get(m, std::bit_cast<int32_t>(1.0f)).u.number, 11);
    EXPECT_EQ(m->count, 2u);
    svalue nan = real_sv(__builtin_nanf(""));
    *find_for_insert(m, &nan, 1) = num_sv(1);
    // A NaN is not equal even to itself, so the comparison fails in the right bucket too. The
    // entry still exists and must be released with the mapping.
    EXPECT_EQ(find_in_mapping(m, &nan)->subtype, T_UNDEFINED);   // never found again
    free_mapping(m);
}

// Lookups agree with msameval for every pair of these keys.
TEST_F(ValuesMapping, LookupAgreesWithKeyEquality) {
    array* arr = allocate_array(1);
    // Picks values whose bits coincide across types: both zeros, 1.0 and its bit pattern, and an
    // array next to a number made from the low 32 bits of its address.
    svalue keys[] = {num_sv(0), real_sv(0.0f), real_sv(-0.0f), num_sv(1), real_sv(1.0f),
                     num_sv(std::bit_cast<int32_t>(1.0f)), array_sv(arr),
                     num_sv((int32_t)(uintptr_t)arr), shared_sv("values-eq"),
                     const0u};
    const int n = sizeof keys / sizeof keys[0];
    int same_pairs = 0;
    for (int i = 0; i < n; ++i) {
        // A fresh mapping holds only key i, so any hit in the inner loop must come from that key.
        mapping* m = allocate_mapping(0);
        *find_for_insert(m, &keys[i], 1) = num_sv(1);
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(testing::Message() << i << " " << j);
            bool same = msameval(&keys[i], &keys[j]);
            // Counts ordered pairs, so two different keys that are equal add 2. Ten keys give 10 +
            // 6 + 2 + 2 = 20.
            same_pairs += same;
            // Comparing with the address of const0u tells a miss from an entry that happens to
            // hold zero.
            EXPECT_EQ(find_in_mapping(m, &keys[j]) != &const0u, same);
        }
        free_mapping(m);
    }
    // Each key equals itself; 0, 0.0 and the undefined 0 are one key; 1.0 and
    // its bit pattern are one key; -0.0 equals 0.0 (both reals) but not 0.
    EXPECT_EQ(same_pairs, n + 6 + 2 + 2);
    // Inserting a key leaves the caller's own reference in place, so it is released here.
    free_svalue(&keys[8]);
    free_array(arr);
}

TEST_F(ValuesMapping, MissingKeysAndLvalueCreation) {
    mapping* m = allocate_mapping(0);
    svalue one = num_sv(1);
    EXPECT_EQ(find_in_mapping(m, &one), &const0u);
    svalue key = num_sv(3);
    // Asking for a slot creates the entry at once, holding an undefined zero, even if nothing is
    // ever assigned to it.
    svalue* slot = find_for_insert(m, &key, 0);
    EXPECT_EQ(slot->type, T_NUMBER);
    EXPECT_EQ(slot->subtype, T_UNDEFINED);
    EXPECT_EQ(m->count, 1u);
    free_mapping(m);
}

TEST_F(ValuesMapping, StringKeysAreShared) {
    mapping* m = allocate_mapping(0);
    svalue k1 = malloced_sv("values-map-key");
    *find_for_insert(m, &k1, 1) = num_sv(1);
    EXPECT_EQ(k1.subtype, STRING_SHARED);   // converted in place
    svalue k2 = constant_sv("values-map-key");
    EXPECT_EQ(find_in_mapping(m, &k2)->u.number, 1);
    EXPECT_EQ(find_string_in_mapping(m, "values-map-key")->u.number, 1);
    EXPECT_EQ(find_string_in_mapping(m, "values-map-absent"), &const0u);
    // The mapping holds its own reference to the key text. Only when both keys and the mapping are
    // gone does the text leave the string table.
    free_svalue(&k1);
    free_svalue(&k2);
    free_mapping(m);
    EXPECT_EQ(findstring("values-map-key"), nullptr);
}

// Looking up an unshared text neither shares it nor changes the key: a
// text missing from the string table is missing from every mapping.
TEST_F(ValuesMapping, UnsharedLookupLeavesTheStringTableAlone) {
    mapping* m = allocate_mapping(0);
    // k1 keeps this text in the string table during the lookups, while the absent text is not in
    // it.
    svalue k1 = shared_sv("values-map-present");
    *find_for_insert(m, &k1, 1) = num_sv(7);
    struct { svalue key; int32_t want; } cases[] = {
        {malloced_sv("values-map-present"), 7},
        {constant_sv("values-map-present"), 7},
        {malloced_sv("values-map-absent"), 0},
        {constant_sv("values-map-absent"), 0},
    };
    for (auto& c : cases) {
        // Subtype and pointer are noted first, to show that the lookup does not convert the key as
        // an insertion does.
        uint16_t subtype = c.key.subtype;
        const char* text = c.key.u.string;
        svalue* found = find_in_mapping(m, &c.key);
        EXPECT_EQ(found->u.number, c.want) << text;
        if (!c.want) {
            EXPECT_EQ(found, &const0u) << text;
        }
        EXPECT_EQ(c.key.subtype, subtype) << text;   // the key is left as it was
        EXPECT_EQ(c.key.u.string, text);
        free_svalue(&c.key);
    }
    EXPECT_EQ(findstring("values-map-absent"), nullptr);   // never entered
    free_svalue(&k1);
    free_mapping(m);
    EXPECT_EQ(findstring("values-map-present"), nullptr);
}

TEST_F(ValuesMapping, ReferenceKeysCompareByIdentity) {
    mapping* m = allocate_mapping(0);
    // Two arrays with equal contents are still different keys, because only the pointer counts.
    array* a = allocate_array(1);
    array* b = allocate_array(1);
    svalue ka = array_sv(a), kb = array_sv(b);
    *find_for_insert(m, &ka, 1) = num_sv(1);
    EXPECT_EQ(find_in_mapping(m, &kb), &const0u);
    EXPECT_EQ(find_in_mapping(m, &ka)->u.number, 1);
    // One reference belongs to the test and one to the mapping, for its key.
    EXPECT_EQ(a->ref, 2u);
    // A number with the same low bits as the pointer is another key.
    svalue n = num_sv((int32_t)(uintptr_t)a);
    EXPECT_EQ(find_in_mapping(m, &n), &const0u);
    free_mapping(m);
    EXPECT_EQ(a->ref, 1u);
    free_array(a);
    free_array(b);
}

TEST_F(ValuesMapping, AggregateLastDuplicateWins) {
    svalue pairs[] = {num_sv(1), num_sv('a'), num_sv(1), num_sv('b'),
                      shared_sv("values-agg"), malloced_sv("v")};
    // Takes over all six values, including the 'a' that is replaced, so nothing in pairs is freed
    // here.
    mapping* m = load_mapping_from_aggregate(pairs, 3);
    EXPECT_EQ(m->count, 2u);
    EXPECT_EQ(get(m, 1).u.number, 'b');
    EXPECT_STREQ(find_string_in_mapping(m, "values-agg")->u.string, "v");
    free_mapping(m);
    EXPECT_EQ(findstring("values-agg"), nullptr);
}

TEST_F(ValuesMapping, AggregateOverTheLimitFreesEverything) {
    max_mapping_size = 1;
    svalue pairs[] = {shared_sv("values-agg-1"), num_sv(1), shared_sv("values-agg-2"),
                      shared_sv("values-agg-3")};
    // The second pair breaks the limit when the first is already stored. Both pairs and the
    // half-built mapping have to be released before the error leaves the call.
    EXPECT_EQ(caught_error([&] { load_mapping_from_aggregate(pairs, 2); }),
              "*Mapping exceeded maximum allowed size of 1.\n");
    EXPECT_EQ(findstring("values-agg-1"), nullptr);
    EXPECT_EQ(findstring("values-agg-2"), nullptr);
    EXPECT_EQ(findstring("values-agg-3"), nullptr);
}

TEST_F(ValuesMapping, InsertingPastTheLimitLeavesTheCount) {
    max_mapping_size = 3;
    mapping* m = allocate_mapping(0);
    for (int i = 0; i < 3; ++i)
        put(m, i * 16, i);
    EXPECT_EQ(caught_error([&] { put(m, 100 * 16, 1); }),
              "*Mapping exceeded maximum allowed size of 3.\n");
    EXPECT_EQ(m->count, 3u);
    // Key 16 is already present, so the assignment adds no pair and the limit does not apply.
    EXPECT_EQ(caught_error([&] { put(m, 16, 9); }), "");   // existing keys still assign
    free_mapping(m);
}

TEST_F(ValuesMapping, TraversalOrderAndCopiesReverseChains) {
    mapping* m = allocate_mapping(0);
    put(m, 0, 10);
    put(m, 1, 11);    // same bucket 0, now at the head
    put(m, 16, 12);   // bucket 1
    EXPECT_EQ(keys_text(m), "16 1 0");
    array* v = mapping_values(m);
    EXPECT_EQ(array_text(v), "12 11 10");   // parallel to keys()
    free_array(v);
    // The copy walks each chain from its head and puts every pair at the head of the new chain.
    // Bucket 0, read as 1 then 0, comes out as 0 then 1.
    mapping* c = copyMapping(m);
    EXPECT_EQ(keys_text(c), "16 0 1");
    EXPECT_EQ(c->mask, m->mask);
    EXPECT_EQ(c->unfilled, m->unfilled);
    free_mapping(c);
    free_mapping(m);
}

TEST_F(ValuesMapping, CopiesAreIndependentAndReleaseCascades) {
    int arrays = num_arrays;
    mapping* m = allocate_mapping(0);
    svalue k = malloced_sv("values-copy-key");
    // The slot stays valid throughout because nothing more is inserted into m and its pair is not
    // deleted.
    svalue* slot = find_for_insert(m, &k, 1);
    *slot = array_sv(allocate_array(3));
    mapping* c = copyMapping(m);
    EXPECT_EQ(slot->u.arr->ref, 2u);   // shared by both mappings
    // Deleting from the copy drops only the copy's reference to the array and leaves m's pair
    // alone.
    mapping_delete(c, &k);
    EXPECT_EQ(c->count, 0u);
    EXPECT_EQ(m->count, 1u);
    EXPECT_EQ(slot->u.arr->ref, 1u);
    free_mapping(c);
    free_mapping(m);
    EXPECT_EQ(num_arrays, arrays);
    free_svalue(&k);
    EXPECT_EQ(findstring("values-copy-key"), nullptr);
}

TEST_F(ValuesMapping, Deletion) {
    mapping* m = allocate_mapping(0);
    put(m, 0, 1);
    put(m, 1, 2);
    // Keys 0 and 1 share bucket 0, so two pairs use up only one of the six.
    EXPECT_EQ(m->unfilled, 5);
    svalue k = num_sv(0);
    mapping_delete(m, &k);
    EXPECT_EQ(m->count, 1u);
    EXPECT_EQ(m->unfilled, 5);   // bucket 0 still holds key 1
    k = num_sv(1);
    mapping_delete(m, &k);
    // With its last pair gone the bucket is empty again and returns to the allowance.
    EXPECT_EQ(m->unfilled, 6);
    EXPECT_EQ(m->count, 0u);
    mapping_delete(m, &k);   // missing: nothing happens
    EXPECT_EQ(m->count, 0u);
    free_mapping(m);
}

TEST_F(ValuesMapping, AdditionTakesTheRightValue) {
    // The two extra pairs go to the left operand in the first pass and to the right one in the
    // second. The right value, 200, must win whichever operand is larger.
    for (int small_left = 0; small_left < 2; ++small_left) {
        SCOPED_TRACE(small_left);
        mapping* m1 = allocate_mapping(0);
        mapping* m2 = allocate_mapping(0);
        put(m1, 1, 100);
        put(m2, 1, 200);
        put(small_left ? m2 : m1, 2, 300);
        put(small_left ? m2 : m1, 3, 400);
        mapping* r = add_mapping(m1, m2);
        EXPECT_EQ(r->count, 3u);
        EXPECT_EQ(get(r, 1).u.number, 200);
        EXPECT_EQ(m1->count + m2->count, 4u);   // operands unchanged
        free_mapping(r);
        free_mapping(m1);
        free_mapping(m2);
    }
}

TEST_F(ValuesMapping, AbsorbMergesInPlaceAndSelfIsUnchanged) {
    mapping* m1 = allocate_mapping(0);
    mapping* m2 = allocate_mapping(0);
    put(m1, 1, 1);
    put(m2, 1, 2);
    put(m2, 5, 3);
    // Key 1 takes m2's value and key 5 is added, while m2 keeps its own pairs.
    absorb_mapping(m1, m2);
    EXPECT_EQ(m1->count, 2u);
    EXPECT_EQ(get(m1, 1).u.number, 2);
    absorb_mapping(m1, m1);
    EXPECT_EQ(m1->count, 2u);
    free_mapping(m1);
    free_mapping(m2);
}

TEST_F(ValuesMapping, Composition) {
    mapping* m1 = allocate_mapping(0);
    mapping* m2 = allocate_mapping(0);
    put(m1, 1, 2);
    put(m1, 3, 4);
    put(m2, 2, 'x');
    // Each value of m1 is looked up as a key in m2: 1 leads to 2 and on to 'x', while 3 leads to
    // 4, which m2 lacks, so that pair is dropped. A last argument of 1 builds a new mapping.
    mapping* r = compose_mapping(m1, m2, 1);
    EXPECT_NE(r, m1);
    EXPECT_EQ(r->count, 1u);
    EXPECT_EQ(get(r, 1).u.number, 'x');
    EXPECT_EQ(m1->count, 2u);
    // With 0 the work is done in m1 itself. The same pointer comes back without a further
    // reference, so m1 is freed only once.
    EXPECT_EQ(compose_mapping(m1, m2, 0), m1);
    EXPECT_EQ(m1->count, 1u);
    free_mapping(r);
    free_mapping(m1);
    free_mapping(m2);
}

TEST_F(ValuesMapping, GrowthStopsAt32768Buckets) {
    max_mapping_size = 100000;
    mapping* m = allocate_mapping(0);
    for (int i = 0; i < 40000; ++i)
        put(m, 16 * i, i);
    // Growth by insertion ends here and the chains get longer instead, although
    // allocate_mapping(40000) starts with 65536 buckets.
    EXPECT_EQ(m->mask, 32767);
    EXPECT_EQ(m->count, 40000u);
    // Every seventh key is enough of a sample, and ASSERT stops at the first miss instead of
    // reporting thousands.
    for (int i = 0; i < 40000; i += 7)
        ASSERT_EQ(get(m, 16 * i).u.number, i);
    free_mapping(m);
}

TEST_F(ValuesMapping, KeysOfAMappingLargerThanTheArrayLimit) {
    max_array_size = 2;
    mapping* m = allocate_mapping(0);
    put(m, 1, 1);
    put(m, 2, 2);
    // Two keys fit an array limit of 2. The third makes the same call fail while the mapping
    // itself stays usable.
    EXPECT_EQ(caught_error([&] { free_array(mapping_indices(m)); }), "");
    put(m, 3, 3);
    EXPECT_EQ(caught_error([&] { mapping_indices(m); }), "*Illegal array size.\n");
    EXPECT_EQ(caught_error([&] { mapping_values(m); }), "*Illegal array size.\n");
    free_mapping(m);
}

TEST_F(ValuesMapping, MkmappingAndInformationHelpers) {
    array* k = int_array({1, 2, 1});
    array* v = int_array({10, 20, 30});
    mapping* m = mkmapping(k, v);
    EXPECT_EQ(m->count, 2u);
    // Key 1 occurs twice, and the later value, 30, replaces 10.
    EXPECT_EQ(get(m, 1).u.number, 30);
    // The mapping keeps nothing of the two arrays themselves, so they can go while it lives on.
    free_array(k);
    free_array(v);
    array* arr = allocate_array(2);
    add_mapping_pair(m, "values-info-n", 5);
    add_mapping_string(m, "values-info-s", "text");
    // The fresh copy is handed over to the mapping and is not freed here.
    add_mapping_malloced_string(m, "values-info-m", int_string_copy("owned"));
    add_mapping_array(m, "values-info-a", arr);
    add_mapping_pair(m, "values-info-n", 6);   // replaces
    EXPECT_EQ(find_string_in_mapping(m, "values-info-n")->u.number, 6);
    EXPECT_STREQ(find_string_in_mapping(m, "values-info-s")->u.string, "text");
    EXPECT_STREQ(find_string_in_mapping(m, "values-info-m")->u.string, "owned");
    // Adding an array takes a further reference, unlike the string above, so the test still
    // releases its own.
    EXPECT_EQ(arr->ref, 2u);
    // Two pairs from mkmapping and four named ones. Setting values-info-n again adds none.
    EXPECT_EQ(m->count, 6u);
    free_mapping(m);
    free_array(arr);
    EXPECT_EQ(findstring("values-info-n"), nullptr);
}

}  // namespace
