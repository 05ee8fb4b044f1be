// world.h - the timings and places of the default world, in one spot so
// that an operator (or a test) can change them.

// Seconds a player may be idle before the world logs it out.
#define IDLE_TIMEOUT 3600
// Seconds a body whose link was lost stays before it is saved and removed.
#define LINK_DEAD_TIMEOUT 900
// Seconds between two rounds of the reaper that checks both.
#define REAP_INTERVAL 30

// Where new characters and those whose room is gone come in.
#define START_ROOM "/room/square"
// Where an updated room's players wait while it is compiled again.
#define VOID_ROOM "/room/void"

#define CMD_D "/daemon/commands"
#define PLAYER_CMDS "/cmds/player/"
#define ADMIN_CMDS "/cmds/admin/"
#define HELP_DIR "/help/"
