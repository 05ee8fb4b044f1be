// expect-compile-error: Definitions of class 'c' disagree.
inherit "/inherit/lib/cls1";
inherit "/inherit/lib/cls2";
