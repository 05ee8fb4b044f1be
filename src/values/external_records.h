// values/external_records.h - the object and function-pointer records that
// the value layer reads (`ref`, `flags`), and the routines it hands their
// references to.  Included only by .cpp files of values/.
#pragma once

#include "vm/function.h"
#include "values/object.h"
