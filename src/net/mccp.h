// net/mccp.h - MCCP2 output compression.
//
// While a connection compresses, every flush takes what the output ring
// holds, deflates it with a sync flush into the connection's wire buffer
// and sends from there; the ring keeps its size and its rules (text beyond
// its room is dropped while the socket is slow).  Starting sends
// IAC SB MCCP2 IAC SE in the clear first; ending finishes the stream so
// the client sees a clean end, and later output is plain again.
#pragma once

#include <cstddef>

struct interactive;

// Starts compressing (the start marker goes out uncompressed).  False when
// zlib could not start a stream; output stays plain then.
bool mccp_start(interactive* ip);
// Ends the stream: queued output is compressed with the stream's end.
void mccp_end(interactive* ip);
// Frees the stream without sending anything (the connection is going).
void mccp_free(interactive* ip);
// Whether flushes of ip must go through mccp_flush (compressing, or bytes
// still waiting in the wire buffer).
bool mccp_busy(const interactive* ip);
// Whether bytes taken from the ring still wait for the socket (the wait
// must then watch it for writing).
bool mccp_wire_waiting(const interactive* ip);
// Queues bytes too long for the output ring behind what the ring holds
// (compressed while compressing) and flushes.  False, nothing queued, when
// the wire buffer would pass its limit or the connection is closing.
bool mccp_queue(interactive* ip, const char* bytes, size_t n);
// flush_message for such a connection; same answer (1 sent or would
// block, 0 dead).
int mccp_flush(interactive* ip);
