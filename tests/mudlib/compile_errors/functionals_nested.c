// Ten function pointers may nest; the eleventh is refused.
// expect-compile-error: /compile_errors/functionals_nested.c line 5: Function pointers nested too deep.
void f() {
    function ten = (: (: (: (: (: (: (: (: (: (: 1 :) :) :) :) :) :) :) :) :) :);
    function eleven = (: (: (: (: (: (: (: (: (: (: (: 1 :) :) :) :) :) :) :) :) :) :) :);
}
