// values/svalue.cpp - the constant values and the free/copy/assign family.
#include "values/svalue.h"

const svalue const0  = {T_NUMBER, 0, {.number = 0}};
const svalue const1  = {T_NUMBER, 0, {.number = 1}};
const svalue const0u = {T_NUMBER, T_UNDEFINED, {.number = 0}};
