// The top of a three-level chain.
int hook();
string level() { return "grand"; }
string deep_only() { return "deep"; }
int calls_hook() { return hook() * 2; }
private string secret() { return "grand secret"; }
string tell_secret() { return secret(); }
static string guarded() { return "guarded"; }
nomask string fixed() { return "fixed"; }
