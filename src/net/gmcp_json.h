// net/gmcp_json.h - LPC values to and from the JSON of GMCP messages.
//
// Numbers, strings, arrays and mappings with string keys map both ways;
// JSON true and false read as 1 and 0, null as 0.  An integral JSON number
// that fits 32 bits reads as an int, any other number as a float.
#pragma once

#include <cstddef>
#include <string>

#include "values/svalue.h"

// Values nested deeper than this are refused both ways.
constexpr int JSON_MAX_DEPTH = 64;

// Decodes text into *out (which then owns one reference).  False when the
// text is not JSON, nests too deep, or holds a string, array or mapping
// larger than the configured limits; *out is untouched then.  Never raises.
bool json_to_svalue(const char* text, size_t len, svalue* out);

// Encodes v as compact JSON.  Raises an LPC error for what JSON cannot
// hold: objects, functions, buffers, classes, mappings with keys that are
// not strings, floats that are not finite, values nested too deep.
// Bytes that are not UTF-8 are replaced by U+FFFD.
std::string svalue_to_json(const svalue* v);
