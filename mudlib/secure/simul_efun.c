// simul_efun.c - functions every object of the default world can call as
// if they were efuns.

// The version of the default world's library.
string simul_efun_version() { return "1"; }

// The administrator of the world, by name, or 0 before the first
// character exists.
string query_admin_name() {
    return "/secure/accounts"->query_admin_name();
}
