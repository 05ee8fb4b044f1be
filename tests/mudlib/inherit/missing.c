// expect-compile-error: Inherited file '/inherit/lib/no_such_file' does not exist!
inherit "/inherit/lib/no_such_file";
