// net/gmcp_json.cpp - the value mapping between LPC and JSON, built on
// nlohmann::json.  Decoding parses first without exceptions, checks the
// whole tree against the limits, and only then builds LPC values, so that
// nothing half-built is ever left behind.
#include "net/gmcp_json.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/limits.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/stralloc.h"
#include "vm/error.h"

using nlohmann::json;

namespace {

// Whether the tree is within the depth and the size limits.
bool fits(const json& j, int depth) {
    // The root counts as depth 0, so a value at depth 64 passes and one at depth 65 is refused.
    if (depth > JSON_MAX_DEPTH)
        return false;
    switch (j.type()) {
    case json::value_t::string: {
        const std::string& s = j.get_ref<const std::string&>();
        // An LPC string ends at its first zero byte.
        return s.size() <= static_cast<size_t>(max_string_length) &&
               s.find('\0') == std::string::npos;
    }
    case json::value_t::array:
        if (j.size() > static_cast<size_t>(max_array_size))
            return false;
        for (const json& e : j)
            if (!fits(e, depth + 1))
                return false;
        return true;
    case json::value_t::object:
        // A max_mapping_size of 0 or less switches this check off; the array limit above has no
        // such exception.
        if (max_mapping_size > 0 && j.size() > static_cast<size_t>(max_mapping_size))
            return false;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key().size() > static_cast<size_t>(max_string_length) ||
                it.key().find('\0') != std::string::npos || !fits(it.value(), depth + 1))
                return false;
        return true;
    case json::value_t::number_float: {
        double d = j.get<double>();
        return std::isfinite(d);
    }
    default:
        return true;
    }
}

svalue number_sv(int32_t n) {
    svalue v;
    v.type = T_NUMBER;
    v.subtype = 0;
    v.u.number = n;
    return v;
}

// Reals are held as float, so large integers lose digits: 4294967297 is stored as 4294967296.
svalue real_sv(double d) {
    svalue v;
    v.type = T_REAL;
    v.subtype = 0;
    v.u.real = static_cast<float>(d);
    return v;
}

// fits() has already checked the length and ruled out zero bytes, so LPC sees the whole string.
svalue string_sv(const std::string& s) {
    svalue v;
    v.type = T_STRING;
    v.subtype = STRING_MALLOC;
    v.u.string = int_string_copy_n(s.data(), s.size());
    return v;
}

// Builds the LPC value of a tree that passed fits().
svalue build(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean:
        return number_sv(j.get<bool>() ? 1 : 0);
    // The parser gives this type to negative integers: -5 stays an int, -2147483649 becomes a
    // float.
    case json::value_t::number_integer: {
        int64_t n = j.get<int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX)
            return number_sv(static_cast<int32_t>(n));
        return real_sv(static_cast<double>(n));
    }
    // Integers without a minus sign arrive here, so the upper bound is enough: 2147483647 stays an
    // int, 2147483648 becomes a float.
    case json::value_t::number_unsigned: {
        uint64_t n = j.get<uint64_t>();
        if (n <= static_cast<uint64_t>(INT32_MAX))
            return number_sv(static_cast<int32_t>(n));
        return real_sv(static_cast<double>(n));
    }
    case json::value_t::number_float:
        return real_sv(j.get<double>());
    case json::value_t::string:
        return string_sv(j.get_ref<const std::string&>());
    case json::value_t::array: {
        int n = static_cast<int>(j.size());
        array* a = allocate_array(n);   // filled with zeros
        for (int i = 0; i < n; i++)
            a->item[i] = build(j[i]);
        svalue v;
        v.type = T_ARRAY;
        v.subtype = 0;
        v.u.arr = a;
        return v;
    }
    case json::value_t::object: {
        mapping* m = allocate_mapping(static_cast<int>(j.size()));
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The parsed object holds one value per key, so no slot is filled twice.
            svalue* slot = insert_in_mapping(m, it.key().c_str());
            // The assignment below overwrites without freeing, so the slot's present content is
            // released first.
            free_svalue(slot);
            *slot = build(it.value());
        }
        svalue v;
        v.type = T_MAPPING;
        v.subtype = 0;
        v.u.map = m;
        return v;
    }
    default:
        return number_sv(0);   // null, and what a parse never gives
    }
}

// Walks the value recursively with the same depth rule as fits(). An error leaves as a C++
// exception, so the json objects built so far are destroyed on the way out.
json encode(const svalue* v, int depth) {
    if (depth > JSON_MAX_DEPTH)
        error("Value nested too deep for JSON.\n");
    switch (v->type) {
    case T_NUMBER:
        return json(v->u.number);
    case T_REAL:
        // The library would write such a number as null, and the client could not tell that a
        // value was lost.
        if (!std::isfinite(v->u.real))
            error("Float that is not finite cannot be sent as JSON.\n");
        // The stored float is printed with double precision, so 0.1 goes out as
        // 0.10000000149011612.
        return json(static_cast<double>(v->u.real));
    case T_STRING:
        return json(std::string(v->u.string, svalue_strlen(v)));
    case T_ARRAY: {
        json out = json::array();
        for (int i = 0; i < v->u.arr->size; i++)
            out.push_back(encode(&v->u.arr->item[i], depth + 1));
        return out;
    }
    case T_MAPPING: {
        json out = json::object();
        mapping* m = v->u.map;
        // mask is the highest bucket index. The bucket order does not show in the output, because
        // the json object sorts its keys.
        for (int b = m->mask; b >= 0; b--)
            for (mapping_node* n = m->table[b]; n; n = n->next) {
                if (n->key.type != T_STRING)
                    error("Mapping key that is not a string cannot be sent as JSON.\n");
                out[std::string(n->key.u.string, svalue_strlen(&n->key))] =
                    encode(&n->value, depth + 1);
            }
        return out;
    }
    default:
        error("Value of this type cannot be sent as JSON.\n");
    }
}

}  // namespace

bool json_to_svalue(const char* text, size_t len, svalue* out) {
    // A quick bound on nesting before the parser sees the text: brackets
    // outside strings.
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < len; i++) {
        char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so that an escaped quote does not end
            // the string and brackets after it stay uncounted.
            if (c == '\\')
                i++;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The outermost bracket raises depth to 1 where fits() calls it 0, hence the extra
            // one: 65 open brackets pass, the 66th is refused.
            if (++depth > JSON_MAX_DEPTH + 1)
                return false;
        } else if (c == ']' || c == '}') {
            // Unbalanced text can bring this below zero; the parser then rejects it.
            depth--;
        }
    }
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    json j = json::parse(text, text + len, nullptr, false);
    if (j.is_discarded() || !fits(j, 0))
        return false;
    // An LPC error raised while building must not reach the network code; under this context it
    // becomes a false result.
    error_context econ;
    if (!save_context(&econ))
        return false;
    bool ok = true;
    try {
        *out = build(j);
    } catch (const lpc_unwind&) {
        // The assignment did not take place, so *out still holds what the caller put there.
        restore_context(&econ);
        ok = false;
    }
    pop_context(&econ);
    return ok;
}

std::string svalue_to_json(const svalue* v) {
    json j = encode(v, 0);
    // Compact output with UTF-8 left unescaped; with the default strict handling, invalid bytes
    // would throw here.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}
