// An object to put shadows in front of.
string *told = ({ });

string name() { return "target"; }
string plain() { return "plain"; }
nomask int locked() { return 1; }
void catch_tell(string s) { told += ({ s }); }
string *query_told() { return told; }
