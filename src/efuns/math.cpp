// efuns/math.cpp - the floating-point efuns.
//
// Each one computes in double precision and stores the result back, as a
// single-precision float, into the slot of its argument.  Only the domain
// errors below are raised; overflow and infinities follow the host's
// floating-point rules.
#include <cmath>

#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"

static inline double arg() { return static_cast<double>(sp->u.real); }
static inline void result(double v) { sp->u.real = static_cast<float>(v); }

void f_cos() { result(std::cos(arg())); }
void f_sin() { result(std::sin(arg())); }
void f_tan() { result(std::tan(arg())); }
void f_atan() { result(std::atan(arg())); }
void f_exp() { result(std::exp(arg())); }
void f_floor() { result(std::floor(arg())); }
void f_ceil() { result(std::ceil(arg())); }

void f_asin() {
    double x = arg();
    if (x < -1.0)
        error("math: asin(x) with (x < -1.0)\n");
    if (x > 1.0)
        error("math: asin(x) with (x > 1.0)\n");
    result(std::asin(x));
}

void f_acos() {
    double x = arg();
    if (x < -1.0)
        error("math: acos(x) with (x < -1.0)\n");
    if (x > 1.0)
        error("math: acos(x) with (x > 1.0)\n");
    result(std::acos(x));
}

void f_sqrt() {
    double x = arg();
    if (x < 0.0)
        error("math: sqrt(x) with (x < 0.0)\n");
    result(std::sqrt(x));
}

void f_log() {
    double x = arg();
    if (x <= 0.0)
        error("math: log(x) with (x <= 0.0)\n");
    result(std::log(x));
}

void f_log10() {
    double x = arg();
    if (x <= 0.0)
        error("math: log10(x) with (x <= 0.0)\n");
    result(std::log10(x));
}

void f_pow() {
    double y = arg();
    sp--;   // a float owns nothing: dropping the slot frees nothing
    result(std::pow(arg(), y));
}
