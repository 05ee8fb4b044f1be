// The test world's master refuses to save this one.
#pragma save_binary

mixed value() { return "refused"; }
