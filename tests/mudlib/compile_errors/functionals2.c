// More function pointer errors.
void f() {
    function p;
    int x;
    p = function(int a) { return $1; };  // error-here: $var illegal inside anonymous function pointer.
    p = function(int a, int *b...) { return a; };  // error-here: Anonymous varargs functions aren't implemented
    p = (: this_object, 1 :);  // error-here: Too many arguments to this_object
}
