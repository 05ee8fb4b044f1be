// Inherited classes count against the six-bit class index.
// expect-compile-error: Too many classes, max is 62.
inherit "/inherit/lib/many1";
inherit "/inherit/lib/many2";
