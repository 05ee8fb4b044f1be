// value_bench - the value layer side by side with the standard library.
//
// Each pair of benchmarks does the same work: interning one million
// distinct texts; building and then looking up a mapping of 100k string
// keys and of 100k int keys; adding, subtracting and sorting arrays of 50k
// elements.  Run with --benchmark_counters_tabular=true for a compact table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/limits.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/stralloc.h"
#include "values/svalue.h"

namespace {

// This is the length of the list that some_texts cuts from, so no Arg given to the interning
// benchmarks may be larger.
constexpr int kStrings = 1000000;
constexpr int kKeys = 100000;
constexpr int kElems = 50000;

// The configured shared string table: the hash is 16 bits wide, so 65536
// buckets is the most that can be used.
void setup() {
    // Each benchmark that touches the string table or arrays calls this itself, because a
    // command-line filter can make any of them the first to run. The flag keeps init_strings to a
    // single call per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    init_strings(65536);
    max_string_length = 200000;
    // The limits have to cover the largest values built below: 1048576 entries against kKeys =
    // 100000, and 65535 elements for the result of the array addition.
    max_mapping_size = 1 << 20;
    max_array_size = 65535;
}

// The lists are built once per process and then shared by reference. Only the first letter of the
// prefix picks the list ("key" gives slot 1, "obj/room" slot 0), and n counts only on the call
// that fills it, so every caller of one prefix must pass the same n and a new prefix needs a slot
// of its own.
const std::vector<std::string>& texts(int n, const char* prefix) {
    static std::vector<std::string> v[2];
    std::vector<std::string>& t = v[prefix[0] == 'k'];
    if (t.empty()) {
        std::mt19937 rng(12345);
        t.reserve(n);
        char buf[64];
        for (int i = 0; i < n; ++i) {
            // The index at the end keeps the texts distinct even when the generator repeats a
            // number; the fixed seed gives the same texts on every run.
            snprintf(buf, sizeof buf, "%s/%08x/%d", prefix, (unsigned)rng(), i);
            t.emplace_back(buf);
        }
    }
    return t;
}

// --- interning ---------------------------------------------------------

// The first n of the texts, in insertion order or shuffled.
std::vector<std::string> some_texts(int n, bool shuffle) {
    const auto& all = texts(kStrings, "obj/room");
    // n may be at most kStrings, or the range would run past the end of the shared list.
    std::vector<std::string> v(all.begin(), all.begin() + n);
    // The generator is made anew for each call, so two shuffled lists of the same n come out in
    // the same order.
    if (shuffle)
        std::shuffle(v.begin(), v.end(), std::mt19937(99));
    return v;
}

void BM_Intern_SharedStringTable(benchmark::State& state) {
    setup();
    const auto t = some_texts((int)state.range(0), false);
    // Each pointer holds one reference, which must be given back after the round; otherwise the
    // next round would find the texts already interned and measure hits instead of insertions.
    std::vector<char*> held(t.size());
    for (auto _ : state) {
        for (size_t i = 0; i < t.size(); ++i)
            held[i] = make_shared_string(t[i].c_str());
        state.PauseTiming();
        for (char* s : held)
            free_string(s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)t.size());
}

void BM_Intern_StdUnorderedSet(benchmark::State& state) {
    const auto t = some_texts((int)state.range(0), false);
    for (auto _ : state) {
        std::unordered_set<std::string> set;
        for (const std::string& s : t)
            set.insert(s);
        benchmark::DoNotOptimize(set.size());
        state.PauseTiming();
        // Emptying the set while the clock is stopped keeps the cost of freeing its nodes out of
        // the result, as with free_string in the benchmark above.
        set = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)t.size());
}

// Looking up texts that are already interned (the compiler's common case).
// The texts were added in one order and are looked up in two other random
// orders taken in turn: repeating one order would put every hit at the end
// of its chain under move-to-front.
void BM_InternHit_SharedStringTable(benchmark::State& state) {
    setup();
    int n = (int)state.range(0);
    const auto added = some_texts(n, false);
    std::vector<std::string> order[2] = {some_texts(n, true), some_texts(n, true)};
    // Both lists start out in the same shuffled order, so the second is shuffled again with
    // another seed to make the two differ.
    std::shuffle(order[1].begin(), order[1].end(), std::mt19937(4242));
    std::vector<char*> held(added.size());
    // The references held here keep the texts in the table for the whole timed loop; they are
    // released only after it.
    for (size_t i = 0; i < added.size(); ++i)
        held[i] = make_shared_string(added[i].c_str());
    int turn = 0;
    for (auto _ : state) {
        for (const std::string& s : order[turn])
            benchmark::DoNotOptimize(findstring(s.c_str()));
        // Flips between 0 and 1, so successive rounds use the two orders in turn.
        turn ^= 1;
    }
    for (char* s : held)
        free_string(s);
    state.SetItemsProcessed(state.iterations() * (int64_t)n);
}

