// compiler/world_interface.cpp - the questions the compiler asks the world.
#include "compiler/world_interface.h"

compiler_world_interface compiler_world = {};
object* (*find_loaded_object_hook)(const char* name) = nullptr;

object* find_loaded_object(const char* name) {
    if (find_loaded_object_hook)
        return find_loaded_object_hook(name);
    return compiler_world.find_loaded_object(name);
}
