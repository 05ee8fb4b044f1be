// efuns/memory_estimate.h - the two byte estimates of values that the
// memory reports use.
//
// svalue_size counts a value as a tree of blocks: nested values count
// every time they are met.  memory_share gives each holder of a block its
// share: the block's size divided by its reference count.  Values nested
// deeper than 100 levels count 0.  Both walk each container at most once
// per nesting depth, so values that share or contain themselves cost
// time in proportion to their distinct blocks, not to their paths.
#pragma once

#include <cstdint>

struct svalue;
struct object;

constexpr int MAX_ESTIMATE_DEPTH = 100;

// The size estimate of one value.
int64_t svalue_size(const svalue* v);

// The sum over ob's variables of 8 plus the size estimate of each; 0 for
// an object without program or variables.
int64_t data_size(const object* ob);

// The shared-memory estimate of one value (its 8-byte slot included).
int64_t memory_share(const svalue* v);
