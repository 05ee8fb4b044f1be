// Ten function pointers may nest; the eleventh is refused.
void f() {
    function ten = (: (: (: (: (: (: (: (: (: (: 1 :) :) :) :) :) :) :) :) :) :);
    function eleven = (: (: (: (: (: (: (: (: (: (: (: 1 :) :) :) :) :) :) :) :) :) :) :);  // error-here: Function pointers nested too deep.
}
