// plain_layer.c - a shadow without catch_tell.
int wear_plain(object who) { return shadow(who, 1) != 0; }
string report() { return "plain"; }
