/* Private names are reached through open functions; static and protected ones stand beside them. */
private int hidden_var = 3;

private int secret() { return 7; }
int open_secret() { return secret(); }
int get_hidden() { return hidden_var; }
static int helper() { return 4; }
protected int prot() { return 8; }
