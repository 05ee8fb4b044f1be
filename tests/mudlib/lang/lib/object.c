// An inherit whose name is also a type name.
string kind() { return "object file"; }
