// A plain object for the tests to clone.
string query_name() { return "thing"; }
