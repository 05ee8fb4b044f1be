// Something to shadow.
string fa() { return "plain"; }
