// compiler/compile_glue.cpp - the compilation driver's links to the lexer,
// the world and the declaration code.
#include "compiler/compile_glue.h"

#include "values/object.h"

object* (*find_loaded_object_hook)(const char* name) = nullptr;

object* glue_find_loaded_object(const char* name) {
    if (find_loaded_object_hook)
        return find_loaded_object_hook(name);
    return find_object2(name);
}
