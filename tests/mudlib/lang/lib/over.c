// A base whose function is overridden by the inheriting test.
string name() { return "base"; }
function pointer_to_name() { return (: name :); }
string call_name() { return name(); }
