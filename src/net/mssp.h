// net/mssp.h - MSSP: the world's status variables for crawlers and
// clients, sent when the client answers our WILL MSSP with DO.
//
// The master's get_mssp() may return a mapping from variable names to a
// string, a number or an array of those (several values); the driver adds
// what it knows itself unless the master gave it: NAME, PLAYERS, UPTIME,
// PORT and CODEBASE.  Variables go out sorted by name.
#pragma once

struct interactive;

// Sends IAC SB MSSP ... IAC SE; false when the connection went away while
// the master ran.
bool mssp_send(interactive* ip);
