// #if arithmetic: number forms, every operator with its precedence, 32-bit
// wrap-around including INT_MIN / -1, defined() and efun_defined(), and
// names in conditions.  Each true condition adds its bit.
#include "/include/test.h"
#define TEN 10

int bits = 0
#if 010 == 8 && 0x1F == 31 && 0XaB == 171 && 0 == 00
    | 0x1
#endif
#if 1 + 2 * 3 == 7 && (1 + 2) * 3 == 9 && 10 - 3 - 2 == 5 && 100 / 10 / 2 == 5 && 17 % 5 == 2
    | 0x2
#endif
#if 1 << 33 == 2 && -8 >> 1 == -4 && 1 << 2 + 1 == 8
    | 0x4
#endif
#if (-2147483647 - 1) / -1 == -2147483647 - 1 && (-2147483647 - 1) % -1 == 0
    | 0x8
#endif
#if 2147483647 + 1 == -2147483647 - 1 && -(-2147483647 - 1) < 0 && -2147483648 == -2147483647 - 1
    | 0x10
#endif
#if !0 == 1 && !5 == 0 && ~0 == -1 && -(-3) == 3 && +4 == 4 && !!7 == 1
    | 0x20
#endif
#if (0 ? 1 : 2) == 2 && (1 ? 0 ? 5 : 6 : 7) == 6 && (0 ? 1 : 0 ? 2 : 3) == 3
    | 0x40
#endif
#if (3 && 4) == 1 && (0 || 7) == 1 && (0 && 1) == 0 && (0 || 0) == 0
    | 0x80
#endif
#if 3 < 4 && 4 <= 4 && 5 > 4 && 4 >= 4 && 3 != 4 && (1 == 1) == 1 && (2 < 1) == 0
    | 0x100
#endif
#if (6 & 3) == 2 && (6 | 3) == 7 && (6 ^ 3) == 5 && (1 | 2 ^ 3 & 4) == 3 && (1 == 1 & 2) == 0
    | 0x200
#endif
#if NO_SUCH_NAME == 0 && TEN * 2 == 20 && defined(TEN) && defined ( TEN ) && !defined(NO_SUCH_NAME)
    | 0x400
#endif
#if efun_defined(this_object) && !efun_defined(no_such_efun) && efun_defined ( call_other )
    | 0x800
#endif
#if 0
    | 0x80000000      // never taken
#endif
    ;

mixed test_if_arithmetic() {
    CHECK(bits == 0xfff);
    return 1;
}

// #elif chains, nesting inside skipped text, and directives that are
// never looked at inside it.
#if 0
#  if 1
int wrong1;
#  else
int wrong2;
#  endif
#error not reported: skipped
#elif 0
int wrong3;
#elif 2 > 1
int chosen = 3;
#  ifdef TEN
int nested = 1;
#  else
int nested = 2;
#  endif
#elif 1
int wrong4;
#else
int wrong5;
#endif

#ifndef TEN
int wrong6;
#elif TEN == 10
int elif_after_ifndef = 1;
#endif

#   define SPACED_DIRECTIVE 5

mixed test_conditionals() {
    CHECK(chosen == 3 && nested == 1 && elif_after_ifndef == 1);
    CHECK(SPACED_DIRECTIVE == 5);
    return 1;
}
