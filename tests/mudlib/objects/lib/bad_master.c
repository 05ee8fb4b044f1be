// A master that does not compile.
string get_root_uid() { return "Root" }
