// values/value_test_support.h - shared helpers of the value layer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/limits.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/error.h"

// The message raised by f (with its leading "*"), or "" when f returns.
template <class F>
std::string caught_error(F&& f) {
    try {
        f();
    } catch (const lpc_unwind&) {
        return last_error_message();
    }
    return "";
}

// Every value test starts with a string table, known limits and an empty
// stack, and puts the limits back afterwards.
class ValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_strings(4096);
        saved_[0] = max_array_size;
        saved_[1] = max_mapping_size;
        saved_[2] = max_string_length;
        saved_[3] = max_buffer_size;
        max_array_size = 15000;
        max_mapping_size = 15000;
        max_string_length = 200000;
        max_buffer_size = 400000;
        clear_value_stack();
        too_deep_error = 0;
    }
    void TearDown() override {
        clear_value_stack();
        max_array_size = saved_[0];
        max_mapping_size = saved_[1];
        max_string_length = saved_[2];
        max_buffer_size = saved_[3];
    }
    int saved_[4];
};

inline svalue num_sv(int32_t n) {
    svalue v = const0;
    v.u.number = n;
    return v;
}
inline svalue real_sv(float f) {
    svalue v = {T_REAL, 0, {.ptr = nullptr}};
    v.u.real = f;
    return v;
}
// A shared string value holding a new reference.
inline svalue shared_sv(const char* text) {
    return svalue{T_STRING, STRING_SHARED, {.string = make_shared_string(text)}};
}
inline svalue malloced_sv(const char* text) {
    return svalue{T_STRING, STRING_MALLOC, {.string = int_string_copy(text)}};
}
inline svalue constant_sv(const char* text) {
    return svalue{T_STRING, STRING_CONSTANT, {.string = const_cast<char*>(text)}};
}
inline svalue array_sv(array* a) { return svalue{T_ARRAY, 0, {.arr = a}}; }
inline svalue mapping_sv(mapping* m) { return svalue{T_MAPPING, 0, {.map = m}}; }

// An array of numbers.
inline array* int_array(std::initializer_list<int> xs) {
    array* a = allocate_empty_array((int)xs.size());
    int i = 0;
    for (int x : xs)
        a->item[i++] = num_sv(x);
    return a;
}

// The numbers of an array of numbers, e.g. "1 2 3"; other values print
// their type name.
inline std::string array_text(const array* a) {
    std::string s;
    for (int i = 0; i < a->size; ++i) {
        if (i)
            s += ' ';
        const svalue& v = a->item[i];
        if (v.type == T_NUMBER)
            s += std::to_string(v.u.number);
        else if (v.type == T_STRING)
            s += std::string("\"") + v.u.string + "\"";
        else
            s += type_name(v.type);
    }
    return s;
}
