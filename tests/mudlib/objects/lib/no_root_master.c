// A master whose get_root_uid gives no string.
int get_root_uid() { return 0; }
