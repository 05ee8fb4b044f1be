// player.c - the body a character's connection is handed to.  All of it
// is in /std/player; the master makes this file only for a login that
// hands over its connection.
inherit "/std/player";
