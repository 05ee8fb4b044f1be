// efuns/efun_routines.cpp - the efun dispatch table's contents.
//
// vm/ indexes `efun_table` by code but never names a routine of this
// floor; the routines are listed here, in the order of vm/efun_table.def,
// and copied into that table once at start-up.
#include "efuns/efun_routines.h"

#include <algorithm>
#include <iterator>

#include "vm/efun_table.h"

namespace {
constexpr efun_routine routines[] = {
#define EFUN(routine, name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) &f_##routine,
#define EFUN_ALIAS(name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4)
#include "vm/efun_table.def"
#undef EFUN
#undef EFUN_ALIAS
};
static_assert(std::size(routines) == NUM_EFUNS, "one routine per efun code");
}  // namespace

void install_efun_routines() {
    std::copy(std::begin(routines), std::end(routines), efun_table);
}
