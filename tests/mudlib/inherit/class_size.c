// expect-compile-error: Definitions of class 'c' differ in size.
inherit "/inherit/lib/cls1";
inherit "/inherit/lib/cls3";
