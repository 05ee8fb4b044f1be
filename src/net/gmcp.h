// net/gmcp.h - GMCP messages: "Package.Name <json>" inside
// IAC SB GMCP ... IAC SE.
//
// A message received after GMCP was agreed is applied to the user object
// as gmcp(string package, mixed value); a message without a value gives
// value 0.  Messages before the agreement, with an empty package name or
// with text that is not JSON are dropped.
#pragma once

#include <string>

#include "values/svalue.h"

struct interactive;

// Handles one received message body; false when the connection went away.
bool gmcp_receive(interactive* ip, const std::string& body);
// Sends package with v encoded as JSON (no value when v is null).  False
// when the connection has not agreed to GMCP, or a message too long for
// the output ring found no room behind the queued output.  Raises for a value JSON
// cannot hold or a package name with blanks or control bytes.
bool gmcp_send(interactive* ip, const char* package, const svalue* v);
