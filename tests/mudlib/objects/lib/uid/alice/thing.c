// Belongs to alice; has no euid until it sets one.
mixed try_clone() { return catch(clone_object("/objects/lib/room")); }
mixed try_load() { return catch(load_object("/objects/lib/never_loaded_by_alice")); }
int set(mixed e) { return seteuid(e); }
mixed bad_set() { return catch(seteuid(1)); }
string query_euid() { return geteuid(); }
string query_euid_of_pointer() { return geteuid((: 1 :)); }
int give(object ob) { return export_uid(ob); }
