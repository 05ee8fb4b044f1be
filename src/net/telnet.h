// net/telnet.h - the telnet byte sequences the driver sends, and the
// default line-mode special characters (function i + 1 at index i).
#pragma once

#include <cstdint>

#include "net/comm.h"

namespace telnet {

// Holds the telnet codes and the ready-made byte sequences built from them, together with the
// tables that slc_exchange uses as its line-mode defaults. send_seq passes a sequence to
// send_telnet with its length taken from the array type, so callers never state a size.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                        GA = 249, SE = 240;
constexpr unsigned char OPT_ECHO = 1, OPT_SGA = 3, OPT_TM = 6, OPT_TTYPE = 24, OPT_NAWS = 31,
                        OPT_LINEMODE = 34, OPT_MXP = 91;

inline constexpr unsigned char do_ttype[] = {IAC, DO, OPT_TTYPE};
inline constexpr unsigned char do_naws[] = {IAC, DO, OPT_NAWS};
inline constexpr unsigned char do_mxp[] = {IAC, DO, OPT_MXP};
// The 1 asks the peer for its terminal type; the reply carries 0 in the same place, which
// end_subnegotiation checks.
inline constexpr unsigned char term_query[] = {IAC, SB, OPT_TTYPE, 1, IAC, SE};
inline constexpr unsigned char will_mxp[] = {IAC, SB, OPT_MXP, IAC, SE};
inline constexpr unsigned char yes_echo[] = {IAC, WILL, OPT_ECHO};
inline constexpr unsigned char no_echo[] = {IAC, WONT, OPT_ECHO};
inline constexpr unsigned char yes_single[] = {IAC, WILL, OPT_SGA};
inline constexpr unsigned char no_single[] = {IAC, WONT, OPT_SGA};
inline constexpr unsigned char char_mode[] = {IAC, DONT, OPT_LINEMODE};
inline constexpr unsigned char line_mode[] = {IAC, DO, OPT_LINEMODE};
inline constexpr unsigned char lm_mode[] = {IAC, SB, OPT_LINEMODE, 1, 3, IAC, SE};
inline constexpr unsigned char ga[] = {IAC, GA};
inline constexpr unsigned char do_tm_response[] = {IAC, WILL, OPT_TM};
inline constexpr unsigned char abort_response[] = {IAC, 242};
// Being plain char, this does not fit send_seq. The receiver casts it and sends 10 bytes, which
// leaves out the terminating zero.
inline constexpr char ayt_response[] = "\n[-Yes-] \n";
inline constexpr unsigned char ip_response[] = {127, IAC, WILL, OPT_TM};
inline constexpr unsigned char break_response[] = {28, IAC, WILL, OPT_TM};

// A 0 here makes slc_exchange refuse the function. Both tables share one index and must stay
// aligned: function 3 is at index 2, with flag 1 and character 244.
inline constexpr uint8_t slc_default_flags[NUM_SLC] = {0, 1, 1, 1, 1, 0, 0, 0, 1,
                                                       1, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr uint8_t slc_default_chars[NUM_SLC] = {0, 243, 244, 245, 246, 0, 0, 0, 237,
                                                       8, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace telnet

// Sends one of the sequences above.
template <int N>
inline void send_seq(interactive* ip, const unsigned char (&seq)[N]) {
    send_telnet(ip, seq, N);
}