void BM_InternHit_StdUnorderedSet(benchmark::State& state) {
    int n = (int)state.range(0);
    const auto added = some_texts(n, false);
    std::vector<std::string> order[2] = {some_texts(n, true), some_texts(n, true)};
    std::shuffle(order[1].begin(), order[1].end(), std::mt19937(4242));
    std::unordered_set<std::string> set(added.begin(), added.end());
    int turn = 0;
    for (auto _ : state) {
        for (const std::string& s : order[turn])
            benchmark::DoNotOptimize(set.find(s));
        turn ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)n);
}

// --- mappings ----------------------------------------------------------

std::vector<svalue> string_keys() {
    // Callers evaluate string_keys() before bench_mapping starts, so the string table has to be
    // set up here already.
    setup();
    const auto& t = texts(kKeys, "key");
    std::vector<svalue> keys(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        keys[i] = svalue{T_STRING, STRING_SHARED, {.string = make_shared_string(t[i].c_str())}};
    return keys;
}

// Sequential keys are 0 to 99999. The others span the whole 32-bit range, negatives included, and
// may now and then repeat; a repeat only finds its slot again. The seed is fixed, so the mapping
// and the standard map get the same keys.
std::vector<svalue> int_keys(bool sequential) {
    std::vector<svalue> keys(kKeys);
    std::mt19937 rng(777);
    for (int i = 0; i < kKeys; ++i) {
        keys[i] = const0;
        keys[i].u.number = sequential ? i : (int32_t)rng();
    }
    return keys;
}

// Takes over the references in keys: copying the vector copies the svalues without counting, so
// the caller must not free them as well. Passing a temporary, as the callers do, keeps that
// simple.
void bench_mapping(benchmark::State& state, std::vector<svalue> keys) {
    setup();
    for (auto _ : state) {
        // Starting from size 0 makes the growth of the mapping part of the measured time; the
        // standard map below likewise starts without a reserve.
        mapping* m = allocate_mapping(0);
        for (size_t i = 0; i < keys.size(); ++i) {
            svalue* slot = find_for_insert(m, &keys[i], 1);
            *slot = const1;
        }
        int64_t sum = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            sum += find_in_mapping(m, &keys[i])->u.number;
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        free_mapping(m);
        state.ResumeTiming();
    }
    for (svalue& k : keys)
        free_svalue(&k);
    state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
}

// Follows the steps of bench_mapping: insert all keys, look all of them up, then free untimed. The
// result of find is used unchecked because each key was inserted just before.
template <class K>
void bench_std_map(benchmark::State& state, const std::vector<K>& keys) {
    for (auto _ : state) {
        std::unordered_map<K, int> m;
        for (const K& k : keys)
            m[k] = 1;
        int64_t sum = 0;
        for (const K& k : keys)
            sum += m.find(k)->second;
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        m = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
}

void BM_MapStringKeys_Mapping(benchmark::State& state) { bench_mapping(state, string_keys()); }
void BM_MapStringKeys_StdUnorderedMap(benchmark::State& state) {
    bench_std_map(state, texts(kKeys, "key"));
}

void BM_MapIntKeysSequential_Mapping(benchmark::State& state) { bench_mapping(state, int_keys(true)); }
void BM_MapIntKeysSequential_StdUnorderedMap(benchmark::State& state) {
    std::vector<int32_t> k;
    // The plain integers are taken from the same svalues that the mapping benchmark uses, so both
    // sides hash identical keys.
    for (const svalue& v : int_keys(true))
        k.push_back(v.u.number);
    bench_std_map(state, k);
}

void BM_MapIntKeysRandom_Mapping(benchmark::State& state) { bench_mapping(state, int_keys(false)); }
void BM_MapIntKeysRandom_StdUnorderedMap(benchmark::State& state) {
    std::vector<int32_t> k;
    for (const svalue& v : int_keys(false))
        k.push_back(v.u.number);
    bench_std_map(state, k);
}

// --- arrays ------------------------------------------------------------

// n numbers, random in [0, range).
array* random_array(int n, int range, unsigned seed) {
    // A fixed seed lets the paired benchmarks rebuild identical operands from the same arguments.
    std::mt19937 rng(seed);
    array* a = allocate_empty_array(n);
    for (int i = 0; i < n; ++i) {
        a->item[i] = const0;
        a->item[i].u.number = (int32_t)(rng() % (unsigned)range);
    }
    return a;
}

// Copies the svalues bit by bit and counts no references. That is enough for the plain numbers of
// random_array, and it is why the source array can be freed straight afterwards; counted elements
// would need more.
std::vector<svalue> as_vector(const array* a) { return std::vector<svalue>(a->item, a->item + a->size); }

// Sorting and binary searching must both use this order, since a search only works on data sorted
// by the same comparison.
bool identity_less(const svalue& x, const svalue& y) { return svalue_identity_cmp(&x, &y) < 0; }

// The sum of two operands is at most 65535 elements: 50000 + 15535.
constexpr int kAddRight = ARRAY_SIZE_LIMIT - kElems;

void BM_ArrayAdd_Array(benchmark::State& state) {
    setup();
    array* a = random_array(kElems, 1 << 30, 1);
    array* b = random_array(kAddRight, 1 << 30, 2);
    for (auto _ : state) {
        ++a->ref;   // the operands stay held elsewhere, as LPC variables do
        ++b->ref;
        // No decrement follows the call, unlike with alist_sort further down: the references added
        // above are handed over to add_array, and the original ones are freed after the loop.
        array* r = add_array(a, b);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        free_array(r);
        state.ResumeTiming();
    }
    free_array(a);
    free_array(b);
}

void BM_ArrayAdd_StdVector(benchmark::State& state) {
    setup();
    array* a0 = random_array(kElems, 1 << 30, 1);
    array* b0 = random_array(kAddRight, 1 << 30, 2);
    std::vector<svalue> a = as_vector(a0), b = as_vector(b0);
    free_array(a0);
    free_array(b0);
    for (auto _ : state) {
        std::vector<svalue> r;
        // Reserving 50000 + 15535 = 65535 elements at once means one allocation and two plain
        // copies, with no regrowth.
        r.reserve(a.size() + b.size());
        r.insert(r.end(), a.begin(), a.end());
        r.insert(r.end(), b.begin(), b.end());
        benchmark::DoNotOptimize(r.data());
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
}

void BM_ArraySubtract_Array(benchmark::State& state) {
    setup();
    // With 50000 draws from 100000 possible values in each operand, about 39% of the elements of a
    // also occur in b (1 - e^-0.5), so both the removing and the keeping path get real work.
    array* a = random_array(kElems, 100000, 3);
    array* b = random_array(kElems, 100000, 4);
    for (auto _ : state) {
        ++a->ref;
        ++b->ref;
        array* r = subtract_array(a, b);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        free_array(r);
        state.ResumeTiming();
    }
    free_array(a);
    free_array(b);
}

void BM_ArraySubtract_StdVector(benchmark::State& state) {
    setup();
    array* a0 = random_array(kElems, 100000, 3);
    array* b0 = random_array(kElems, 100000, 4);
    std::vector<svalue> a = as_vector(a0), b = as_vector(b0);
    free_array(a0);
    free_array(b0);
    for (auto _ : state) {
        // b is copied in each round so that the sort always starts from unsorted data. The filter
        // then walks a in order, which keeps the order and the duplicates of the elements that
        // remain.
        std::vector<svalue> s = b;
        std::sort(s.begin(), s.end(), identity_less);
        std::vector<svalue> r;
        r.reserve(a.size());
        for (const svalue& x : a)
            if (!std::binary_search(s.begin(), s.end(), x, identity_less))
                r.push_back(x);
        benchmark::DoNotOptimize(r.data());
    }
}

void BM_ArraySort_AlistSort(benchmark::State& state) {
    setup();
    array* a = random_array(kElems, 1 << 30, 5);
    for (auto _ : state) {
        ++a->ref;   // shared: sorted from a scratch copy
        svalue* s = alist_sort(a);
        --a->ref;
        benchmark::DoNotOptimize(s);
        state.PauseTiming();
        // The result is a bare block of svalues rather than an array, so it goes back through free
        // and not free_array.
        free(s);
        state.ResumeTiming();
    }
    free_array(a);
}

void BM_ArraySort_StdSort(benchmark::State& state) {
    setup();
    array* a0 = random_array(kElems, 1 << 30, 5);
    std::vector<svalue> a = as_vector(a0);
    free_array(a0);
    for (auto _ : state) {
        // The copy is timed on purpose to match the scratch copy in the alist_sort benchmark, and
        // it leaves a unsorted for the next round.
        std::vector<svalue> s = a;
        std::sort(s.begin(), s.end(), identity_less);
        benchmark::DoNotOptimize(s.data());
    }
}

}  // namespace

// Each Arg becomes state.range(0), giving one run with a million texts and one with 50000. The
// mapping and array benchmarks take no Arg because their sizes are constants.
BENCHMARK(BM_Intern_SharedStringTable)->Arg(kStrings)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intern_StdUnorderedSet)->Arg(kStrings)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InternHit_SharedStringTable)->Arg(kStrings)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InternHit_StdUnorderedSet)->Arg(kStrings)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapStringKeys_Mapping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapStringKeys_StdUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIntKeysSequential_Mapping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIntKeysSequential_StdUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIntKeysRandom_Mapping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIntKeysRandom_StdUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayAdd_Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrayAdd_StdVector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArraySubtract_Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArraySubtract_StdVector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArraySort_AlistSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArraySort_StdSort)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
